// The program's control-container manager: every hosted control gets the
// program's own site, which carries the host UI handler.
#pragma once

#include "framework/OleHost.h"

class CCustomOccManager : public COccManager {
public:
    // A CCustomControlSite, or null when it cannot be allocated.
    COleControlSite* CreateSite(HWND container) override;
};

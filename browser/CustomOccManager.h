// The program's control-container manager: every hosted control gets the
// program's own site, which carries the host UI handler and hands the pages
// the external object given here.
#pragma once

#include "framework/OleHost.h"

class CCustomOccManager : public COccManager {
public:
    // external is borrowed and must outlive every site; null gives none.
    explicit CCustomOccManager(IDispatch* external) : m_pExternal(external) {}

    // A CCustomControlSite, or null when it cannot be allocated.
    COleControlSite* CreateSite(HWND container) override;

protected:
    IDispatch* External() const noexcept { return m_pExternal; }

private:
    IDispatch* const m_pExternal;
};

// What the pages' external object needs from the application's main window.
// The main window implements it; CImpIDispatch finds it at the time of each
// call through the finder the application gives it.
#pragma once

#include "framework/CString.h"

class IExternalHost {
public:
    // Ends the phone-information popup as if cancelled; nothing when it is
    // not open.
    virtual void CloseExternalWindow() = 0;
    // The publisher group, ";", then the publisher flag.
    virtual CString GetPublishInfo() const = 0;

protected:
    ~IExternalHost() = default;
};

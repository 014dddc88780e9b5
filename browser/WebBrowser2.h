// CWebBrowser2: a thin wrapper over a hosted WebBrowser control.
//
// Dialogs bind it to their template's browser control by DDX_Control. Every
// operation is one IDispatch::Invoke on the control by dispatch id; a failed
// call (or a wrapper with no control behind it) throws
// COleDispatchException, which the program does not catch.
#pragma once

#include <oaidl.h>

#include "framework/ComPtr.h"
#include "framework/Wnd.h"

// The WebBrowser control's CLSID, as a template writes it.
extern const wchar_t kWebBrowserClsidText[];

class CWebBrowser2 : public CWnd {
public:
    // Creates a host window with the WebBrowser control in it. The program's
    // browsers come from dialog templates instead.
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The address, then flags, target frame name, post data and headers;
    // a null optional argument is passed as missing.
    void Navigate(const wchar_t* url, VARIANT* flags = nullptr, VARIANT* targetFrameName = nullptr,
                  VARIANT* postData = nullptr, VARIANT* headers = nullptr);
    void Navigate2(VARIANT* url, VARIANT* flags = nullptr, VARIANT* targetFrameName = nullptr,
                   VARIANT* postData = nullptr, VARIANT* headers = nullptr);
    // The current document's dispatch interface, or null when there is none.
    CComPtr<IDispatch> GetDocument();

    long GetTop();
    void SetTop(long value);
    long GetWidth();
    void SetWidth(long value);
    long GetHeight();
    void SetHeight(long value);

private:
    // Invokes with the arguments in their declared order.
    void InvokeHelper(DISPID dispid, WORD flags, VARIANT* args, UINT count, VARIANT* result);
    long GetLongProperty(DISPID dispid);
    void SetLongProperty(DISPID dispid, long value);
};

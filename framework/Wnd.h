// CWnd and message maps.
//
// Rules of the layer:
// - One window procedure (AfxWndProc) serves every window that has a C++
//   object. The object is attached when the window is created (WM_NCCREATE),
//   when a dialog starts (WM_INITDIALOG) or when it subclasses an existing
//   control; from then on it is found through a window property.
// - Each class lists its handlers in a static message map. A message not
//   handled by a class goes to its base's map, then to the default procedure
//   (Default()): the subclassed control's own procedure, the dialog manager,
//   or DefWindowProc.
// - WM_DRAWITEM and WM_CTLCOLOR* are offered to the child control's object
//   first (as OCM__BASE + message), so skinned controls draw themselves;
//   WM_COMMAND and WM_NOTIFY go to the parent's map first and are reflected
//   to the child only when the parent does not handle them.
// - Subclassing is undone at WM_NCDESTROY, after which PostNcDestroy runs.
#pragma once

#include <windows.h>
#include <olectl.h>

#include "framework/CString.h"

class CWnd;
struct AfxEventSinkMap;

using AfxMessageThunk = bool (*)(CWnd* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct AfxMessageMapEntry {
    UINT message;   // WM_COMMAND and WM_NOTIFY entries also match code and id
    UINT code;
    UINT idFirst;
    UINT idLast;
    AfxMessageThunk thunk;
};

struct AfxMessageMap {
    const AfxMessageMap* (*base)();
    const AfxMessageMapEntry* entries;
};

// Handler thunks, one per handler signature.
template <class T, LRESULT (T::*Handler)(WPARAM, LPARAM)>
bool AfxThunkMessage(CWnd* self, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = (static_cast<T*>(self)->*Handler)(wParam, lParam);
    return true;
}

template <class T, LRESULT (T::*Handler)(WPARAM, LPARAM, bool&)>
bool AfxThunkMessageEx(CWnd* self, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    bool handled = true;
    result = (static_cast<T*>(self)->*Handler)(wParam, lParam, handled);
    return handled;
}

template <class T, void (T::*Handler)()>
bool AfxThunkCommand(CWnd* self, UINT, WPARAM, LPARAM, LRESULT& result)
{
    (static_cast<T*>(self)->*Handler)();
    result = 0;
    return true;
}

template <class T, void (T::*Handler)(UINT)>
bool AfxThunkCommandRange(CWnd* self, UINT, WPARAM wParam, LPARAM, LRESULT& result)
{
    (static_cast<T*>(self)->*Handler)(LOWORD(wParam));
    result = 0;
    return true;
}

template <class T, void (T::*Handler)(NMHDR*, LRESULT*)>
bool AfxThunkNotify(CWnd* self, UINT, WPARAM, LPARAM lParam, LRESULT& result)
{
    result = 0;
    (static_cast<T*>(self)->*Handler)(reinterpret_cast<NMHDR*>(lParam), &result);
    return true;
}

#define DECLARE_MESSAGE_MAP()                                   \
public:                                                         \
    static const AfxMessageMap* GetThisMessageMap();            \
protected:                                                      \
    const AfxMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const AfxMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AfxMessageMap* theClass::GetThisMessageMap()                               \
    {                                                                                \
        using ThisClass [[maybe_unused]] = theClass;                                 \
        using TheBaseClass = baseClass;                                              \
        static const AfxMessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                            \
            {0, 0, 0, 0, nullptr}};                                                  \
        static const AfxMessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                                 \
    }

// LRESULT OnX(WPARAM, LPARAM)
#define ON_MESSAGE(message, handler) \
    {message, 0, 0, 0, &AfxThunkMessage<ThisClass, &ThisClass::handler>},
// LRESULT OnX(WPARAM, LPARAM, bool& handled): clear handled to fall through
#define ON_MESSAGE_EX(message, handler) \
    {message, 0, 0, 0, &AfxThunkMessageEx<ThisClass, &ThisClass::handler>},
// LRESULT OnX(WPARAM, LPARAM) for a message the parent reflected to this control
#define ON_REFLECT(message, handler) \
    {OCM__BASE + (message), 0, 0, 0, &AfxThunkMessage<ThisClass, &ThisClass::handler>},
// void OnX(): a menu command, accelerator or button click with this id
#define ON_COMMAND(id, handler) \
    {WM_COMMAND, 0, id, id, &AfxThunkCommand<ThisClass, &ThisClass::handler>},
// void OnX(UINT id)
#define ON_COMMAND_RANGE(idFirst, idLast, handler) \
    {WM_COMMAND, 0, idFirst, idLast, &AfxThunkCommandRange<ThisClass, &ThisClass::handler>},
// void OnX(): a control notification with this code from control id
#define ON_CONTROL(code, id, handler) \
    {WM_COMMAND, code, id, id, &AfxThunkCommand<ThisClass, &ThisClass::handler>},
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
// void OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, handler) \
    {WM_NOTIFY, static_cast<UINT>(code), id, id, &AfxThunkNotify<ThisClass, &ThisClass::handler>},

class CWnd {
public:
    CWnd() noexcept = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    operator HWND() const noexcept { return GetSafeHwnd(); }

    // The object attached to a window, or null.
    static CWnd* FromHandlePermanent(HWND window) noexcept;

    // Creates a window. Classes registered with AfxWndProc attach this
    // object at WM_NCCREATE; other classes are subclassed once created.
    bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                  const RECT& rect, HWND parent, UINT id, void* param = nullptr);
    bool DestroyWindow();

    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL PreTranslateMessage(MSG* msg);

    // Hosted controls' events this window handles (OleHost.h); none by default.
    static const AfxEventSinkMap* GetThisEventSinkMap();
    virtual const AfxEventSinkMap* GetEventSinkMap() const;

    // Window-procedure entry for this object's messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled now.
    LRESULT Default();

    // Thin forms of the common window calls.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void UpdateWindow() const { ::UpdateWindow(m_hWnd); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) const
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    RECT GetClientRect() const
    {
        RECT rect{};
        ::GetClientRect(m_hWnd, &rect);
        return rect;
    }
    RECT GetWindowRect() const
    {
        RECT rect{};
        ::GetWindowRect(m_hWnd, &rect);
        return rect;
    }
    void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
    CString GetWindowText() const;
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    HWND SetCapture() const { return ::SetCapture(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) const { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }

protected:
    static const AfxMessageMap* GetThisMessageMap();
    virtual const AfxMessageMap* GetMessageMap() const;

    // Runs just before a control is subclassed (the window exists).
    virtual void PreSubclassWindow() {}
    // Runs after the window is gone and detached.
    virtual void PostNcDestroy() {}

    // Map dispatch, reflection included; false when nobody handled it.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static bool ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    WNDPROC m_pfnSuper = nullptr;  // the procedure that was there before we subclassed

private:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
    bool Attach(HWND window);
    void Detach();
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } m_current{};
};

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers (once per module) a window class whose procedure is AfxWndProc.
const wchar_t* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

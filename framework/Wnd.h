// CWnd and message maps.
//
// Rules of the layer:
// - One window procedure (AfxWndProc) serves every window that has a C++
//   object. The object is attached when the window is created (WM_NCCREATE),
//   when a dialog starts (WM_INITDIALOG) or when it subclasses an existing
//   control; from then on it is found in the module's map of windows.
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
    const UINT* registered = nullptr;  // a registered message: its id, known only at run time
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

// Typed handlers for messages with well-known arguments. A handler that wants
// the default processing as well calls Default().
template <class T, void (T::*Handler)()>
bool AfxThunkVoid(CWnd* self, UINT, WPARAM, LPARAM, LRESULT& result)
{
    (static_cast<T*>(self)->*Handler)();
    result = 0;
    return true;
}

template <class T, BOOL (T::*Handler)(HDC)>
bool AfxThunkEraseBkgnd(CWnd* self, UINT, WPARAM wParam, LPARAM, LRESULT& result)
{
    result = (static_cast<T*>(self)->*Handler)(reinterpret_cast<HDC>(wParam));
    return true;
}

template <class T, void (T::*Handler)(UINT_PTR)>
bool AfxThunkTimer(CWnd* self, UINT, WPARAM wParam, LPARAM, LRESULT& result)
{
    (static_cast<T*>(self)->*Handler)(static_cast<UINT_PTR>(wParam));
    result = 0;
    return true;
}

template <class T, BOOL (T::*Handler)(HWND, UINT, UINT)>
bool AfxThunkSetCursor(CWnd* self, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = (static_cast<T*>(self)->*Handler)(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    return true;
}

// Mouse messages carry the key flags and the point in client coordinates.
template <class T, void (T::*Handler)(UINT, POINT)>
bool AfxThunkMouse(CWnd* self, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    (static_cast<T*>(self)->*Handler)(static_cast<UINT>(wParam), point);
    result = 0;
    return true;
}

template <class T, void (T::*Handler)(UINT, LPARAM)>
bool AfxThunkSysCommand(CWnd* self, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    (static_cast<T*>(self)->*Handler)(static_cast<UINT>(wParam), lParam);
    result = 0;
    return true;
}

template <class T, HCURSOR (T::*Handler)()>
bool AfxThunkQueryDragIcon(CWnd* self, UINT, WPARAM, LPARAM, LRESULT& result)
{
    result = reinterpret_cast<LRESULT>((static_cast<T*>(self)->*Handler)());
    return true;
}

// WM_CTLCOLOR* as one handler; ctlType is CTLCOLOR_STATIC and so on. A null
// brush falls through to the default processing.
template <class T, HBRUSH (T::*Handler)(HDC, HWND, UINT)>
bool AfxThunkCtlColor(CWnd* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HBRUSH brush = (static_cast<T*>(self)->*Handler)(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                     message - WM_CTLCOLORMSGBOX);
    result = reinterpret_cast<LRESULT>(brush);
    return brush != nullptr;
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

// void OnPaint()
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &AfxThunkVoid<ThisClass, &ThisClass::OnPaint>},
// BOOL OnEraseBkgnd(HDC dc)
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, &AfxThunkEraseBkgnd<ThisClass, &ThisClass::OnEraseBkgnd>},
// void OnTimer(UINT_PTR id)
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &AfxThunkTimer<ThisClass, &ThisClass::OnTimer>},
// BOOL OnSetCursor(HWND window, UINT hitTest, UINT message)
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, &AfxThunkSetCursor<ThisClass, &ThisClass::OnSetCursor>},
// void OnX(UINT flags, POINT point)
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnMouseMove>},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnLButtonUp>},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnLButtonDblClk>},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnRButtonDown>},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, &AfxThunkMouse<ThisClass, &ThisClass::OnRButtonUp>},
// void OnDestroy()
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &AfxThunkVoid<ThisClass, &ThisClass::OnDestroy>},
// void OnClose()
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, &AfxThunkVoid<ThisClass, &ThisClass::OnClose>},
// void OnSysCommand(UINT id, LPARAM lParam)
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, &AfxThunkSysCommand<ThisClass, &ThisClass::OnSysCommand>},
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, &AfxThunkQueryDragIcon<ThisClass, &ThisClass::OnQueryDragIcon>},
// HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlType), for every WM_CTLCOLOR*
#define ON_WM_CTLCOLOR()                                                              \
    {WM_CTLCOLORMSGBOX, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>}, \
    {WM_CTLCOLOREDIT, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>},   \
    {WM_CTLCOLORLISTBOX, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>}, \
    {WM_CTLCOLORBTN, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>},    \
    {WM_CTLCOLORDLG, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>},    \
    {WM_CTLCOLORSCROLLBAR, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>}, \
    {WM_CTLCOLORSTATIC, 0, 0, 0, &AfxThunkCtlColor<ThisClass, &ThisClass::OnCtlColor>},
// LRESULT OnX(WPARAM, LPARAM) for a message id from RegisterWindowMessage,
// held in a UINT that is set before the first such message arrives
#define ON_REGISTERED_MESSAGE(messageVariable, handler) \
    {0, 0, 0, 0, &AfxThunkMessage<ThisClass, &ThisClass::handler>, &(messageVariable)},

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

// Moves a child by (dx, dy) in its parent's client coordinates, keeping its
// size, without repainting.
void AfxMoveChildBy(HWND child, int dx, int dy);

// Registers (once per module) a window class whose procedure is AfxWndProc.
const wchar_t* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

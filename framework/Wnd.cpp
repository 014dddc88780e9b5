/*
 * Binds windows to CWnd objects and routes their messages through class message maps. AfxWndProc
 * finds a window's object in a process-wide table guarded by a reader-writer lock. For a window
 * CreateEx is making, it attaches the object left in a thread-local slot when the first message
 * arrives. Dispatch records the current message for Default, and WindowProc asks OnWndMsg, which
 * tries the child's reflected map, the window's own map chain, then the child again, before
 * falling back to the previous or default procedure. At WM_NCDESTROY the old procedure is put
 * back, the object is detached and PostNcDestroy runs.
 */
#include "framework/Wnd.h"

#include <unordered_map>

#include "framework/WinApp.h"

namespace {

// Which object each of this module's windows belongs to. Every message looks
// its window up here; a window property would cost a round trip to the window
// system per message (under Wine, one to the server). Never destroyed: a
// window may still get messages while the process ends.
class CWindowObjects {
public:
    // The function-local static makes first creation thread-safe, and the object is never deleted,
    // so lookups still work during process exit.
    static CWindowObjects& Instance()
    {
        static CWindowObjects* s_instance = new CWindowObjects;
        return *s_instance;
    }
    CWnd* Find(HWND window)
    {
        ::AcquireSRWLockShared(&m_lock);
        const auto found = m_objects.find(window);
        CWnd* object = found == m_objects.end() ? nullptr : found->second;
        ::ReleaseSRWLockShared(&m_lock);
        return object;
    }
    bool Add(HWND window, CWnd* object)
    {
        ::AcquireSRWLockExclusive(&m_lock);
        // emplace leaves an existing entry alone, so a window already bound to another object
        // returns false and keeps its first owner.
        const bool added = m_objects.emplace(window, object).second;
        ::ReleaseSRWLockExclusive(&m_lock);
        return added;
    }
    void Remove(HWND window, const CWnd* object)
    {
        ::AcquireSRWLockExclusive(&m_lock);
        const auto found = m_objects.find(window);
        // Only the caller's own entry is erased; a handle now owned by a different object is left
        // untouched.
        if (found != m_objects.end() && found->second == object)
            m_objects.erase(found);
        ::ReleaseSRWLockExclusive(&m_lock);
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWnd*> m_objects;
};

// The object whose window is being created on this thread (CreateEx).
thread_local CWnd* t_pWndInit = nullptr;

// WM_CTLCOLORDLG has no case in ReflectionTarget, so for it only the window's own map runs.
bool IsReflectedToChildFirst(UINT message)
{
    switch (message) {
    case WM_DRAWITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

HWND ReflectionTarget(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DRAWITEM:
        // A zero wParam means a menu item is drawn, which has no child window, so nothing is
        // reflected.
        return wParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_NOTIFY:
        return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // These carry the control's handle in lParam; a WM_COMMAND from a menu or accelerator has
        // zero there and so no target.
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

}  // namespace

CWnd::~CWnd()
{
    // A window that outlives its object must not call into freed memory.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        if (m_pfnSuper)
            UnsubclassWindow();
        else
            ::DestroyWindow(m_hWnd);
    }
    // A window that went without telling us must not lead to this object.
    if (m_hWnd)
        CWindowObjects::Instance().Remove(m_hWnd, this);
}

CWnd* CWnd::FromHandlePermanent(HWND window) noexcept
{
    return window ? CWindowObjects::Instance().Find(window) : nullptr;
}

bool CWnd::Attach(HWND window)
{
    // Refuses a null handle, an object already bound, or a window owned by another object; Add
    // repeats the last check under the lock.
    if (!window || m_hWnd || FromHandlePermanent(window))
        return false;
    if (!::IsWindow(window) || !CWindowObjects::Instance().Add(window, this))
        return false;
    m_hWnd = window;
    return true;
}

void CWnd::Detach()
{
    if (m_hWnd)
        CWindowObjects::Instance().Remove(m_hWnd, this);
    m_hWnd = nullptr;
}

const wchar_t* AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon)
{
    wchar_t name[64];
    // The name encodes all four arguments in hex, so each distinct combination gets its own class
    // and a repeated combination reuses it.
    wsprintfW(name, L"Afx:%x:%x:%x:%x", style, reinterpret_cast<UINT_PTR>(cursor),
              reinterpret_cast<UINT_PTR>(background), reinterpret_cast<UINT_PTR>(icon));
    // The returned pointer refers to this static, so it holds only until the next call overwrites
    // it.
    static CString s_last;
    WNDCLASSEXW existing{sizeof(existing)};
    if (!::GetClassInfoExW(AfxGetInstanceHandle(), name, &existing)) {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = style;
        wc.lpfnWndProc = AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        ::RegisterClassExW(&wc);
    }
    s_last = name;
    return s_last;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    const RECT& rect, HWND parent, UINT id, void* param)
{
    // Saved and restored so a window created during another window's creation messages does not
    // lose the outer pending object.
    CWnd* previous = t_pWndInit;
    t_pWndInit = this;
    // Only child windows take the id in the menu parameter; top-level windows get no menu.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND window = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent, menuOrId,
                                    AfxGetInstanceHandle(), param);
    t_pWndInit = previous;
    if (!window)
        return false;
    // A class using AfxWndProc has attached this object during creation; otherwise m_hWnd is still
    // null here.
    if (!m_hWnd)  // not one of our classes: take it over now
        SubclassWindow(window);
    // False when subclassing was refused, for example because another object already owns the
    // window.
    return m_hWnd == window;
}

bool CWnd::DestroyWindow()
{
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

bool CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window))
        return false;
    // Runs after Attach, so the object already has its handle, and before AfxWndProc is installed.
    PreSubclassWindow();
    // SetWindowLongPtrW returns the previous procedure, which DefWindowProc then chains to.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow()
{
    HWND window = m_hWnd;
    if (m_pfnSuper)
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    return window;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

CString CWnd::GetWindowText() const
{
    CString text;
    // The count passed to GetWindowTextW includes the terminator, hence length + 1 against a
    // buffer of length characters.
    int length = ::GetWindowTextLengthW(m_hWnd);
    if (length > 0) {
        ::GetWindowTextW(m_hWnd, text.GetBuffer(length), length + 1);
        text.ReleaseBuffer();
    }
    return text;
}

namespace {

// Changes a style word; a frame change (swpFlags) makes the window notice.
bool ModifyStyleWord(HWND window, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongW(window, index));
    DWORD newStyle = (style & ~remove) | add;
    // Returns false without touching the window when the bits already match, such as removing a
    // bit that is not set.
    if (style == newStyle)
        return false;
    ::SetWindowLongW(window, index, static_cast<LONG>(newStyle));
    if (swpFlags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}

}  // namespace

bool CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

const AfxMessageMap* CWnd::GetThisMessageMap()
{
    // CWnd's own map is empty and has no base, so it ends every chain of base maps.
    static const AfxMessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const AfxMessageMap map = {nullptr, entries};
    return &map;
}

const AfxMessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

bool CWnd::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    UINT id = 0, code = 0;
    // For WM_COMMAND the id is in the low word and the code in the high word: id 1001 with
    // BN_CLICKED (0) arrives as wParam 1001.
    if (message == WM_COMMAND) {
        id = LOWORD(wParam);
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        id = static_cast<UINT>(header->idFrom);
        code = header->code;
    }
    // Derived maps are searched first, then each base in turn, so a derived entry wins over a base
    // one.
    for (const AfxMessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AfxMessageMapEntry* entry = map->entries; entry->thunk; ++entry) {
            // Registered entries read their id at run time; while that id is still zero the entry
            // matches nothing.
            const UINT entryMessage = entry->registered ? *entry->registered : entry->message;
            if (entryMessage != message || (entry->registered && message == 0))
                continue;
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                // An ON_COMMAND_RANGE of 100..110 takes id 105 and skips 111.
                if (id < entry->idFirst || id > entry->idLast)
                    continue;
                // ON_COMMAND (code 0) takes clicks and menu commands alike.
                if (entry->code != code && !(message == WM_COMMAND && entry->code == 0 &&
                                             (code == BN_CLICKED || lParam == 0)))
                    continue;
            }
            // A thunk that returns false, such as an ON_MESSAGE_EX handler that cleared handled or
            // OnCtlColor returning a null brush, lets the search go on to later entries and base
            // maps.
            if (entry->thunk(this, message, wParam, lParam, result))
                return true;
        }
    }
    return false;
}

bool CWnd::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    CWnd* target = FromHandlePermanent(child);
    // Offsetting by OCM__BASE lets a control's map tell reflected messages from ones sent to it
    // directly; a child with no object declines.
    return target && target->DispatchToMap(OCM__BASE + message, wParam, lParam, result);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = ReflectionTarget(message, wParam, lParam);
    if (child && IsReflectedToChildFirst(message) && ReflectToChild(child, message, wParam, lParam, result))
        return true;
    if (DispatchToMap(message, wParam, lParam, result))
        return true;
    // Reflection runs only after the parent's maps declined, and never back to the window itself.
    if (child && !IsReflectedToChildFirst(message) && child != m_hWnd)
        return ReflectToChild(child, message, wParam, lParam, result);
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, result))
        return result;
    // Unhandled messages go to the previous or default procedure.
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Valid only during a dispatch, since Dispatch sets m_current.
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Saved and restored because a handler may send messages that re-enter Dispatch for this
    // window, and Default must then still see the outer message.
    CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result;
    if (message == WM_NCDESTROY) {
        result = WindowProc(message, wParam, lParam);
        // The window is gone: hand the procedure back and let go of it.
        HWND window = m_hWnd;
        WNDPROC super = m_pfnSuper;
        // The old procedure goes back only while ours is still installed, so a procedure set on
        // top of ours stays in place.
        if (super && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) == &AfxWndProc)
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        m_pfnSuper = nullptr;
        Detach();
        // Runs last because it may end the object's life; nothing after it touches the object.
        PostNcDestroy();
        return result;
    }
    result = WindowProc(message, wParam, lParam);
    m_current = saved;
    return result;
}

void AfxMoveChildBy(HWND child, int dx, int dy)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    ::MoveWindow(child, rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    // Until the first message attaches, the lookup fails; the m_hWnd check stops later windows
    // from taking an object that is already bound.
    if (!object && t_pWndInit && !t_pWndInit->m_hWnd) {
        // First message of a window that CreateEx is making.
        object = t_pWndInit;
        object->Attach(window);
    }
    if (!object)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return object->Dispatch(message, wParam, lParam);
}

// Handle owners: the one owner template, and the owners of the non-GDI
// handles (registry keys, Internet handles, icons, menus, loaded libraries,
// kernel objects and files). The GDI owners in Gdi.h are made from the same
// template.
//
// One non-copyable, movable type per handle kind, which releases its handle
// with the call that kind needs. A handle that somebody else owns stays a
// plain handle: a menu handed to TrackPopupMenu by GetSubMenu, or an icon the
// system shares, is borrowed.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <utility>

template <class Handle, class Traits>
class CHandleOwner {
public:
    CHandleOwner() noexcept = default;
    explicit CHandleOwner(Handle handle) noexcept : m_handle(handle) {}
    CHandleOwner(const CHandleOwner&) = delete;
    CHandleOwner& operator=(const CHandleOwner&) = delete;
    CHandleOwner(CHandleOwner&& other) noexcept : m_handle(other.Detach()) {}
    CHandleOwner& operator=(CHandleOwner&& other) noexcept
    {
        Attach(other.Detach());
        return *this;
    }
    ~CHandleOwner() { Close(); }

    operator Handle() const noexcept { return m_handle; }
    bool IsNull() const noexcept { return m_handle == Traits::Invalid(); }

    // Takes ownership; the previous handle is released.
    void Attach(Handle handle) noexcept
    {
        if (handle != m_handle) {
            Close();
            m_handle = handle;
        }
    }
    Handle Detach() noexcept { return std::exchange(m_handle, Traits::Invalid()); }
    void Close() noexcept
    {
        if (m_handle != Traits::Invalid())
            Traits::Release(std::exchange(m_handle, Traits::Invalid()));
    }
    // For calls that return a handle through a pointer; the old one is released first.
    Handle* operator&() noexcept
    {
        Close();
        return &m_handle;
    }

protected:
    Handle m_handle = Traits::Invalid();
};

struct CRegKeyTraits {
    static HKEY Invalid() noexcept { return nullptr; }
    static void Release(HKEY key) noexcept { ::RegCloseKey(key); }
};
struct CInternetTraits {
    static HINTERNET Invalid() noexcept { return nullptr; }
    static void Release(HINTERNET handle) noexcept { ::InternetCloseHandle(handle); }
};
struct CIconTraits {
    static HICON Invalid() noexcept { return nullptr; }
    static void Release(HICON icon) noexcept { ::DestroyIcon(icon); }
};
struct CMenuTraits {
    static HMENU Invalid() noexcept { return nullptr; }
    static void Release(HMENU menu) noexcept { ::DestroyMenu(menu); }
};
struct CLibraryTraits {
    static HMODULE Invalid() noexcept { return nullptr; }
    static void Release(HMODULE module) noexcept { ::FreeLibrary(module); }
};
// Kernel objects: null means none (CreateThread, CreateEvent, OpenProcess).
struct CKernelTraits {
    static HANDLE Invalid() noexcept { return nullptr; }
    static void Release(HANDLE handle) noexcept { ::CloseHandle(handle); }
};
// A window this code made and destroys: a tooltip, a helper window. A window
// already destroyed with its parent is left alone.
struct CWindowTraits {
    static HWND Invalid() noexcept { return nullptr; }
    static void Release(HWND window) noexcept
    {
        if (::IsWindow(window))
            ::DestroyWindow(window);
    }
};
// Files: INVALID_HANDLE_VALUE means none (CreateFile).
struct CFileTraits {
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Release(HANDLE handle) noexcept { ::CloseHandle(handle); }
};

class CRegKey : public CHandleOwner<HKEY, CRegKeyTraits> {
public:
    using CHandleOwner::CHandleOwner;
    bool Open(HKEY parent, const wchar_t* path, REGSAM access) noexcept
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(parent, path, 0, access, &key) != ERROR_SUCCESS)
            return false;
        Attach(key);
        return true;
    }
    bool Create(HKEY parent, const wchar_t* path) noexcept
    {
        HKEY key = nullptr;
        if (::RegCreateKeyW(parent, path, &key) != ERROR_SUCCESS)
            return false;
        Attach(key);
        return true;
    }
};

using CInternetHandle = CHandleOwner<HINTERNET, CInternetTraits>;
using CIcon = CHandleOwner<HICON, CIconTraits>;
using CLibrary = CHandleOwner<HMODULE, CLibraryTraits>;
using CHandle = CHandleOwner<HANDLE, CKernelTraits>;
using CFileHandle = CHandleOwner<HANDLE, CFileTraits>;
using CWindowHandle = CHandleOwner<HWND, CWindowTraits>;

// A critical section for the lifetime of its owner; CCriticalSectionLock
// holds it for a scope.
class CCriticalSection {
public:
    CCriticalSection() noexcept { ::InitializeCriticalSection(&m_section); }
    ~CCriticalSection() { ::DeleteCriticalSection(&m_section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    void Enter() noexcept { ::EnterCriticalSection(&m_section); }
    void Leave() noexcept { ::LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CCriticalSection& section) noexcept : m_section(section) { section.Enter(); }
    ~CCriticalSectionLock() { m_section.Leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_section;
};

class CMenu : public CHandleOwner<HMENU, CMenuTraits> {
public:
    using CHandleOwner::CHandleOwner;
    bool LoadMenu(HINSTANCE module, UINT id) noexcept
    {
        Attach(::LoadMenuW(module, MAKEINTRESOURCEW(id)));
        return !IsNull();
    }
    // A submenu stays owned by this menu.
    HMENU GetSubMenu(int position) const noexcept { return ::GetSubMenu(m_handle, position); }
};

// Loads a library that the system itself provides from the system folder
// only: the program runs as administrator, and its own folder is searched
// first by a bare name. Systems whose loader lacks the search flag get the
// full system path instead.
inline HMODULE LoadSystemLibrary(const wchar_t* name) noexcept
{
    if (HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return module;
    if (::GetLastError() != ERROR_INVALID_PARAMETER)
        return nullptr;
    wchar_t path[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + lstrlenW(name) >= MAX_PATH)
        return nullptr;
    path[length] = L'\\';
    lstrcpyW(path + length + 1, name);
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

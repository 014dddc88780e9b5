// GDI handles with owners.
//
// Each handle kind has one owning, non-copyable type that deletes its handle
// (CBitmap, CRgn, CBrush, CFont, CMemoryDC) and the borrowed forms are plain
// handles or CDCHandle, which never release anything. CSelectObject puts back
// what it replaced, so an object is never deleted while still selected.
#pragma once

#include <windows.h>

#include <utility>

template <class Handle, class Traits>
class CGdiHandle {
public:
    CGdiHandle() noexcept = default;
    explicit CGdiHandle(Handle handle) noexcept : m_handle(handle) {}
    CGdiHandle(const CGdiHandle&) = delete;
    CGdiHandle& operator=(const CGdiHandle&) = delete;
    CGdiHandle(CGdiHandle&& other) noexcept : m_handle(other.Detach()) {}
    CGdiHandle& operator=(CGdiHandle&& other) noexcept
    {
        Attach(other.Detach());
        return *this;
    }
    ~CGdiHandle() { DeleteObject(); }

    Handle GetSafeHandle() const noexcept { return m_handle; }
    operator Handle() const noexcept { return m_handle; }
    bool IsNull() const noexcept { return m_handle == nullptr; }

    // Takes ownership; the previous handle is released.
    void Attach(Handle handle) noexcept
    {
        if (handle != m_handle) {
            DeleteObject();
            m_handle = handle;
        }
    }
    Handle Detach() noexcept { return std::exchange(m_handle, nullptr); }
    void DeleteObject() noexcept
    {
        if (m_handle)
            Traits::Release(std::exchange(m_handle, nullptr));
    }

protected:
    Handle m_handle = nullptr;
};

struct CGdiObjectTraits {
    static void Release(HGDIOBJ handle) noexcept { ::DeleteObject(handle); }
};

class CBitmap : public CGdiHandle<HBITMAP, CGdiObjectTraits> {
public:
    using CGdiHandle::CGdiHandle;
    using CGdiHandle::operator=;
    bool CreateCompatibleBitmap(HDC dc, int width, int height) noexcept
    {
        Attach(::CreateCompatibleBitmap(dc, width, height));
        return !IsNull();
    }
    bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits = nullptr) noexcept
    {
        Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
        return !IsNull();
    }
    // Size in pixels; (0, 0) when empty.
    SIZE GetSize() const noexcept
    {
        BITMAP info{};
        if (m_handle)
            ::GetObjectW(m_handle, sizeof(info), &info);
        return SIZE{info.bmWidth, info.bmHeight};
    }
};

class CRgn : public CGdiHandle<HRGN, CGdiObjectTraits> {
public:
    using CGdiHandle::CGdiHandle;
    using CGdiHandle::operator=;
};

class CBrush : public CGdiHandle<HBRUSH, CGdiObjectTraits> {
public:
    using CGdiHandle::CGdiHandle;
    using CGdiHandle::operator=;
    bool CreateSolidBrush(COLORREF colour) noexcept
    {
        Attach(::CreateSolidBrush(colour));
        return !IsNull();
    }
};

class CFont : public CGdiHandle<HFONT, CGdiObjectTraits> {
public:
    using CGdiHandle::CGdiHandle;
    using CGdiHandle::operator=;
};

// Borrowed device context: the one WM_DRAWITEM or a paint struct hands over.
class CDCHandle {
public:
    CDCHandle(HDC dc = nullptr) noexcept : m_hDC(dc) {}
    operator HDC() const noexcept { return m_hDC; }
    HDC GetSafeHdc() const noexcept { return m_hDC; }

protected:
    HDC m_hDC;
};

// A device context object with an output and an attribute handle, as the
// framework's drawing classes expect. It deletes the output context only when
// it created it (CreateCompatibleDC); attached contexts are borrowed.
class CDC {
public:
    CDC() noexcept = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() { DeleteDC(); }

    bool CreateCompatibleDC(HDC compatibleWith) noexcept
    {
        DeleteDC();
        m_hDC = m_hAttribDC = ::CreateCompatibleDC(compatibleWith);
        m_bOwned = m_hDC != nullptr;
        return m_bOwned;
    }
    void Attach(HDC dc) noexcept
    {
        DeleteDC();
        m_hDC = m_hAttribDC = dc;
    }
    HDC Detach() noexcept
    {
        HDC dc = m_hDC;
        m_hDC = m_hAttribDC = nullptr;
        m_bOwned = false;
        return dc;
    }
    void DeleteDC() noexcept
    {
        if (m_bOwned && m_hDC)
            ::DeleteDC(m_hDC);
        m_hDC = m_hAttribDC = nullptr;
        m_bOwned = false;
    }
    bool IsPrinting() const noexcept { return m_bPrinting; }
    HDC GetSafeHdc() const noexcept { return m_hDC; }
    operator HDC() const noexcept { return m_hDC; }

    HDC m_hDC = nullptr;        // output
    HDC m_hAttribDC = nullptr;  // attribute queries
    bool m_bPrinting = false;

protected:
    bool m_bOwned = false;
};

// A memory context compatible with another (or with the screen); owns it.
class CMemoryDC {
public:
    explicit CMemoryDC(HDC compatibleWith = nullptr) noexcept : m_hDC(::CreateCompatibleDC(compatibleWith)) {}
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    ~CMemoryDC()
    {
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }
    operator HDC() const noexcept { return m_hDC; }

private:
    HDC m_hDC;
};

// GetDC/ReleaseDC pair for a window's client area (or the screen for null).
class CClientDC {
public:
    explicit CClientDC(HWND window) noexcept : m_hWnd(window), m_hDC(::GetDC(window)) {}
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    ~CClientDC()
    {
        if (m_hDC)
            ::ReleaseDC(m_hWnd, m_hDC);
    }
    operator HDC() const noexcept { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};

// BeginPaint/EndPaint pair.
class CPaintDC {
public:
    explicit CPaintDC(HWND window) noexcept : m_hWnd(window) { m_hDC = ::BeginPaint(window, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
    operator HDC() const noexcept { return m_hDC; }
    const PAINTSTRUCT& Info() const noexcept { return m_ps; }

private:
    HWND m_hWnd;
    HDC m_hDC;
    PAINTSTRUCT m_ps{};
};

// Selects an object and puts the previous one back on destruction.
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ object) noexcept : m_hDC(dc), m_hOld(object ? ::SelectObject(dc, object) : nullptr) {}
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;
    ~CSelectObject()
    {
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
    }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

// Restores a context's whole state (SaveDC/RestoreDC).
class CSaveDC {
public:
    explicit CSaveDC(HDC dc) noexcept : m_hDC(dc), m_nSaved(::SaveDC(dc)) {}
    CSaveDC(const CSaveDC&) = delete;
    CSaveDC& operator=(const CSaveDC&) = delete;
    ~CSaveDC()
    {
        if (m_nSaved)
            ::RestoreDC(m_hDC, m_nSaved);
    }

private:
    HDC m_hDC;
    int m_nSaved;
};

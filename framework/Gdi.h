// GDI handles with owners, the device contexts, and loading a picture file.
//
// Each object kind has one owning, non-copyable type that deletes its handle
// (CBitmap, CRgn, CBrush, CFont); borrowed objects are plain handles.
// CSelectObject puts back what it replaced, so an object is never deleted
// while still selected.
#pragma once

#include <windows.h>

#include "framework/CString.h"
#include "framework/Handles.h"

// GDI objects are released with DeleteObject; DeleteObject() is the
// owner's Close() under the name drawing code knows it by.
template <class Handle>
struct CGdiObjectTraits {
    static Handle Invalid() noexcept { return nullptr; }
    static void Release(Handle handle) noexcept { ::DeleteObject(handle); }
};

template <class Handle>
class CGdiObject : public CHandleOwner<Handle, CGdiObjectTraits<Handle>> {
public:
    using CHandleOwner<Handle, CGdiObjectTraits<Handle>>::CHandleOwner;
    void DeleteObject() noexcept { this->Close(); }
};

class CBitmap : public CGdiObject<HBITMAP> {
public:
    using CGdiObject::CGdiObject;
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

class CRgn : public CGdiObject<HRGN> {
public:
    using CGdiObject::CGdiObject;
};

class CBrush : public CGdiObject<HBRUSH> {
public:
    using CGdiObject::CGdiObject;
    bool CreateSolidBrush(COLORREF colour) noexcept
    {
        Attach(::CreateSolidBrush(colour));
        return !IsNull();
    }
};

class CFont : public CGdiObject<HFONT> {
public:
    using CGdiObject::CGdiObject;
};

// The device contexts are one family on CDC, which holds an output and an
// attribute handle as the drawing code expects. Whether the context is
// released, and how, is the derived type's business: CMemoryDC deletes the
// context it made, CClientDC and CPaintDC give theirs back to the window, and
// a plain CDC attached to a context (the one WM_DRAWITEM hands over) only
// borrows it.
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
    // Borrows a context; the one held before is released first.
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
class CMemoryDC : public CDC {
public:
    explicit CMemoryDC(HDC compatibleWith = nullptr) noexcept { CreateCompatibleDC(compatibleWith); }
};

// GetDC/ReleaseDC pair for a window's client area (or the screen for null).
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window) noexcept : m_hWnd(window) { Attach(::GetDC(window)); }
    ~CClientDC() override
    {
        if (HDC dc = Detach())
            ::ReleaseDC(m_hWnd, dc);
    }

private:
    HWND m_hWnd;
};

// BeginPaint/EndPaint pair.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND window) noexcept : m_hWnd(window) { Attach(::BeginPaint(window, &m_ps)); }
    ~CPaintDC() override
    {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
    const PAINTSTRUCT& Info() const noexcept { return m_ps; }

private:
    HWND m_hWnd;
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

// Loads a BMP file at its own size. On failure returns false and leaves the
// bitmap as it was; on success the bitmap owns the new picture.
bool LoadBitmapFile(CBitmap& bitmap, const CString& path);

// A picture file and the factor it is drawn at: 1 for a picture rendered for
// the window's scale, otherwise the program resamples it. A path alone
// converts, at factor 1.
struct CPictureFile {
    CPictureFile() = default;
    CPictureFile(const CString& file) : path(file) {}  // NOLINT: a path is a picture at its own size
    CPictureFile(const CString& file, double by) : path(file), factor(by) {}
    bool IsEmpty() const noexcept { return path.IsEmpty(); }
    CString path;
    double factor = 1.0;
};

// Loads a BMP file resized by `factor` (each side rounded, at least one
// pixel): nearest neighbour for a mask, whose pixels must stay black or
// white, and a smooth filter for a picture. A factor of 1 is LoadBitmapFile.
// On failure returns false and leaves the bitmap as it was.
bool LoadBitmapFileScaled(CBitmap& bitmap, const CString& path, double factor, bool mask);
inline bool LoadBitmapFileScaled(CBitmap& bitmap, const CPictureFile& file, bool mask)
{
    return LoadBitmapFileScaled(bitmap, file.path, file.factor, mask);
}
// The same resampling for a bitmap already loaded; null when it cannot be read.
HBITMAP CreateResampledBitmap(HBITMAP source, SIZE size, bool mask);

// CString: the one text type of the program and its libraries.
//
// UTF-16, reference-counted and copy-on-write; one pointer wide, so it is
// cheap to copy and to pass by value, also across a DLL boundary. The
// buffer's header records how to free it, so a string made by one module and
// released last by another still goes back to the allocator that made it:
// each module frees only what it allocated.
#pragma once

#include <cstdarg>
#include <cstddef>

class CString {
public:
    CString() noexcept;
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    CString(const wchar_t* text);                 // null gives the empty text
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1);
    ~CString();

    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const wchar_t* text);

    int  GetLength() const noexcept { return Header()->length; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    void Empty() noexcept;

    operator const wchar_t*() const noexcept { return m_pch; }
    const wchar_t* GetString() const noexcept { return m_pch; }
    wchar_t GetAt(int index) const noexcept { return m_pch[index]; }
    wchar_t operator[](int index) const noexcept { return m_pch[index]; }
    void SetAt(int index, wchar_t ch);

    // Direct write access: the buffer is made private and at least
    // minLength + 1 characters long. ReleaseBuffer(-1) takes the length up to
    // the first zero.
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBuffer() { return GetBuffer(GetLength()); }
    void ReleaseBuffer(int newLength = -1);

    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const wchar_t* b);
    friend CString operator+(const wchar_t* a, const CString& b);
    friend CString operator+(const CString& a, wchar_t b);

    // printf-style formatting with the runtime's wide rules: %s takes a wide
    // text, %d an int.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);

    int Compare(const wchar_t* other) const noexcept;        // ordinal
    int CompareNoCase(const wchar_t* other) const noexcept;  // case-folded, invariant

    int Find(wchar_t ch, int start = 0) const noexcept;
    int Find(const wchar_t* sub, int start = 0) const noexcept;
    int ReverseFind(wchar_t ch) const noexcept;
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Replace(wchar_t oldCh, wchar_t newCh);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();

    // Number of strings that currently share this buffer (for tests).
    long ShareCount() const noexcept;

private:
    struct Data {
        long refs;          // -1: the static empty text, never freed
        int length;
        int capacity;       // characters, terminator not counted
        void (*release)(void*);
        wchar_t* chars() { return reinterpret_cast<wchar_t*>(this + 1); }
    };

    Data* Header() const noexcept { return reinterpret_cast<Data*>(m_pch) - 1; }
    static Data* Allocate(int capacity);
    static wchar_t* EmptyChars() noexcept;
    void Release() noexcept;
    void AssignCopy(const wchar_t* text, int length);
    void Append(const wchar_t* text, int length);
    void MakeUnique(int minCapacity);

    wchar_t* m_pch;
};

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }

static_assert(sizeof(CString) == sizeof(void*), "CString must stay one pointer wide");

// CString: the one text type of the program and its libraries.
//
// UTF-16, reference-counted and copy-on-write; one pointer wide, so it is
// cheap to copy and to pass by value. The pointer points at the characters;
// the 16 bytes in front of them are the header that every module and every
// outside program that passes strings to our exports agrees on:
//
//     manager   the string manager that made the buffer
//     length    characters, terminator not counted
//     capacity  characters the buffer holds, terminator not counted
//     refs      reference count (signed; a locked buffer is negative)
//
// A buffer goes back to the manager that made it, so a string made by one
// module and released last by another is still freed by its own allocator.
//
// Across an export a CString travels as a CStringArg: the characters'
// address in one stack slot, with one reference that the callee owns and
// releases. A class with a destructor cannot do that itself: g++ passes it
// through a hidden pointer to a temporary that the caller destroys.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <type_traits>

struct CStringData;

// The string manager's table, as outside modules lay it out: five functions
// with the member-call convention (this in ECX, the callee pops), in this
// order. g++ gives virtual member functions of a class without a virtual
// destructor exactly this table and this convention on 32-bit Windows.
class IStringManager {
public:
    // Room for `chars` characters of `charSize` bytes and a terminator; the
    // header comes back with this manager, capacity `chars`, length 0, one reference.
    virtual CStringData* __thiscall Allocate(int chars, int charSize) = 0;
    virtual void __thiscall Free(CStringData* data) = 0;
    virtual CStringData* __thiscall Reallocate(CStringData* data, int chars, int charSize) = 0;
    // The manager's shared empty text, with a reference added for the caller.
    virtual CStringData* __thiscall GetNilString() = 0;
    virtual IStringManager* __thiscall Clone() = 0;

protected:
    ~IStringManager() = default;
};

struct CStringData {
    IStringManager* manager;
    int length;
    int capacity;
    long refs;

    wchar_t* chars() noexcept { return reinterpret_cast<wchar_t*>(this + 1); }
    void AddRef() noexcept;
    void Release() noexcept;  // the last reference goes back to the manager
};
static_assert(sizeof(CStringData) == 16, "the header is four 32-bit fields");

// A CString crossing an export by value: the characters' address, and with it
// one reference that the receiver owns. Trivially copyable and one pointer
// wide, so the compiler puts the pointer itself in the argument's slot.
struct CStringArg {
    const wchar_t* chars;
};
static_assert(sizeof(CStringArg) == sizeof(void*) && std::is_trivially_copyable<CStringArg>::value,
              "a by-value string argument is one plain pointer");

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

    // Number of strings that currently share this buffer; 0 for the shared
    // empty text, which no string owns (for tests).
    long ShareCount() const noexcept;

    // Across an export: a new reference for the callee to release.
    CStringArg PassByValue() const noexcept;
    // In an export: takes over the reference that the caller handed over.
    static CString TakeArgument(CStringArg argument) noexcept;

private:
    using Data = CStringData;

    Data* Header() const noexcept { return reinterpret_cast<Data*>(m_pch) - 1; }
    static Data* Allocate(int capacity);
    static wchar_t* EmptyChars() noexcept;
    void Release() noexcept;
    void Attach(Data* data) noexcept;  // takes over one reference, drops the current one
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

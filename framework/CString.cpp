/*
 * A reference-counted, copy-on-write wide string. Each CString holds a pointer to characters that
 * sit right after a CStringData header with the length, capacity, count and the manager that must
 * free the block. Copies share a block; a change first calls MakeUnique, which copies any shared
 * block. Every empty string points at the one static nil block, whose count the manager holds too.
 * PassByValue and TakeArgument hand one reference across a call as a bare character pointer.
 */
#include "framework/CString.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <utility>

namespace {

// This module's manager: buffers from the C runtime heap of the module that
// made them, and one shared empty text.
class CHeapStringManager final : public IStringManager {
public:
    CStringData* __thiscall Allocate(int chars, int charSize) override;
    void __thiscall Free(CStringData* data) override;
    CStringData* __thiscall Reallocate(CStringData* data, int chars, int charSize) override;
    CStringData* __thiscall GetNilString() override;
    // Every string of this module shares the one manager, so a clone is the manager itself.
    IStringManager* __thiscall Clone() override { return this; }
};

CHeapStringManager g_manager;

// The shared empty text. The manager holds one reference of its own, so the
// count never reaches zero while strings come and go; Free ignores it anyway.
struct NilBlock {
    CStringData header;
    wchar_t terminator;
};
NilBlock g_nil = {{&g_manager, 0, 0, 1}, 0};

size_t BlockBytes(int chars, int charSize)
{
    // The header plus room for the characters and the terminator: 5 wide characters take the
    // header's size plus 12 bytes.
    return sizeof(CStringData) + (static_cast<size_t>(chars) + 1) * static_cast<size_t>(charSize);
}

// The new block has length 0 and one reference; the characters, terminator included, are left for
// the caller to write.
CStringData* CHeapStringManager::Allocate(int chars, int charSize)
{
    if (chars < 0 || charSize <= 0)
        return nullptr;
    auto* data = static_cast<CStringData*>(std::malloc(BlockBytes(chars, charSize)));
    if (!data)
        return nullptr;
    data->manager = this;
    data->length = 0;
    data->capacity = chars;
    data->refs = 1;
    return data;
}

void CHeapStringManager::Free(CStringData* data)
{
    if (data != &g_nil.header)
        std::free(data);
}

CStringData* CHeapStringManager::Reallocate(CStringData* data, int chars, int charSize)
{
    // The nil block lives in static storage and cannot be reallocated; on failure null comes back
    // and the old block stays valid.
    if (data == &g_nil.header || chars < 0 || charSize <= 0)
        return nullptr;
    auto* grown = static_cast<CStringData*>(std::realloc(data, BlockBytes(chars, charSize)));
    if (grown)
        grown->capacity = chars;
    return grown;
}

CStringData* CHeapStringManager::GetNilString()
{
    g_nil.header.AddRef();
    return &g_nil.header;
}

int Length(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

}  // namespace

void CStringData::AddRef() noexcept { InterlockedIncrement(&refs); }

void CStringData::Release() noexcept
{
    // The block goes back to the manager stored in it, so a block made in another module is freed
    // by that module's heap.
    if (InterlockedDecrement(&refs) <= 0)
        manager->Free(this);
}

// The reference is the caller's: each string that points at the nil text owns one of its counts,
// and Release gives it back.
wchar_t* CString::EmptyChars() noexcept
{
    g_nil.header.AddRef();
    return &g_nil.terminator;
}

CString::Data* CString::Allocate(int capacity)
{
    Data* data = g_manager.Allocate(capacity, sizeof(wchar_t));
    // Failure throws, so a string never points at a null block.
    if (!data)
        throw std::bad_alloc();
    data->chars()[0] = 0;
    return data;
}

CString::CString() noexcept : m_pch(EmptyChars()) {}

CString::CString(const CString& other) noexcept : m_pch(other.m_pch) { Header()->AddRef(); }

CString::CString(CString&& other) noexcept : m_pch(other.m_pch) { other.m_pch = EmptyChars(); }

CString::CString(const wchar_t* text) : m_pch(EmptyChars()) { AssignCopy(text, Length(text)); }

CString::CString(const wchar_t* text, int length) : m_pch(EmptyChars())
{
    AssignCopy(text, text && length > 0 ? length : 0);
}

CString::CString(wchar_t ch, int repeat) : m_pch(EmptyChars())
{
    if (repeat <= 0)
        return;
    Data* data = Allocate(repeat);
    for (int i = 0; i < repeat; ++i)
        data->chars()[i] = ch;
    data->chars()[repeat] = 0;
    data->length = repeat;
    Attach(data);
}

CString::~CString() { Release(); }

// Points back at the nil text: EmptyChars takes its reference before Attach drops the old block's.
void CString::Release() noexcept { Attach(reinterpret_cast<Data*>(EmptyChars()) - 1); }

void CString::Attach(Data* data) noexcept
{
    // Attach takes over the caller's reference to data, and switches to it before releasing the
    // old block so the string never points at freed memory.
    Data* old = Header();
    m_pch = data->chars();
    old->Release();
}

CString& CString::operator=(const CString& other) noexcept
{
    // The temporary takes a reference to the other block and, after the swap, drops ours when it
    // goes out of scope.
    if (m_pch != other.m_pch) {
        CString copy(other);
        std::swap(m_pch, copy.m_pch);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // The other string ends with our old block, released when it is destroyed or reassigned.
    std::swap(m_pch, other.m_pch);
    return *this;
}

CString& CString::operator=(const wchar_t* text)
{
    AssignCopy(text, Length(text));
    return *this;
}

void CString::Empty() noexcept { Release(); }

void CString::AssignCopy(const wchar_t* text, int length)
{
    if (length == 0) {
        Release();
        return;
    }
    // The source may live inside our own buffer; build the new one first.
    Data* data = Allocate(length);
    std::wmemcpy(data->chars(), text, length);
    data->chars()[length] = 0;
    data->length = length;
    Attach(data);
}

void CString::MakeUnique(int minCapacity)
{
    Data* data = Header();
    // A shared empty text is never written, whatever its count says.
    if (data->refs == 1 && data->capacity >= minCapacity && data->capacity > 0)
        return;
    // A shared block is copied at exactly the size asked for; only a block we own alone grows by
    // doubling, so with capacity 10 and 11 needed the copy gets 20.
    int capacity = minCapacity;
    if (data->refs == 1) {
        // Growing: leave room so that repeated appends stay linear.
        if (capacity < data->capacity * 2)
            capacity = data->capacity * 2;
    }
    Data* copy = Allocate(capacity);
    // Copying length plus one assumes minCapacity is at least the current length, which each
    // caller here passes.
    std::wmemcpy(copy->chars(), data->chars(), data->length + 1);
    copy->length = data->length;
    Attach(copy);
}

void CString::SetAt(int index, wchar_t ch)
{
    // An index outside the text is ignored.
    if (index < 0 || index >= GetLength())
        return;
    MakeUnique(GetLength());
    m_pch[index] = ch;
}

wchar_t* CString::GetBuffer(int minLength)
{
    if (minLength < GetLength())
        minLength = GetLength();
    // The result can hold minLength characters and a terminator; the caller must call
    // ReleaseBuffer to set the new length.
    MakeUnique(minLength);
    return m_pch;
}

void CString::ReleaseBuffer(int newLength)
{
    Data* data = Header();
    if (data->capacity == 0)
        return;  // the shared empty text: nothing was written
    if (newLength < 0)
        newLength = static_cast<int>(wcsnlen(m_pch, data->capacity));
    if (newLength > data->capacity)
        newLength = data->capacity;
    data->length = newLength;
    m_pch[newLength] = 0;
}

void CString::Append(const wchar_t* text, int length)
{
    if (length <= 0)
        return;
    int oldLength = GetLength();
    // Appending a part of ourselves: keep the source alive while we grow.
    CString keepAlive;
    // MakeUnique may release our old block, and the source would then be freed memory; the extra
    // reference keeps it until the copy is done.
    if (text >= m_pch && text <= m_pch + oldLength)
        keepAlive = *this;
    MakeUnique(oldLength + length);
    // wmemmove, because source and target can be the same block.
    std::wmemmove(m_pch + oldLength, text, length);
    Header()->length = oldLength + length;
    m_pch[oldLength + length] = 0;
}

CString& CString::operator+=(const CString& other)
{
    // The copy keeps the source alive when a string is appended to itself.
    CString keep(other);
    Append(keep.m_pch, keep.GetLength());
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    Append(text, Length(text));
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const wchar_t* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const wchar_t* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, wchar_t b)
{
    CString result(a);
    result += b;
    return result;
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    va_list count;
    // Counting consumes the argument list, so a copy is used and the original stays for the
    // formatting pass.
    va_copy(count, args);
    int length = _vscwprintf(format, count);
    va_end(count);
    // A format error, which is negative, also leaves the string empty.
    if (length <= 0) {
        Empty();
        return;
    }
    Data* data = Allocate(length);
    _vsnwprintf(data->chars(), length + 1, format, args);
    data->chars()[length] = 0;
    data->length = length;
    Attach(data);
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    // Formatting into a temporary lets the arguments refer to this string itself.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    *this += tail;
}

int CString::Compare(const wchar_t* other) const noexcept
{
    return std::wcscmp(m_pch, other ? other : L"");
}

int CString::CompareNoCase(const wchar_t* other) const noexcept
{
    int result = CompareStringOrdinal(m_pch, -1, other ? other : L"", -1, TRUE);
    // CompareStringOrdinal returns 1, 2 or 3 for less, equal or greater, which becomes -1, 0 or 1;
    // on its failure, which returns 0, the C runtime comparison decides.
    return result == 0 ? _wcsicmp(m_pch, other ? other : L"") : result - CSTR_EQUAL;
}

int CString::Find(wchar_t ch, int start) const noexcept
{
    if (start < 0 || start >= GetLength())
        return -1;
    const wchar_t* hit = std::wcschr(m_pch + start, ch);
    // wcschr would find the terminator for a zero character, which is reported as not found.
    return hit && ch ? static_cast<int>(hit - m_pch) : -1;
}

int CString::Find(const wchar_t* sub, int start) const noexcept
{
    // A start equal to the length is allowed, so searching for an empty text at the end returns
    // the length.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const wchar_t* hit = std::wcsstr(m_pch + start, sub);
    return hit ? static_cast<int>(hit - m_pch) : -1;
}

int CString::ReverseFind(wchar_t ch) const noexcept
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pch[i] == ch)
            return i;
    return -1;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    int oldLength = Length(oldText);
    if (oldLength == 0)
        return 0;
    int count = 0;
    CString result;
    int from = 0;
    // The search resumes after each match, so matches never overlap: replacing "aa" in "aaa" gives
    // one hit.
    for (int hit = Find(oldText, 0); hit >= 0; hit = Find(oldText, hit + oldLength)) {
        result.Append(m_pch + from, hit - from);
        result += newText;
        from = hit + oldLength;
        ++count;
    }
    // With no match the string keeps its block and nothing is copied.
    if (count == 0)
        return 0;
    result.Append(m_pch + from, GetLength() - from);
    *this = std::move(result);
    return count;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh)
{
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_pch[i] == oldCh) {
            // The block is made unique only at the first hit, so a string with none stays shared.
            if (count++ == 0)
                MakeUnique(GetLength());
            m_pch[i] = newCh;
        }
    }
    return count;
}

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (first > GetLength())
        first = GetLength();
    if (count < 0)
        count = 0;
    if (count > GetLength() - first)
        count = GetLength() - first;
    // The whole text is returned as a shared copy: "hello" with Mid(3, 10) clamps to 3 and 2 and
    // gives "lo", while Mid(0, 10) shares the block.
    if (first == 0 && count == GetLength())
        return *this;
    return CString(m_pch + first, count);
}

// The length as count is clamped to what remains after first.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    if (count < 0)
        count = 0;
    if (count > GetLength())
        count = GetLength();
    return Mid(GetLength() - count, count);
}

CString& CString::MakeUpper()
{
    if (!IsEmpty()) {
        MakeUnique(GetLength());
        // Converted in place, after making the block unique.
        CharUpperBuffW(m_pch, GetLength());
    }
    return *this;
}

CString& CString::MakeLower()
{
    if (!IsEmpty()) {
        MakeUnique(GetLength());
        CharLowerBuffW(m_pch, GetLength());
    }
    return *this;
}

CString& CString::Trim()
{
    int first = 0, last = GetLength();
    // Both ends move inward until they meet, so a text of spaces only becomes empty.
    while (first < last && iswspace(m_pch[first]))
        ++first;
    while (last > first && iswspace(m_pch[last - 1]))
        --last;
    *this = Mid(first, last - first);
    return *this;
}

// The nil text reports no sharing, whatever its count.
long CString::ShareCount() const noexcept { return Header() == &g_nil.header ? 0 : Header()->refs; }

CStringArg CString::PassByValue() const noexcept
{
    // The added reference goes with the returned pointer; TakeArgument on the receiving side
    // adopts it instead of adding one.
    Header()->AddRef();
    return CStringArg{m_pch};
}

CString CString::TakeArgument(CStringArg argument) noexcept
{
    // The caller's reference becomes ours; the last release hands the buffer
    // back to the caller's manager.
    CString taken;
    // A null pointer leaves the result empty.
    if (argument.chars)
        taken.Attach(reinterpret_cast<Data*>(const_cast<wchar_t*>(argument.chars)) - 1);
    return taken;
}

// Text building for the crash report. It runs inside the crash filter, where
// the heap may be the thing that broke: everything here writes into buffers
// that the caller owns and never allocates.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends to a caller-owned, zero-filled buffer. Output that would not fit
// is cut at the capacity; the text always stays terminated.
class CReportText {
public:
    CReportText(wchar_t* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    CReportText(const CReportText&) = delete;
    CReportText& operator=(const CReportText&) = delete;

    void Append(const wchar_t* text);
    void Append(const wchar_t* text, size_t count);
    // Upper-case hex, zero-padded to minWidth digits ("%08X" is width 8, "%X" is 1).
    void AppendHex(uint32_t value, int minWidth);
    // Decimal, zero-padded to minWidth digits ("%02d" is width 2, "%d" is 1).
    void AppendDecimal(long value, int minWidth);

    size_t Length() const { return m_length; }
    // True once anything was cut.
    bool Overflowed() const { return m_bOverflowed; }
    const wchar_t* Text() const { return m_buffer; }

private:
    void AppendChar(wchar_t c);
    void AppendDigits(unsigned long value, unsigned base, int minWidth);

    wchar_t* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_bOverflowed = false;
};

// A calendar time as the platform reports it (UTC or local).
struct CCrashTime {
    int year, month, day, hour, minute, second, millisecond;
};

// The dump path: the program's path with its last four characters (".exe")
// replaced by "(year-month-day hour;minute;second;millisecond)" without
// padding, and ".dmp". False, with an empty output, when the result would not
// fit in the capacity (terminator included).
bool FormatDumpPath(const wchar_t* programPath, const CCrashTime& utc, wchar_t* out, size_t capacity);

// The text report's path for a dump path: ".txt" in place of ".dmp".
bool FormatTextReportPath(const wchar_t* dumpPath, wchar_t* out, size_t capacity);

// "\r\nDate Modified:  MM/DD/YYYY".
void AppendDateModified(CReportText& text, const CCrashTime& local);

/*
 * Formats text into buffers that the caller allocated and owns, never on the heap. CReportText
 * appends characters one at a time, always leaving a terminator and setting an overflow flag
 * instead of writing past capacity. FormatDumpPath and FormatTextReportPath build the crash files'
 * names on top of it, and AppendDateModified writes a module's date.
 */
#include "crash/ReportText.h"

#include <cwchar>

void CReportText::AppendChar(wchar_t c)
{
    // One place stays free for the terminator, which the zero-filled buffer provides.
    if (m_length + 1 < m_capacity) {
        m_buffer[m_length++] = c;
        m_buffer[m_length] = 0;
    } else {
        m_bOverflowed = true;
    }
}

void CReportText::Append(const wchar_t* text)
{
    while (text && *text)
        AppendChar(*text++);
}

void CReportText::Append(const wchar_t* text, size_t count)
{
    for (size_t i = 0; text && i < count; ++i)
        AppendChar(text[i]);
}

void CReportText::AppendDigits(unsigned long value, unsigned base, int minWidth)
{
    wchar_t digits[16];
    int count = 0;
    // The do-while writes a single "0" for zero. Digits come out least significant first and are
    // reversed below: AppendHex(0x1A, 8) gives "0000001A".
    do {
        digits[count++] = L"0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    for (int pad = count; pad < minWidth; ++pad)
        AppendChar(L'0');
    while (count > 0)
        AppendChar(digits[--count]);
}

void CReportText::AppendHex(uint32_t value, int minWidth) { AppendDigits(value, 16, minWidth); }

void CReportText::AppendDecimal(long value, int minWidth)
{
    unsigned long magnitude = static_cast<unsigned long>(value);
    if (value < 0) {
        AppendChar(L'-');
        // Negating in unsigned arithmetic also handles the most negative long. The sign comes
        // before the padding: AppendDecimal(-5, 2) gives "-05".
        magnitude = 0UL - magnitude;
    }
    AppendDigits(magnitude, 10, minWidth);
}

bool FormatDumpPath(const wchar_t* programPath, const CCrashTime& utc, wchar_t* out, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    out[0] = 0;
    size_t length = programPath ? wcslen(programPath) : 0;
    if (length < 4)
        return false;

    CReportText text(out, capacity);
    // The last four characters are dropped and replaced: "prog.exe" becomes "prog(" followed by
    // the seven time fields and ").dmp".
    text.Append(programPath, length - 4);
    const long fields[] = {utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, utc.millisecond};
    const wchar_t* const separators[] = {L"(", L"-", L"-", L" ", L";", L";", L";"};
    for (int i = 0; i < 7; ++i) {
        text.Append(separators[i]);
        text.AppendDecimal(fields[i], 1);
    }
    text.Append(L").dmp");
    if (text.Overflowed()) {
        // A cut path would name some other file: write none.
        wmemset(out, 0, capacity);
        return false;
    }
    return true;
}

bool FormatTextReportPath(const wchar_t* dumpPath, wchar_t* out, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    out[0] = 0;
    size_t length = dumpPath ? wcslen(dumpPath) : 0;
    // The result is exactly as long as the input, so it fits whenever the input and its terminator
    // do: "x.dmp" becomes "x.txt".
    if (length < 4 || length + 1 > capacity || wcscmp(dumpPath + length - 4, L".dmp") != 0)
        return false;
    wmemcpy(out, dumpPath, length - 4);
    wmemcpy(out + length - 4, L".txt", 5);
    return true;
}

void AppendDateModified(CReportText& text, const CCrashTime& local)
{
    text.Append(L"\r\nDate Modified:  ");
    text.AppendDecimal(local.month, 2);
    text.Append(L"/");
    text.AppendDecimal(local.day, 2);
    text.Append(L"/");
    text.AppendDecimal(local.year, 1);
}

/*
 * Reads and writes the integer environment variables and the registry LogPixels values that let a
 * parent test start a child at a chosen DPI in the scale prefix. RunAtDpi writes the DPI into the
 * prefix, then sets the DPI and row variables only for the span of the child's run, so the parent
 * and later children start without them. The child reads both values back through ChildDpi and
 * ChildCase.
 */
#include "tests/support/ScaleCases.h"

#include <string>

namespace scale_test {

namespace {

const wchar_t kPrefixVariable[] = L"ORVYN_SCALE_PREFIX";
const wchar_t kDpiVariable[] = L"ORVYN_SCALE_DPI";
const wchar_t kCaseVariable[] = L"ORVYN_SCALE_CASE";

// Returns `otherwise` only when the variable can't be read; a set value goes through _wtoi, so
// "144" gives 144 while non-numeric text gives 0.
int NumberFromEnvironment(const wchar_t* name, int otherwise)
{
    wchar_t value[32] = {};
    if (!::GetEnvironmentVariableW(name, value, 32))
        return otherwise;
    return _wtoi(value);
}

bool WriteLogPixels(HKEY root, const wchar_t* key, UINT dpi)
{
    HKEY handle = nullptr;
    // RegCreateKeyExW opens the key or creates it, asking only for the right to set values.
    if (::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD value = dpi;
    const bool written = ::RegSetValueExW(handle, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                          sizeof(value)) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return written;
}

}  // namespace

// The marker must be exactly 1; an unset variable falls back to 0 and counts as outside.
bool InScalePrefix() { return NumberFromEnvironment(kPrefixVariable, 0) == 1; }

bool SetPrefixDpi(UINT dpi)
{
    if (!InScalePrefix())
        return false;
    // Wine 8 reads the user's value first; the machine's is its fallback
    // (and what older Wine read), so both say the same.
    return WriteLogPixels(HKEY_CURRENT_USER, L"Control Panel\\Desktop", dpi) &&
           WriteLogPixels(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                          dpi);
}

testing_support::ChildTestRun RunAtDpi(const CString& program, const char* fullTestName, UINT dpi, int row,
                                       DWORD boundMs)
{
    // Outside the prefix, or when a registry write fails, the default run comes back: exitCode -1
    // and an empty record, so callers see nothing ran.
    if (!SetPrefixDpi(dpi))
        return testing_support::ChildTestRun{};
    ::SetEnvironmentVariableW(kDpiVariable, std::to_wstring(dpi).c_str());
    ::SetEnvironmentVariableW(kCaseVariable, std::to_wstring(row).c_str());
    // The child inherits this process's environment at creation, which is why both variables are
    // set just before and cleared just after.
    testing_support::ChildTestRun run = testing_support::RunTestInChild(program, fullTestName, boundMs);
    ::SetEnvironmentVariableW(kDpiVariable, nullptr);
    ::SetEnvironmentVariableW(kCaseVariable, nullptr);
    return run;
}

UINT ChildDpi() { return static_cast<UINT>(NumberFromEnvironment(kDpiVariable, 0)); }

// The default of -1 keeps "no row" apart from row 0.
int ChildCase() { return NumberFromEnvironment(kCaseVariable, -1); }

}  // namespace scale_test

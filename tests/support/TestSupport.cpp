/*
 * Implements the shared test helpers: file and folder utilities, bounded process runs, registry
 * helpers, a message-box watcher thread, and the record that proves which test a child ran.
 * RunTestInChild names a record file in an environment variable, starts the program filtered to
 * one test and reads the file back. On the child's side, a gtest listener is installed during
 * static initialization only when that variable is set, and it appends one line per finished test.
 */
#include "tests/support/TestSupport.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>

// The first conversion call only measures; the second fills a buffer of that size. The explicit
// length means no terminator is written, and an empty or failed conversion prints "".
void PrintTo(const CString& text, std::ostream* out)
{
    const int wide = text.GetLength();
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), wide, &utf8[0], bytes, nullptr, nullptr);
    *out << '"' << utf8 << '"';
}

namespace testing_support {

// GetObjectW supplies the dimensions, then GetDIBits converts the bitmap into 32-bit values in the
// requested format.
std::vector<DWORD> BitmapPixels(HBITMAP bitmap, SIZE* size)
{
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return {};
    if (size)
        *size = SIZE{info.bmWidth, info.bmHeight};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for top-down rows, so a 4x3 bitmap gives 12 values with row y
    // starting at index y*4.
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

namespace {

const wchar_t kChildRecordVariable[] = L"ORVYN_CHILD_TEST_RECORD";

// Appends "<Suite>.<Name> passed|failed" for every test this program runs,
// when its parent asked for a record.
class CChildRecordListener : public ::testing::EmptyTestEventListener {
public:
    explicit CChildRecordListener(const CString& path) : m_path(path) {}
    // The file is reopened in append mode for each test, so lines from several tests pile up and
    // those already written stay if a later test crashes; OPEN_ALWAYS creates the file on the
    // first test.
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        std::string line = std::string(info.test_suite_name()) + "." + info.name() +
                           (info.result()->Passed() ? " passed\n" : " failed\n");
        HANDLE file = ::CreateFileW(m_path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::CloseHandle(file);
    }

private:
    CString m_path;
};

// Installed before main in every test program that links this library.
const bool kChildRecordInstalled = [] {
    wchar_t path[MAX_PATH] = {};
    // Without the variable no listener is added, so ordinary runs write no record; gtest's
    // listener list takes ownership of the new listener.
    if (!::GetEnvironmentVariableW(kChildRecordVariable, path, MAX_PATH))
        return false;
    ::testing::UnitTest::GetInstance()->listeners().Append(new CChildRecordListener(path));
    return true;
}();

}  // namespace

void PumpMessages(int rounds)
{
    // The inner loop drains until PeekMessageW finds nothing; the outer loop repeats that drain
    // `rounds` times, and 0 rounds dispatch nothing.
    for (int i = 0; i < rounds; ++i) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

namespace {

// Converts a Unix path from ctest's environment to a Windows one.
CString FolderFromEnvironment(const wchar_t* variable)
{
    wchar_t value[MAX_PATH] = {};
    // An unset variable gives an empty path.
    if (!::GetEnvironmentVariableW(variable, value, MAX_PATH))
        return CString();
    CString path(value);
    // For example "/tmp/dist" becomes "Z:\tmp\dist".
    if (path.GetLength() > 0 && path[0] == L'/')
        path = L"Z:" + path;
    path.Replace(L'/', L'\\');
    return path;
}

void RemoveTree(const CString& folder)
{
    // SHFileOperation wants a double-terminated list.
    CString from = folder;
    // The copy holds no terminator, so two zeros are appended: one ends the name and one ends the
    // list.
    std::vector<wchar_t> buffer(from.GetString(), from.GetString() + from.GetLength());
    buffer.push_back(0);
    buffer.push_back(0);
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = buffer.data();
    // The tree goes without prompts or error dialogs, and a failed removal is ignored.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

}  // namespace

TempDir::TempDir()
{
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    // The counter is shared by every TempDir in the process; with the process id it keeps names
    // apart across concurrent programs, and a name that already exists just moves on to the next
    // number.
    static LONG counter = 0;
    for (;;) {
        m_path.Format(L"%sorvyn-test-%lu-%ld", base, ::GetCurrentProcessId(), InterlockedIncrement(&counter));
        if (::CreateDirectoryW(m_path, nullptr))
            break;
    }
}

TempDir::~TempDir() { RemoveTree(m_path); }

ScopedCurrentDirectory::ScopedCurrentDirectory(const CString& folder)
{
    // Stores the current directory so the destructor can return to it.
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    m_previous = current;
    ::SetCurrentDirectoryW(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { ::SetCurrentDirectoryW(m_previous); }

bool FileExists(const CString& path) { return ::PathFileExistsW(path) != FALSE; }

bool WriteTextFile(const CString& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file; no sharing is allowed while it is open.
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // True only when every byte was written; an empty string succeeds if WriteFile does.
    return ok && written == bytes.size();
}

std::string ReadTextFile(const CString& path)
{
    std::string bytes;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing or unreadable file returns empty, the same as an empty file.
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[4096];
    DWORD read = 0;
    // The loop stops at end of file (0 bytes read) or on a read error.
    while (::ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    ::CloseHandle(file);
    return bytes;
}

// FALSE lets an existing target be overwritten.
bool CopyFileTo(const CString& from, const CString& to) { return ::CopyFileW(from, to, FALSE) != FALSE; }

bool CopyFolder(const CString& from, const CString& to)
{
    // An existing target folder is accepted, and the copy merges into it.
    if (!::CreateDirectoryW(to, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(from + L"\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        CString name(found.cFileName);
        // In a do-while, continue jumps to the condition, so FindNextFileW still advances past "."
        // and "..".
        if (name == L"." || name == L"..")
            continue;
        CString source = from + L"\\" + name;
        CString target = to + L"\\" + name;
        // `ok` goes after the call so every entry is still copied after a failure; the result is
        // false if any entry failed.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyFolder(source, target) && ok;
        else
            ok = CopyFileTo(source, target) && ok;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return ok;
}

MessageBoxWatcher::MessageBoxWatcher(const wchar_t* caption, std::function<void(HWND)> beforeDismiss)
    : m_caption(caption), m_beforeDismiss(std::move(beforeDismiss)), m_thread([this] { Watch(); })
{
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    // Watch checks the flag once per pass, so join waits out at most one enumeration, its
    // callbacks and a 20 ms sleep.
    m_stop = true;
    m_thread.join();
}

std::vector<CString> MessageBoxWatcher::Texts() const
{
    // Returns a copy under the lock, since the watcher thread appends at the same time.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_texts;
}

size_t MessageBoxWatcher::Count() const { return Texts().size(); }

void MessageBoxWatcher::Watch()
{
    // Polls all top-level windows every 20 ms.
    while (!m_stop) {
        ::EnumWindows(&MessageBoxWatcher::Visit, reinterpret_cast<LPARAM>(this));
        ::Sleep(20);
    }
}

BOOL CALLBACK MessageBoxWatcher::Visit(HWND window, LPARAM param)
{
    auto* self = reinterpret_cast<MessageBoxWatcher*>(param);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    // Only visible windows of the standard dialog class whose caption matches exactly are
    // considered.
    if (wcscmp(className, L"#32770") != 0 || !::IsWindowVisible(window))
        return TRUE;
    wchar_t caption[256] = {};
    ::GetWindowTextW(window, caption, 256);
    HWND text = ::GetDlgItem(window, 0xFFFF);  // the box's message
    if (self->m_caption != caption || !text)
        return TRUE;
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        // Handles stay in m_seen for the watcher's lifetime, so a box still on screen after its OK
        // was posted isn't recorded twice.
        for (HWND seen : self->m_seen)
            if (seen == window)
                return TRUE;  // dismissed already, on its way out
        self->m_seen.push_back(window);
        int length = ::GetWindowTextLengthW(text);
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
        ::GetWindowTextW(text, buffer.data(), length + 1);
        self->m_texts.push_back(CString(buffer.data()));
    }
    // The callback runs outside the lock, so it may call Texts() without deadlocking.
    if (self->m_beforeDismiss)
        self->m_beforeDismiss(window);
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

CString DistFolder() { return FolderFromEnvironment(L"ORVYN_DIST_DIR"); }
CString TestBinFolder() { return FolderFromEnvironment(L"ORVYN_TEST_BIN"); }

HANDLE StartProcess(const CString& commandLine)
{
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets a writable copy.
    CString mutableLine = commandLine;
    if (!::CreateProcessW(nullptr, mutableLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

int RunAndWait(const CString& commandLine, DWORD boundMs)
{
    HANDLE process = StartProcess(commandLine);
    if (!process)
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    // On timeout the process is killed, but -1 is returned because `code` keeps its initial value.
    if (::WaitForSingleObject(process, boundMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process, &code);
    else
        ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    return static_cast<int>(code);
}

std::string PassedLine(const char* fullTestName) { return std::string(fullTestName) + " passed\n"; }

ChildTestRun RunTestInChild(const CString& program, const char* fullTestName, DWORD boundMs)
{
    // The record lives in a temporary folder that is removed when this function returns, after the
    // file has been read.
    TempDir recordFolder;
    const CString record = recordFolder.File(L"ran.txt");
    ::SetEnvironmentVariableW(kChildRecordVariable, record);
    const std::string name(fullTestName);
    // Widening byte by byte holds only for ASCII names.
    const std::wstring wideName(name.begin(), name.end());  // test names are ASCII
    ChildTestRun run;
    // The disabled-tests flag lets a DISABLED_ child test run when the filter names it; quotes
    // keep a program path with spaces in one piece.
    run.exitCode = RunAndWait(L"\"" + program + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                                  CString(wideName.c_str()),
                              boundMs);
    ::SetEnvironmentVariableW(kChildRecordVariable, nullptr);
    run.ran = ReadTextFile(record);
    return run;
}

void DeleteRegValue(HKEY root, const wchar_t* key, const wchar_t* value)
{
    HKEY handle = nullptr;
    // A missing key or value is silently ignored.
    if (::RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
        ::RegDeleteValueW(handle, value);
        ::RegCloseKey(handle);
    }
}

const wchar_t kMachineRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool WriteOldRunValue(const std::wstring& path)
{
    HKEY key = nullptr;
    // RegCreateKeyW opens the key or creates it.
    if (::RegCreateKeyW(HKEY_LOCAL_MACHINE, kMachineRunKey, &key) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating null: a 10-character path writes 22 bytes.
    const bool written = ::RegSetValueExW(key, L"Tindervale", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                          static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return written;
}

bool OldRunValueExists()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Checks only that the value exists, not what it holds.
    const bool found = ::RegQueryValueExW(key, L"Tindervale", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return found;
}

void DeleteOldRunValue() { DeleteRegValue(HKEY_LOCAL_MACHINE, kMachineRunKey, L"Tindervale"); }

std::vector<CTopLevelWindow> TopLevelWindowsOf(DWORD processId)
{
    // The struct carries the process id and the result through EnumWindows' LPARAM to the static
    // callback.
    struct Search {
        DWORD processId;
        std::vector<CTopLevelWindow> found;
        static BOOL CALLBACK Visit(HWND window, LPARAM param)
        {
            auto* self = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == self->processId) {
                wchar_t title[256] = {};
                ::GetWindowTextW(window, title, 256);
                // Titles longer than 255 characters are cut short.
                self->found.push_back({window, title, ::IsWindowVisible(window) != FALSE});
            }
            return TRUE;
        }
    } search{processId, {}};
    ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace testing_support

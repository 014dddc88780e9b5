// Helpers shared by the test programs.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/CString.h"

// Test failures show a CString's text (as UTF-8), not the address it
// converts to.
void PrintTo(const CString& text, std::ostream* out);

namespace testing_support {

// Dispatches everything queued for this thread (posted messages, paints,
// timers that are due), a few rounds so that chains of posts settle.
void PumpMessages(int rounds = 5);

// Pumps until the predicate holds or the bound runs out; returns the predicate.
template <class Predicate>
bool PumpUntil(Predicate done, DWORD boundMs = 5000)
{
    DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > boundMs)
            return done();
        PumpMessages(1);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// A fresh folder under %TEMP%, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const CString& Path() const { return m_path; }
    CString File(const wchar_t* name) const { return m_path + L"\\" + name; }

private:
    CString m_path;
};

// Makes a folder the current directory for a test's lifetime.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const CString& folder);
    ~ScopedCurrentDirectory();

private:
    CString m_previous;
};

// A bitmap's pixels as 32-bit values, top row first; empty for no bitmap.
// The size, when asked for, is the bitmap's.
std::vector<DWORD> BitmapPixels(HBITMAP bitmap, SIZE* size = nullptr);

// The top-level windows of another process as they are now, in z-order.
struct CTopLevelWindow {
    HWND window;
    CString title;
    bool visible;
};
std::vector<CTopLevelWindow> TopLevelWindowsOf(DWORD processId);

bool FileExists(const CString& path);
bool WriteTextFile(const CString& path, const std::string& bytes);
std::string ReadTextFile(const CString& path);
bool CopyFileTo(const CString& from, const CString& to);
// Copies a folder with everything in it; false when any file failed.
bool CopyFolder(const CString& from, const CString& to);

// Where ctest put the deliverables and the test programs (Windows paths).
CString DistFolder();
CString TestBinFolder();

// Runs a program and waits for it (bounded); returns its exit code, or -1.
int RunAndWait(const CString& commandLine, DWORD boundMs = 30000);

// Runs one test of a test program (this one, or a copy of it) in a child
// process. A filter that matches no test exits 0, so the child's own record
// is what proves the run: every test program writes, when the environment
// names a file for it, one line per test it ran, "<Suite>.<Name> passed" or
// "... failed". `ran` holds those lines; exitCode is -1 when the child did
// not end within the bound.
struct ChildTestRun {
    int exitCode = -1;
    std::string ran;
};
ChildTestRun RunTestInChild(const CString& program, const char* fullTestName, DWORD boundMs = 30000);
// The line RunTestInChild reports for a test that ran and passed.
std::string PassedLine(const char* fullTestName);

// Starts a program without waiting; the handle must be closed by the caller.
HANDLE StartProcess(const CString& commandLine);

// Deletes a registry value and, when empty afterwards, nothing else.
void DeleteRegValue(HKEY root, const wchar_t* key, const wchar_t* value);

// The machine-wide Run value "Tindervale" that older versions wrote.
extern const wchar_t kMachineRunKey[];
bool WriteOldRunValue(const std::wstring& path);
bool OldRunValueExists();
void DeleteOldRunValue();

// Watches for message boxes with a caption, in this process or any other,
// notes the text of each and dismisses it (OK), until destroyed. A box is a
// dialog with the caption and the box's text control; a dialog with the same
// caption but no such control (a main window) is left alone. beforeDismiss,
// when given, runs on the watcher's thread with each box before it goes.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(const wchar_t* caption, std::function<void(HWND box)> beforeDismiss = nullptr);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // The texts of the boxes seen so far, in order.
    std::vector<CString> Texts() const;
    size_t Count() const;

private:
    void Watch();
    static BOOL CALLBACK Visit(HWND window, LPARAM self);

    CString m_caption;
    std::function<void(HWND)> m_beforeDismiss;
    mutable std::mutex m_lock;
    std::vector<CString> m_texts;
    std::vector<HWND> m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace testing_support

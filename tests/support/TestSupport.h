// Helpers shared by the test programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/CString.h"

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

bool FileExists(const CString& path);
bool WriteTextFile(const CString& path, const std::string& bytes);
std::string ReadTextFile(const CString& path);
bool CopyFileTo(const CString& from, const CString& to);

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

}  // namespace testing_support

// CrashReporter: one text report and one minidump for one exception.
//
// The debug-help library and the module snapshot functions are bound at run
// time: the program must start and run where they are missing. A reporter
// lives for one report only; the filter makes one and drops it.
#pragma once

#include <windows.h>

#include <dbghelp.h>
#include <tlhelp32.h>

#include "crash/ReportText.h"
#include "framework/Handles.h"

class CrashReporter {
public:
    // The report text's fixed size, in characters.
    static const size_t kReportChars = 8000;
    // Frames listed at most under "Call Stack:".
    static const int kMaxFrames = 20;

    CrashReporter();
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Builds the text and, when write is set, writes the text report and then
    // the dump beside the program.
    void WriteCrashReport(EXCEPTION_POINTERS* pointers, bool write);
    // The report text in a new zero-filled buffer of kReportChars, or null.
    // Release it with FreeReportText.
    wchar_t* BuildReportText(EXCEPTION_POINTERS* pointers);
    static void FreeReportText(wchar_t* text);
    void MakeDumpPath();
    const wchar_t* GetDumpPath() const { return m_szDumpPath; }
    // True when a loaded module holds the address: its full path (MAX_PATH
    // characters at most) and its base.
    bool FindModuleOfAddress(DWORD address, wchar_t* path, DWORD* base);
    // Appends the frame-pointer chain; returns the characters written.
    size_t WalkCallStack(EXCEPTION_POINTERS* pointers, CReportText& output);

private:
    void AppendExceptionDetails(EXCEPTION_POINTERS* pointers, CReportText& text);
    void WriteTextReport(const wchar_t* text);
    void WriteDump(EXCEPTION_POINTERS* pointers);

    CLibrary m_hDebugHelp;
    decltype(&::MiniDumpWriteDump) m_pfnMiniDumpWriteDump = nullptr;
    decltype(&::CreateToolhelp32Snapshot) m_pfnCreateToolhelp32Snapshot = nullptr;
    decltype(&::Module32FirstW) m_pfnModule32FirstW = nullptr;
    decltype(&::Module32NextW) m_pfnModule32NextW = nullptr;
    wchar_t m_szDumpPath[MAX_PATH] = {};
};

// Running a program until its crash filter has done its work: the message
// box it shows, the files it leaves.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/CString.h"

namespace crash_testing {

// What the watcher does with each box once it has read its text: close it,
// or leave it up and make the box's own loop fault. A child that is to fault
// inside its box keeps a message-only window of kFaultTriggerClass, and the
// next kFaultTriggerMessage it gets faults; posted only once the text is read,
// since a thread busy in the crash filter answers no query for the text.
enum class BoxAction { Dismiss, FaultInItsLoop };
constexpr wchar_t kFaultTriggerClass[] = L"CrashChildFault";
constexpr UINT kFaultTriggerMessage = WM_APP + 1;

struct WatchResult {
    bool exited = false;
    DWORD exitCode = 0;
    std::vector<std::wstring> messages;  // the text of each box the program showed
    std::vector<HWND> owners;            // and its owner window
};

// The top-level windows of a process that carry the program caption.
std::vector<HWND> CaptionedWindowsOf(DWORD processId);

// Watches a process until it ends (bounded), noting every box it shows with
// the program caption; besides is a window of it that is no box (its main
// window). Ends the process when it outlives the bound.
WatchResult WatchUntilExit(HANDLE process, BoxAction action, HWND besides = nullptr);

// The crash files in a folder: reports (.txt) and dumps (.dmp), sorted by name.
struct CrashFiles {
    std::vector<CString> reports;
    std::vector<CString> dumps;
};
CrashFiles FindCrashFiles(const CString& folder);

// A text report as written: UTF-16LE, no byte-order mark, one terminating zero.
struct ReportFile {
    std::wstring text;        // without the terminator
    bool terminated = false;  // the file ends in exactly one zero character
    bool hasByteOrderMark = false;
};
ReportFile ReadReport(const CString& path);

// Lines separated by CR LF.
std::vector<std::wstring> SplitLines(const std::wstring& text);

}  // namespace crash_testing

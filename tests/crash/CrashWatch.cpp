#include "tests/crash/CrashWatch.h"

#include <algorithm>

#include "tests/support/TestSupport.h"

namespace crash_testing {

namespace {

const wchar_t kCaption[] = L"틴더베일(베타)";
const DWORD kBoundMs = 30000;
const DWORD kTextBoundMs = 2000;
const int kMessageBoxTextId = 0xFFFF;

std::vector<CString> FilesMatching(const CString& pattern, const CString& folder)
{
    std::vector<CString> files;
    WIN32_FIND_DATAW found = {};
    HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        files.push_back(folder + L"\\" + found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(files.begin(), files.end(),
              [](const CString& a, const CString& b) { return wcscmp(a, b) < 0; });
    return files;
}

void PostFaultTrigger(DWORD processId)
{
    for (HWND window = nullptr; (window = ::FindWindowExW(HWND_MESSAGE, window, kFaultTriggerClass, nullptr));) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            ::PostMessageW(window, kFaultTriggerMessage, 0, 0);
    }
}

// The box's text, asked with a bound: the box belongs to a process that is
// crashing, whose thread may stop answering at any moment, and a plain
// WM_GETTEXT to it would then wait for ever.
bool BoxText(HWND box, wchar_t (&text)[256])
{
    HWND label = ::GetDlgItem(box, kMessageBoxTextId);
    DWORD_PTR copied = 0;
    return label &&
           ::SendMessageTimeoutW(label, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 500,
                                 &copied) &&
           copied > 0;
}

}  // namespace

std::vector<HWND> CaptionedWindowsOf(DWORD processId)
{
    std::vector<HWND> found;
    for (const testing_support::CTopLevelWindow& window : testing_support::TopLevelWindowsOf(processId))
        if (window.title == kCaption)
            found.push_back(window.window);
    return found;
}

WatchResult WatchUntilExit(HANDLE process, BoxAction action, HWND besides)
{
    WatchResult result;
    std::vector<HWND> seen;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kBoundMs) {
        for (HWND box : CaptionedWindowsOf(::GetProcessId(process))) {
            if (box == besides || std::find(seen.begin(), seen.end(), box) != seen.end())
                continue;
            wchar_t text[256] = {};
            // The box is listed as soon as it has its caption, but its text
            // comes later, in its own WM_INITDIALOG; on a loaded machine that
            // can be a while. A box whose text never comes is noted without it.
            if (!testing_support::PumpUntil([&] { return BoxText(box, text); }, kTextBoundMs) &&
                ::IsWindow(box) && ::GetTickCount() - start < kBoundMs)
                continue;  // not yet: look again on the next round
            seen.push_back(box);
            result.messages.push_back(text);
            result.owners.push_back(::GetWindow(box, GW_OWNER));
            if (action == BoxAction::Dismiss)
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            else
                PostFaultTrigger(::GetProcessId(process));
        }
        if (::WaitForSingleObject(process, 20) == WAIT_OBJECT_0) {
            result.exited = true;
            ::GetExitCodeProcess(process, &result.exitCode);
            return result;
        }
    }
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 5000);
    return result;
}

CrashFiles FindCrashFiles(const CString& folder)
{
    return {FilesMatching(folder + L"\\*.txt", folder), FilesMatching(folder + L"\\*.dmp", folder)};
}

ReportFile ReadReport(const CString& path)
{
    ReportFile report;
    std::string bytes = testing_support::ReadTextFile(path);
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return report;
    std::wstring all(bytes.size() / 2, L'\0');
    memcpy(&all[0], bytes.data(), bytes.size());
    report.hasByteOrderMark = all[0] == 0xFEFF;
    report.terminated = all.back() == 0 && all.find(L'\0') == all.size() - 1;
    all.pop_back();
    report.text = all;
    return report;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return lines;
        start = end + 2;
    }
}

}  // namespace crash_testing

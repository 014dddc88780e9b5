/*
 * Counts what another process holds, from outside it. The constructor detects Wine by ntdll's
 * wine_get_version export, finds the Unix pid, and tests the GDI table layout once on this
 * process's own objects. Take then gathers each figure. Handles and GdiObjects write their source
 * text into mutable fields, which Sources reports. The thread ids and names gathered in Take feed
 * WineStacksKb in the same call, and ThreadsStartedBetween compares two takes.
 */
#include "bench/windows/ProcessFigures.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The system's handle table, as NtQuerySystemInformation gives it.
constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kSystemExtendedHandleInformation = 64;
// Handles grows its buffer and asks again on either of these statuses.
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023L);

// One entry of the table Handles reads first; only ownerPid is used.
struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
struct SystemHandleTable {
    ULONG count;
    // The entries run on past this one-element array; count says how many follow, and the buffer
    // must hold them all.
    SystemHandleEntry entries[1];
};
// Entry of the second table Handles tries, with a pointer-sized owner id; only ownerPid is used.
struct SystemHandleEntryEx {
    PVOID object;
    ULONG_PTR ownerPid;
    ULONG_PTR value;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};
struct SystemHandleTableEx {
    ULONG_PTR count;
    ULONG_PTR reserved;
    SystemHandleEntryEx entries[1];
};

using QuerySystemInformationFn = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryInformationProcessFn = NTSTATUS(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
using QueryInformationThreadFn = NTSTATUS(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

// The reply of NtQueryInformationThread with class 0 as WineStacksKb reads it; only teb is used.
struct ThreadBasics {
    NTSTATUS exitStatus;
    PVOID teb;
    CLIENT_ID clientId;
    ULONG_PTR affinity;
    LONG priority;
    LONG basePriority;
};
// NT_TIB.StackBase in a 32-bit TEB: the top of the thread's stack.
constexpr ULONG_PTR kTebStackBaseOffset = 4;

// Wine's GDI handle table: 65536 entries of 24 bytes at the address the
// 32-bit PEB holds at 0x94. An entry's type byte is 0 when it is free; its
// "unique" word is the handle's upper half.
constexpr size_t kPebGdiTableOffset = 0x94;
// Together with the entry size this is 65536 × 24 = 1,572,864 bytes, which CountGdiTable reads in
// one call.
constexpr size_t kGdiTableEntries = 0x10000;
constexpr size_t kGdiEntrySize = 24;
constexpr size_t kGdiEntryUniqueOffset = 12;
constexpr size_t kGdiEntryTypeOffset = 14;

// Null when ntdll lacks the export; every caller treats null as not available.
FARPROC NtdllFunction(const char* name) { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name); }

// The whole of a file, read to its end: /proc files report no size.
bool ReadWholeFile(const std::wstring& path, std::string& text)
{
    // Opened with write sharing too, so a file that is being written can still be read.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    text.clear();
    char buffer[4096];
    DWORD got = 0;
    // The loop ends at zero bytes (end of file) or on a failed read. Either way the text gathered
    // so far is kept and the call returns true.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    return true;
}

std::string Utf8(const std::wstring& text)
{
    // First call measures, second converts; an empty input gives size 0 and an empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::string Lower(std::string text)
{
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The number after "<field>:" in a /proc status text, or -1.
long long StatusField(const std::string& status, const char* field)
{
    const std::string key = std::string("\n") + field + ":";
    // Prefixing the status with "\n" lets the first line match like the others, and it stops
    // "RssAnon:" matching inside a longer name. For example, "RssAnon:\t 1234 kB" gives at 0 and a
    // key of 9 characters, so parsing starts at index 8. strtoll skips the tab and space and stops
    // before " kB", giving 1234.
    const size_t at = ("\n" + status).find(key);
    if (at == std::string::npos)
        return -1;
    return std::strtoll(status.c_str() + at + key.size() - 1, nullptr, 10);
}

struct WindowCount {
    DWORD processId;
    long long count;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM param)
{
    auto* counting = reinterpret_cast<WindowCount*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == counting->processId)
        ++counting->count;
    // TRUE keeps EnumWindows going over every top-level window.
    return TRUE;
}

ULONG_PTR PebAddress(HANDLE process)
{
    auto query = reinterpret_cast<QueryInformationProcessFn>(NtdllFunction("NtQueryInformationProcess"));
    PROCESS_BASIC_INFORMATION info{};
    // A nonzero NTSTATUS or a missing export gives address 0, which callers take as unknown.
    if (!query || query(process, 0 /* ProcessBasicInformation */, &info, sizeof info, nullptr) != 0)
        return 0;
    return reinterpret_cast<ULONG_PTR>(info.PebBaseAddress);
}

bool ReadRemote(HANDLE process, ULONG_PTR address, void* into, size_t size)
{
    SIZE_T got = 0;
    // A partial read counts as failure.
    return ::ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), into, size, &got) && got == size;
}

// The GDI table's address in a process, or 0.
ULONG_PTR GdiTableAddress(HANDLE process)
{
    const ULONG_PTR peb = PebAddress(process);
    // A 32-bit slot, as the 32-bit PEB holds it. A zero pointer in it also yields 0.
    DWORD table = 0;
    if (!peb || !ReadRemote(process, peb + kPebGdiTableOffset, &table, sizeof table))
        return 0;
    return table;
}

}  // namespace

// Returns indexes into later, so that the name at the same index can be read. A thread that ended,
// and whose id was reused between the two takes, is not reported.
std::vector<size_t> ThreadsStartedBetween(const ProcessFigures& earlier, const ProcessFigures& later)
{
    std::vector<size_t> started;
    for (size_t i = 0; i < later.threadIds.size(); ++i) {
        const DWORD id = later.threadIds[i];
        if (std::find(earlier.threadIds.begin(), earlier.threadIds.end(), id) == earlier.threadIds.end())
            started.push_back(i);
    }
    return started;
}

std::string ThreadDescription(DWORD threadId)
{
    // Bound at run time: older systems lack it.
    using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    auto describe = reinterpret_cast<GetThreadDescriptionFn>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription"));
    // Fails when the thread has ended since it was listed; the text then stays empty.
    HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId);
    std::string text;
    PWSTR description = nullptr;
    // The description the call returns is freed with LocalFree after the copy.
    if (describe && thread && SUCCEEDED(describe(thread, &description)) && description) {
        text = Utf8(description);
        ::LocalFree(description);
    }
    if (thread)
        ::CloseHandle(thread);
    return text;
}

// Scans the numbered entries of /proc through the Z: drive. The first NUL-separated word of each
// cmdline, with quotes removed, is compared case-insensitively with the Windows path. The first
// match wins, so of two copies started from the same path the first one listed is chosen.
int FindUnixPid(const std::wstring& programWindowsPath)
{
    const std::string want = Lower(Utf8(programWindowsPath));
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int pid = 0;
    do {
        const wchar_t* name = found.cFileName;
        // Skips files and any entry whose name does not start with a digit.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || *name < L'0' || *name > L'9')
            continue;
        std::string cmdline;
        if (!ReadWholeFile(std::wstring(L"Z:\\proc\\") + name + L"\\cmdline", cmdline))
            continue;
        // An empty cmdline gives an empty word, which never equals a non-empty path.
        std::string first = cmdline.substr(0, cmdline.find('\0'));
        first.erase(std::remove(first.begin(), first.end(), '"'), first.end());
        if (Lower(first) == want) {
            pid = _wtoi(name);
            break;
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return pid;
}

CProcessProbe::CProcessProbe(HANDLE process, DWORD processId, const std::wstring& program)
    : m_process(process), m_processId(processId), m_underWine(NtdllFunction("wine_get_version") != nullptr)
{
    if (m_underWine)
        m_unixPid = FindUnixPid(program);
    m_gdiTableChecked = GdiTableLayoutHolds();
}

ProcessFigures CProcessProbe::Take()
{
    ProcessFigures figures;
    // Handles and GdiObjects overwrite the source texts, so Sources always describes the latest
    // Take.
    figures.memoryKb = MemoryKb();
    figures.handles = Handles();
    figures.gdiObjects = GdiObjects();

    WindowCount windows{m_processId, 0};
    ::EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&windows));
    figures.windows = {true, windows.count};

    long long messageOnly = 0;
    // Each call continues after the previous window under HWND_MESSAGE, so the loop visits every
    // message-only window once, then gets null.
    for (HWND window = nullptr; (window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        messageOnly += owner == m_processId;
    }
    figures.messageWindows = {true, messageOnly};

    // The snapshot lists the threads of all processes, so they are filtered by owner. If the
    // snapshot fails, threads stays unknown and the id list stays empty.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        THREADENTRY32 thread{};
        thread.dwSize = sizeof thread;
        for (BOOL more = ::Thread32First(snapshot, &thread); more; more = ::Thread32Next(snapshot, &thread)) {
            if (thread.th32OwnerProcessID == m_processId) {
                figures.threadIds.push_back(thread.th32ThreadID);
                figures.threadNames.push_back(ThreadDescription(thread.th32ThreadID));
            }
        }
        ::CloseHandle(snapshot);
        figures.threads = {true, static_cast<long long>(figures.threadIds.size())};
    }
    // Must follow the thread loop: it reads the ids and names gathered there.
    figures.wineStacksKb = WineStacksKb(figures);
    return figures;
}

ProcessFigure CProcessProbe::MemoryKb() const
{
    if (m_underWine) {
        std::string status;
        if (!m_unixPid || !ReadWholeFile(L"Z:\\proc\\" + std::to_wstring(m_unixPid) + L"\\status", status))
            return {};
        const long long kb = StatusField(status, "RssAnon");
        // A status text without RssAnon leaves memory unknown.
        return kb < 0 ? ProcessFigure{} : ProcessFigure{true, kb};
    }
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(m_process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return {};
    // Integer division: for example, 5,000,000 bytes gives 4882 KB.
    return {true, static_cast<long long>(counters.PrivateUsage / 1024)};
}

// A Wine thread's stacks lie in one mapping: the stack its TEB names (the
// guard pages below StackLimit, then up to StackBase) and Wine's own stack
// for the thread right above it, 3 MB in all for a worker here. The kernel
// merges a mapping with a neighbour of the same kind, so a region larger
// than a thread's stacks can be is not counted: a leak may hide there.
ProcessFigure CProcessProbe::WineStacksKb(const ProcessFigures& figures) const
{
    // 4 MB, above the 3 MB a worker's stacks take.
    constexpr ULONG_PTR kMostStackRegion = 4u << 20;
    if (!m_underWine || !m_unixPid)
        return {};
    std::string smaps;
    if (!ReadWholeFile(L"Z:\\proc\\" + std::to_wstring(m_unixPid) + L"\\smaps", smaps))
        return {};
    struct Region {
        ULONG_PTR start, end;
        long long anonymousKb;
    };
    std::vector<Region> regions;
    // A line starting "start-end" in hex opens a region, and the lines after it belong to that
    // region. For example, "7f00a000-7f30a000 rw-p ..." gives a region of 0x300000 bytes, 3 MB. An
    // "Anonymous:" line then sets that region's kB.
    for (size_t at = 0; at < smaps.size();) {
        size_t end = smaps.find('\n', at);
        if (end == std::string::npos)
            end = smaps.size();
        const std::string line = smaps.substr(at, end - at);
        at = end + 1;
        char* rest = nullptr;
        const unsigned long long start = std::strtoull(line.c_str(), &rest, 16);
        // Checking that rest moved past the start requires at least one hex digit. On "Anonymous:"
        // the 'A' parses as hex, but the next character is not '-', so the line reaches the else
        // branch.
        if (rest && *rest == '-' && rest != line.c_str()) {
            const unsigned long long end = std::strtoull(rest + 1, nullptr, 16);
            regions.push_back({static_cast<ULONG_PTR>(start), static_cast<ULONG_PTR>(end), 0});
        } else if (!regions.empty() && line.compare(0, 10, "Anonymous:") == 0) {
            regions.back().anonymousKb = std::strtoll(line.c_str() + 10, nullptr, 10);
        }
    }
    auto query = reinterpret_cast<QueryInformationThreadFn>(NtdllFunction("NtQueryInformationThread"));
    if (!query)
        return {};
    std::vector<ULONG_PTR> counted;
    long long kb = 0;
    for (size_t i = 0; i < figures.threadIds.size(); ++i) {
        // Relies on threadNames being parallel to threadIds, as Take builds them.
        if (figures.threadNames[i].compare(0, 5, "wine_") != 0)
            continue;
        HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, figures.threadIds[i]);
        ThreadBasics basic{};
        DWORD stackBase = 0;
        // StackBase is read as 32 bits at offset 4 of the target's TEB. A thread that cannot be
        // opened or queried is skipped.
        const bool found = thread && query(thread, 0 /* ThreadBasicInformation */, &basic, sizeof basic, nullptr) == 0
                           && ReadRemote(m_process, reinterpret_cast<ULONG_PTR>(basic.teb) + kTebStackBaseOffset,
                                         &stackBase, sizeof stackBase);
        if (thread)
            ::CloseHandle(thread);
        if (!found || !stackBase)
            continue;
        for (const Region& region : regions) {
            // StackBase is the stack's top, so the region must satisfy start < base <= end.
            // Regions larger than 4 MB are skipped, and each region is counted once by its start,
            // even when several threads point into it.
            if (region.start < stackBase && stackBase <= region.end && region.end - region.start <= kMostStackRegion
                && std::find(counted.begin(), counted.end(), region.start) == counted.end()) {
                counted.push_back(region.start);
                kb += region.anonymousKb;
            }
        }
    }
    // Known whenever smaps was read, even if no thread matched or the thread list was empty; the
    // value is then 0.
    return {true, kb};
}

ProcessFigure CProcessProbe::Handles() const
{
    DWORD count = 0;
    // Only a nonzero count is taken as real; 0 moves on to the system table.
    if (::GetProcessHandleCount(m_process, &count) && count > 0) {
        m_handleSource = "GetProcessHandleCount";
        return {true, count};
    }
    // Wine answers 0 above; its system handle table has every process's.
    auto query = reinterpret_cast<QuerySystemInformationFn>(NtdllFunction("NtQuerySystemInformation"));
    if (!query)
        return {};
    // This text stays as the source when neither table can be read.
    m_handleSource = "cannot be counted here: GetProcessHandleCount answers 0 and the system handle table "
                     "cannot be read";
    // The first table is tried first; the second is tried only when the first fails.
    for (ULONG kind : {kSystemHandleInformation, kSystemExtendedHandleInformation}) {
        std::vector<BYTE> buffer(1 << 16);
        NTSTATUS status;
        ULONG needed = 0;
        while ((status = query(kind, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch
               || status == kBufferTooSmall) {
            // Growth stops at 64 MB. The status then stays nonzero and the next table is tried.
            // For example, 64 KB with 200,000 needed grows to max(131072, 204096) = 204096 bytes.
            if (buffer.size() >= (64u << 20))
                break;
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
        }
        if (status != 0)
            continue;
        long long mine = 0;
        if (kind == kSystemHandleInformation) {
            auto* table = reinterpret_cast<SystemHandleTable*>(buffer.data());
            // Each entry whose owner id equals the process id adds one.
            for (ULONG i = 0; i < table->count; ++i)
                mine += table->entries[i].ownerPid == m_processId;
        } else {
            auto* table = reinterpret_cast<SystemHandleTableEx*>(buffer.data());
            for (ULONG_PTR i = 0; i < table->count; ++i)
                mine += table->entries[i].ownerPid == m_processId;
        }
        m_handleSource = kind == kSystemHandleInformation
                             ? "the process's entries of the system handle table (NtQuerySystemInformation, "
                               "SystemHandleInformation; GetProcessHandleCount answers 0)"
                             : "the process's entries of the system handle table (NtQuerySystemInformation, "
                               "SystemExtendedHandleInformation; GetProcessHandleCount answers 0)";
        return {true, mine};
    }
    return {};
}

ProcessFigure CProcessProbe::GdiObjects() const
{
    const DWORD count = ::GetGuiResources(m_process, GR_GDIOBJECTS);
    // As with handles, only a nonzero answer is taken as real.
    if (count > 0) {
        m_gdiSource = "GetGuiResources";
        return {true, count};
    }
    m_gdiSource = m_gdiTableChecked ? "cannot be counted here: GetGuiResources answers 0 and the process's GDI handle "
                                      "table cannot be read"
                                    : "cannot be counted here: GetGuiResources answers 0 and the GDI handle table's "
                                      "layout did not hold for this process's own objects";
    // The table is read only when the constructor's layout check passed.
    if (!m_gdiTableChecked)
        return {};
    const ProcessFigure counted = CountGdiTable(m_process);
    if (counted.known)
        m_gdiSource = "the used entries of the process's GDI handle table (its PEB's GdiSharedHandleTable, read with "
                      "ReadProcessMemory; GetGuiResources answers 0), stock objects included";
    return counted;
}

ProcessFigure CProcessProbe::CountGdiTable(HANDLE process) const
{
    const ULONG_PTR table = GdiTableAddress(process);
    if (!table)
        return {};
    std::vector<BYTE> entries(kGdiTableEntries * kGdiEntrySize);
    if (!ReadRemote(process, table, entries.data(), entries.size()))
        return {};
    long long used = 0;
    for (size_t i = 0; i < kGdiTableEntries; ++i)
        used += entries[i * kGdiEntrySize + kGdiEntryTypeOffset] != 0;
    return {true, used};
}

bool CProcessProbe::GdiTableLayoutHolds() const
{
    HANDLE self = ::GetCurrentProcess();
    const ULONG_PTR table = GdiTableAddress(self);
    if (!table)
        return false;
    auto entryOf = [&](HGDIOBJ object, BYTE (&entry)[kGdiEntrySize]) {
        // The handle's low word is the table index; its high word must match the entry's unique
        // word.
        const size_t index = LOWORD(reinterpret_cast<ULONG_PTR>(object));
        return ReadRemote(self, table + index * kGdiEntrySize, entry, sizeof entry);
    };
    // The check passes only if all of these hold: the count rises by one while a new brush lives,
    // the brush's entry is used with a matching unique word, and after deletion the entry is free
    // and the count is back where it started. GDI objects made or freed by another thread
    // meanwhile change the counts and make the check fail.
    const ProcessFigure before = CountGdiTable(self);
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    BYTE alive[kGdiEntrySize] = {};
    const bool readAlive = entryOf(brush, alive);
    const ProcessFigure during = CountGdiTable(self);
    USHORT unique = 0;
    std::memcpy(&unique, alive + kGdiEntryUniqueOffset, sizeof unique);
    ::DeleteObject(brush);
    BYTE gone[kGdiEntrySize] = {};
    const bool readGone = entryOf(brush, gone);
    const ProcessFigure after = CountGdiTable(self);
    return readAlive && readGone && alive[kGdiEntryTypeOffset] != 0
           && unique == HIWORD(reinterpret_cast<ULONG_PTR>(brush)) && gone[kGdiEntryTypeOffset] == 0
           && before.known && during.known && after.known && during.value == before.value + 1
           && after.value == before.value;
}

std::string CProcessProbe::Sources() const
{
    std::string text = "memory: ";
    // A missing Unix pid shows as "?, not found" in the path.
    if (m_underWine)
        text += "RssAnon of the process's Unix side (/proc/" + (m_unixPid ? std::to_string(m_unixPid) : "?, not found")
                + "/status)";
    else
        text += "private bytes (GetProcessMemoryInfo)";
    // Before the first Take both source texts read "not counted".
    text += std::string("; kernel handles: ") + m_handleSource + "; GDI objects: " + m_gdiSource;
    return text;
}

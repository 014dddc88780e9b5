// What another process holds, counted from outside it: memory, kernel
// handles, windows, GDI objects and threads. Each figure is taken where the
// platform keeps it, and says where that was, or that it cannot be had.
//
// Under Wine the usual calls answer nothing useful: GetProcessHandleCount and
// GetGuiResources return 0, and the private bytes are not the process's
// anonymous memory. So under Wine:
//   - memory is RssAnon of the process's Unix side, read from /proc through
//     the Z: drive; the share of it in the stacks of Wine's own threads is
//     found in /proc/PID/smaps, by each thread's stack as its TEB gives it;
//   - kernel handles are the entries of the system's handle table
//     (NtQuerySystemInformation) that carry the process's id;
//   - GDI objects are the used entries of the process's own GDI handle table,
//     which Wine keeps in the process's memory and names in its PEB; read
//     with ReadProcessMemory, once its layout has been checked on this
//     process's own objects.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ProcessFigure {
    bool known = false;
    long long value = 0;
};

struct ProcessFigures {
    ProcessFigure memoryKb;        // anonymous memory (Wine) or private bytes (Windows)
    ProcessFigure handles;         // kernel handles
    ProcessFigure windows;         // top-level windows (EnumWindows)
    ProcessFigure messageWindows;  // message-only windows
    ProcessFigure gdiObjects;      // GDI objects, stock objects included
    ProcessFigure threads;
    std::vector<DWORD> threadIds;
    std::vector<std::string> threadNames;  // ThreadDescription of each, when taken
    // Anonymous memory in the stacks of the threads Wine started on its own
    // (named "wine_..."): under Wine only.
    ProcessFigure wineStacksKb;
};

// The threads of `later` that `earlier` did not have, by their place in `later`.
std::vector<size_t> ThreadsStartedBetween(const ProcessFigures& earlier, const ProcessFigures& later);
// A thread's description, as the platform keeps it ("wine_threadpool_worker"
// for the workers of Wine's thread pool); empty when it has none.
std::string ThreadDescription(DWORD threadId);

class CProcessProbe {
public:
    // program: the path the process was started from (Windows form); under
    // Wine it finds the process's Unix side by it.
    CProcessProbe(HANDLE process, DWORD processId, const std::wstring& program);

    ProcessFigures Take();

    bool UnderWine() const { return m_underWine; }
    // Where the figures of the last Take came from, in words, for the bench's notes.
    std::string Sources() const;

    // GDI objects counted in a process's GDI handle table, or unknown.
    // Public for the check on this process's own objects.
    ProcessFigure CountGdiTable(HANDLE process) const;
    // True when the table's layout holds for this process's own objects: an
    // object's entry is used while it lives and free once it is deleted.
    bool GdiTableLayoutHolds() const;

private:
    ProcessFigure MemoryKb() const;
    ProcessFigure WineStacksKb(const ProcessFigures& figures) const;
    ProcessFigure Handles() const;
    ProcessFigure GdiObjects() const;

    HANDLE m_process;
    DWORD m_processId;
    bool m_underWine;
    int m_unixPid = 0;             // 0: not found
    bool m_gdiTableChecked = false;
    // What the last Take counted with.
    mutable const char* m_handleSource = "not counted";
    mutable const char* m_gdiSource = "not counted";
};

// The Unix process id of the Wine process started from this Windows path,
// found by its command line in /proc; 0 when none is found.
int FindUnixPid(const std::wstring& programWindowsPath);

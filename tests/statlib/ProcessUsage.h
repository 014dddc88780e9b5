// What the test process holds: open handles and busy heap bytes, for the
// tests that show a loop of calls keeps nothing.
#pragma once

#include <windows.h>

struct CProcessUsage {
    int handles = 0;
    SIZE_T heapBytes = 0;  // busy blocks of every heap of the process
};

// GetProcessHandleCount is not implemented everywhere (Wine answers 0), so
// count the handle values that name an open handle.
inline int CountOpenHandles()
{
    int count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

inline CProcessUsage MeasureProcess()
{
    CProcessUsage usage;
    usage.handles = CountOpenHandles();
    HANDLE heaps[256];
    const DWORD count = ::GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < count && i < 256; ++i) {
        if (!::HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                usage.heapBytes += entry.cbData;
        ::HeapUnlock(heaps[i]);
    }
    return usage;
}

inline long Growth(SIZE_T before, SIZE_T after) { return static_cast<long>(after) - static_cast<long>(before); }

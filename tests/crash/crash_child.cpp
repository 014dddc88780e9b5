// Crashes in the way its argument names, with the crash filter installed.
// Run by test_crash from a folder of its own; the report and the dump land
// beside this program.
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "crash/CrashFilter.h"
#include "tests/crash/CrashWatch.h"

extern "C" __declspec(dllimport) int CallBack(int (*function)(int), int value);

namespace {

volatile int g_sink = 0;

// Known registers, then a write of 0x600DF00D to address 0.
__attribute__((noipa)) int WriteNull(int)
{
    asm volatile(
        "movl $0xAAAA0001, %%eax\n\t"
        "movl $0xBBBB0002, %%ebx\n\t"
        "movl $0xCCCC0003, %%ecx\n\t"
        "movl $0xDDDD0004, %%edx\n\t"
        "movl $0x5151E005, %%esi\n\t"
        "movl $0xD1D1D006, %%edi\n\t"
        "movl $0x600DF00D, 0\n\t" ::: "eax", "ebx", "ecx", "edx", "esi", "edi", "memory");
    return g_sink;
}

__attribute__((noipa)) int Recurse(int depth, int a, int b, int c, int d)
{
    int result = depth == 0 ? WriteNull(a) : Recurse(depth - 1, a, b, c, d);
    g_sink = g_sink + result;
    return result + depth;
}

// The frame pointer is spoilt, then the write faults.
__attribute__((noinline)) void FaultWithFramePointer(DWORD framePointer)
{
    asm volatile("movl %0, %%ebp\n\tmovl $1, 0\n\t" : : "c"(framePointer) : "memory");
}

// A readable frame whose return address is no code.
DWORD g_frameWithoutCode[8] = {0, 4, 0, 0, 0, 0, 0, 0};

int CrashingCallback(int value) { return WriteNull(value) + value; }

LRESULT CALLBACK FaultingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == crash_testing::kFaultTriggerMessage) {
        int* volatile address = reinterpret_cast<int*>(8);
        *address = 1;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A window whose trigger message faults; the watcher posts it once the box is
// up, and the box's own loop dispatches it.
void MakeFaultTrigger()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &FaultingWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = crash_testing::kFaultTriggerClass;
    ::RegisterClassW(&windowClass);
    ::CreateWindowW(crash_testing::kFaultTriggerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                    windowClass.hInstance, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    InstallCrashFilter();
    const char* mode = argv[1];
    if (!strcmp(mode, "write-null")) {
        g_sink = Recurse(2, 0xA11CE, 0xB0B, 0xC0C, 0xD0D);
    } else if (!strcmp(mode, "deep")) {
        g_sink = Recurse(30, 0xA11CE, 0xB0B, 0xC0C, 0xD0D);
    } else if (!strcmp(mode, "unreadable-frame")) {
        FaultWithFramePointer(0x10);
    } else if (!strcmp(mode, "frame-without-code")) {
        FaultWithFramePointer(reinterpret_cast<DWORD>(g_frameWithoutCode));
    } else if (!strcmp(mode, "jump")) {
        auto volatile target = reinterpret_cast<void (*)()>(0x10);
        target();
    } else if (!strcmp(mode, "through-library")) {
        g_sink = CallBack(&CrashingCallback, 7);
    } else if (!strcmp(mode, "fault-in-message-box")) {
        MakeFaultTrigger();
        g_sink = WriteNull(0);
    } else if (!strcmp(mode, "uncaught-exception")) {
        throw std::runtime_error("nobody catches this");
    } else {
        return 3;
    }
    return 1;
}

// A library between two frames of the crashing program, so that the call
// stack leaves the program's module and comes back to it.
#include <windows.h>

extern "C" __declspec(dllexport) int CallBack(int (*function)(int), int value)
{
    int result = function(value);
    // Not a tail call: this frame stays on the chain.
    return result + 1;
}

// Functions bound at run time: the one way the program reaches a function
// that a system may lack or that lives in a library it does not import.
//
// The pointer's type comes from the function's own declaration, so a
// mistyped signature cannot compile:
//
//     static const auto isNetworkAlive = SYSTEM_FUNCTION(L"sensapi.dll", IsNetworkAlive);
//     if (isNetworkAlive) ...
//
// A system library is loaded from the system folder only (LoadSystemLibrary)
// and stays loaded for the rest of the process, since the bound pointer is
// kept. Null when the library or the function is missing.
#pragma once

#include <windows.h>

#include "framework/Handles.h"

template <class FunctionPointer>
FunctionPointer GetModuleFunction(HMODULE module, const char* name) noexcept
{
    return module ? reinterpret_cast<FunctionPointer>(::GetProcAddress(module, name)) : nullptr;
}

template <class FunctionPointer>
FunctionPointer BindSystemFunction(const wchar_t* library, const char* name) noexcept
{
    return GetModuleFunction<FunctionPointer>(LoadSystemLibrary(library), name);
}

// From a system library, by the function's declared name.
#define SYSTEM_FUNCTION(library, name) BindSystemFunction<decltype(&::name)>(library, #name)
// From a library that the caller has loaded and keeps.
#define MODULE_FUNCTION(module, name) GetModuleFunction<decltype(&::name)>(module, #name)

// The framework's own exceptions. The program does not catch them: they end
// in the process's crash filter, as an uncaught exception would.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Memory ran out while the framework was making an object or a text.
class CMemoryException {
};

// An automation call through IDispatch::Invoke failed.
class COleDispatchException {
public:
    explicit COleDispatchException(HRESULT error, const CString& description = CString())
        : m_scError(error), m_strDescription(description)
    {
    }
    HRESULT m_scError;          // the failed call's result
    CString m_strDescription;   // the control's own text when it gave one
};

[[noreturn]] inline void AfxThrowMemoryException() { throw CMemoryException(); }
[[noreturn]] inline void AfxThrowOleDispatchException(HRESULT error, const CString& description = CString())
{
    throw COleDispatchException(error, description);
}

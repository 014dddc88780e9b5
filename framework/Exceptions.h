// The framework's own exceptions. The program does not catch them. These are
// C++ exceptions, not structured ones: an uncaught one goes to std::terminate
// at the throw (the stack still intact), and reaches the process's
// unhandled-exception filter only if a terminate handler raises it there.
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

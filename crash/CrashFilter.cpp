#include "crash/CrashFilter.h"

#include <cstdlib>
#include <exception>

#include "core/PlatformUtil.h"
#include "crash/CrashReporter.h"

namespace {

const wchar_t kCrashMessage[] = L"예기치 못한 에러가 발생했습니다. 프로그램을 종료합니다.";

// The thread inside CrashFilter, 0 when none.
volatile LONG g_filterThread = 0;

// CrashTranslator's place on the thread's exception-handler chain (FS:[0]).
//
// This toolchain has no structured-exception translator hook, so the filter
// links a frame handler of its own into the chain while it works. A frame
// handler is asked only about exceptions on this thread that no handler
// deeper down took: the faults that IsBadReadPtr and IsBadCodePtr catch
// themselves while the report probes memory never reach it. A vectored
// handler would see those first-chance faults, and every other thread's,
// and would report each of them.
//
// The record is linked by hand rather than with __try1/__except1: those push
// it below the stack pointer that the compiler keeps track of, and the next
// call's arguments overwrite it. The system requires the record on this
// thread's stack, which it is as a member of a local object.
class CTranslatorFrame {
public:
    CTranslatorFrame()
    {
        asm volatile("movl %%fs:0, %0" : "=r"(m_record.next));
        m_record.handler = reinterpret_cast<void*>(&CTranslatorFrame::Handler);
        asm volatile("movl %0, %%fs:0" : : "r"(&m_record) : "memory");
    }
    ~CTranslatorFrame() { asm volatile("movl %0, %%fs:0" : : "r"(m_record.next) : "memory"); }
    CTranslatorFrame(const CTranslatorFrame&) = delete;
    CTranslatorFrame& operator=(const CTranslatorFrame&) = delete;

private:
    // The layout the system walks, followed by our own state.
    struct Record {
        void* next;
        void* handler;
        volatile bool busy;
    };

    static EXCEPTION_DISPOSITION __cdecl Handler(EXCEPTION_RECORD* exception, void* establisher, CONTEXT* context,
                                                 void*)
    {
        if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
            return ExceptionContinueSearch;
        Record* record = static_cast<Record*>(establisher);
        if (!record->busy) {
            record->busy = true;
            EXCEPTION_POINTERS pointers = {exception, context};
            CrashTranslator(exception->ExceptionCode, &pointers);
            record->busy = false;
        }
        return ExceptionContinueSearch;
    }

    Record m_record = {};
};

// An uncaught C++ exception ends here, at the throw, with the stack intact:
// turn it into a structured exception so that the filter reports it.
[[noreturn]] void RaiseUncaughtLanguageException()
{
    ::RaiseException(kUncaughtLanguageException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter()
{
    std::set_terminate(&RaiseUncaughtLanguageException);
    return ::SetUnhandledExceptionFilter(&CrashFilter);
}

void RestoreCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous) { ::SetUnhandledExceptionFilter(previous); }

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers)
{
    const LONG thread = static_cast<LONG>(::GetCurrentThreadId());
    // A further exception that got past the translator (or came after it)
    // brings the filter back on this thread: the process ends now, without a
    // second message box.
    if (g_filterThread == thread)
        return EXCEPTION_EXECUTE_HANDLER;
    const bool owner = ::InterlockedCompareExchange(&g_filterThread, thread, 0) == 0;
    {
        CTranslatorFrame translator;
        CrashReporter reporter;
        reporter.WriteCrashReport(pointers, true);
        ShowInfoMessage(kCrashMessage);
    }
    if (owner)
        ::InterlockedExchange(&g_filterThread, 0);
    return EXCEPTION_EXECUTE_HANDLER;
}

void CrashTranslator(unsigned int, EXCEPTION_POINTERS* pointers)
{
    CrashReporter reporter;
    reporter.WriteCrashReport(pointers, true);
}

/*
 * Builds a crash report from the exception pointers and writes two files beside the program: a
 * UTF-16 text report and a minidump. WriteCrashReport builds the text into fresh pages with
 * CReportText, derives the dump path from the program path and the UTC time, writes the text
 * report under the same name with ".txt", then writes the dump. The text holds the Windows
 * version, the process path, the faulting module or address, the exception code, sixteen code
 * bytes, the registers and a frame-pointer call stack. Memory is probed with IsBadReadPtr or
 * IsBadCodePtr before each read, so a broken stack or jump target gives a shorter report, not a
 * new fault.
 */
#include "crash/CrashReporter.h"

#include "framework/SystemFunction.h"

#include <cwchar>

namespace {

// Share mode 0 and CREATE_ALWAYS: an earlier file of the same name is truncated, and no other
// handle may open the file while it is being written.
HANDLE CreateFreshFile(const wchar_t* path)
{
    return ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

CCrashTime FromSystemTime(const SYSTEMTIME& time)
{
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

bool IsReadable(const void* address, UINT_PTR bytes) { return !::IsBadReadPtr(address, bytes); }

// The first exception parameter of an access violation says what was tried:
// zero a read, anything else (a write, or an execute fault) is reported as a
// write, the two words the report's readers know.
const wchar_t* AccessKind(ULONG_PTR kind) { return kind == 0 ? L"Read" : L"Write"; }

void AppendVersionLine(CReportText& text)
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // The call is first tried with the extended structure size; if that fails it is retried with
    // the basic size, leaving the service pack and product fields at zero.
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        version = {};
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    }
    DWORD build = version.dwBuildNumber;
    // Outside the NT platform only the low 16 bits of the build number are kept.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        build &= 0xFFFF;
    text.Append(L"\r\nWindows:  ");
    text.AppendDecimal(version.dwMajorVersion, 1);
    text.Append(L".");
    text.AppendDecimal(version.dwMinorVersion, 1);
    text.Append(L".");
    text.AppendDecimal(build, 1);
    text.Append(L", SP ");
    text.AppendDecimal(version.wServicePackMajor, 1);
    text.Append(L".");
    text.AppendDecimal(version.wServicePackMinor, 1);
    text.Append(L", Product Type ");
    text.AppendDecimal(version.wProductType, 1);
}

// The module file's last-write date in local time; nothing when it can't be read.
void AppendModuleDate(const wchar_t* modulePath, CReportText& text)
{
    // Each later step runs only if the one before it succeeded, so a file that cannot be opened or
    // a time that cannot be converted adds no line at all.
    CFileHandle file(::CreateFileW(modulePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME written = {}, local = {};
    SYSTEMTIME time = {};
    if (!file.IsNull() && ::GetFileTime(file, nullptr, nullptr, &written) &&
        ::FileTimeToLocalFileTime(&written, &local) && ::FileTimeToSystemTime(&local, &time))
        AppendDateModified(text, FromSystemTime(time));
}

void AppendRegister(CReportText& text, const wchar_t* label, DWORD value)
{
    text.Append(label);
    text.AppendHex(value, 8);
}

}  // namespace

// The debug-help library and the module snapshot functions are looked up here, not at link time;
// each pointer is tested for null before use, so a missing one only drops the dump or the module
// names.
CrashReporter::CrashReporter()
{
    // Loaded by name, unlike every other system library of the program: an
    // installer may put a newer copy of the debug-help library beside the
    // program, and the dump should come from that one.
    m_hDebugHelp.Attach(::LoadLibraryW(L"DBGHELP.DLL"));
    m_pfnMiniDumpWriteDump = MODULE_FUNCTION(m_hDebugHelp, MiniDumpWriteDump);
    // Always loaded, and a crash is no time to load a library.
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    m_pfnCreateToolhelp32Snapshot = MODULE_FUNCTION(kernel, CreateToolhelp32Snapshot);
    m_pfnModule32FirstW = MODULE_FUNCTION(kernel, Module32FirstW);
    m_pfnModule32NextW = MODULE_FUNCTION(kernel, Module32NextW);
}

// Frees the debug-help library.
CrashReporter::~CrashReporter() = default;

void CrashReporter::WriteCrashReport(EXCEPTION_POINTERS* pointers, bool write)
{
    // The text is built even when write is false.
    wchar_t* text = BuildReportText(pointers);
    if (write) {
        if (text) {
            // The text report's name is derived from the dump path, so the path must be made
            // first; when the text could not be built the path stays empty and WriteDump below
            // returns at once.
            MakeDumpPath();
            WriteTextReport(text);
        }
        WriteDump(pointers);
    }
    FreeReportText(text);
}

void CrashReporter::WriteTextReport(const wchar_t* text)
{
    wchar_t path[MAX_PATH] = {};
    // An empty or non-".dmp" dump path makes the formatter fail, and then no text file is written.
    if (!FormatTextReportPath(m_szDumpPath, path, MAX_PATH))
        return;
    CFileHandle file(CreateFreshFile(path));
    if (file.IsNull())
        return;
    // UTF-16LE without a byte-order mark, the terminator included.
    DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    DWORD written = 0;
    ::WriteFile(file, text, bytes, &written, nullptr);
}

void CrashReporter::WriteDump(EXCEPTION_POINTERS* pointers)
{
    if (!m_pfnMiniDumpWriteDump || !m_szDumpPath[0])
        return;
    CFileHandle file(CreateFreshFile(m_szDumpPath));
    if (file.IsNull())
        return;
    // ClientPointers is FALSE because the exception pointers belong to this process, not to
    // another one.
    MINIDUMP_EXCEPTION_INFORMATION exception = {::GetCurrentThreadId(), pointers, FALSE};
    m_pfnMiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal,
                           pointers ? &exception : nullptr, nullptr, nullptr);
}

wchar_t* CrashReporter::BuildReportText(EXCEPTION_POINTERS* pointers)
{
    // Fresh pages rather than the heap: a crash may come from a broken heap.
    // They arrive zero-filled.
    auto* buffer = static_cast<wchar_t*>(
        ::VirtualAlloc(nullptr, kReportChars * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!buffer)
        return nullptr;
    CReportText text(buffer, kReportChars);

    AppendVersionLine(text);
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    text.Append(L"\r\nProcess:  ");
    text.Append(program);

    // With no exception record or context only the version, process and an empty "Call Stack:"
    // heading are written.
    if (pointers && pointers->ExceptionRecord && pointers->ContextRecord)
        AppendExceptionDetails(pointers, text);

    text.Append(L"\r\nCall Stack:");
    if (pointers && pointers->ExceptionRecord && pointers->ContextRecord)
        WalkCallStack(pointers, text);
    return buffer;
}

void CrashReporter::FreeReportText(wchar_t* text)
{
    if (text)
        ::VirtualFree(text, 0, MEM_RELEASE);
}

void CrashReporter::AppendExceptionDetails(EXCEPTION_POINTERS* pointers, CReportText& text)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    const CONTEXT& context = *pointers->ContextRecord;
    // Addresses are handled as 32-bit values throughout, matching the x86 registers read below.
    const DWORD address = reinterpret_cast<DWORD>(record.ExceptionAddress);

    wchar_t modulePath[MAX_PATH] = {};
    DWORD base = 0;
    // The module path replaces the raw address; when no loaded module contains the address the
    // address itself is printed instead.
    if (FindModuleOfAddress(address, modulePath, &base)) {
        text.Append(L"\r\nModule:  ");
        text.Append(modulePath);
        AppendModuleDate(modulePath, text);
    } else {
        text.Append(L"\r\nException Addr:  ");
        text.AppendHex(address, 8);
    }

    text.Append(L"\r\nException Code:  ");
    text.AppendHex(record.ExceptionCode, 8);
    // Two parameters are needed: the kind of access and the address that was touched.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        text.Append(L"\r\n");
        text.Append(AccessKind(record.ExceptionInformation[0]));
        text.Append(L" Address:  ");
        text.AppendHex(static_cast<DWORD>(record.ExceptionInformation[1]), 8);
    }

    // A jump to a bad address faults on the very bytes shown here: each one
    // is read only once it is known to be readable.
    text.Append(L"\r\nInstruction: ");
    const BYTE* code = static_cast<const BYTE*>(record.ExceptionAddress);
    for (int i = 0; i < 16; ++i) {
        if (IsReadable(code + i, 1)) {
            text.Append(L" ");
            text.AppendHex(code[i], 2);
        } else {
            text.Append(L" ??");
        }
    }

    // Ten registers, four to a line with the instruction pointer and flags on a third.
    text.Append(L"\r\nRegisters:");
    AppendRegister(text, L"\r\nEAX: ", context.Eax);
    AppendRegister(text, L"  EBX: ", context.Ebx);
    AppendRegister(text, L"  ECX: ", context.Ecx);
    AppendRegister(text, L"  EDX: ", context.Edx);
    AppendRegister(text, L"\r\nESI: ", context.Esi);
    AppendRegister(text, L"  EDI: ", context.Edi);
    AppendRegister(text, L"  ESP: ", context.Esp);
    AppendRegister(text, L"  EBP: ", context.Ebp);
    AppendRegister(text, L"\r\nEIP: ", context.Eip);
    AppendRegister(text, L"  EFlags: ", context.EFlags);
}

void CrashReporter::MakeDumpPath()
{
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    SYSTEMTIME now = {};
    ::GetSystemTime(&now);
    // UTC time, so the name does not depend on the time zone; on overflow FormatDumpPath leaves
    // the path empty, which turns off both files.
    FormatDumpPath(program, FromSystemTime(now), m_szDumpPath, MAX_PATH);
}

bool CrashReporter::FindModuleOfAddress(DWORD address, wchar_t* path, DWORD* base)
{
    path[0] = 0;
    // TH32CS_SNAPMODULE with process id 0 lists the modules of the calling process.
    if (!m_pfnCreateToolhelp32Snapshot || !m_pfnModule32FirstW || !m_pfnModule32NextW)
        return false;
    CFileHandle snapshot(m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0));
    if (snapshot.IsNull())
        return false;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof(module);
    for (BOOL more = m_pfnModule32FirstW(snapshot, &module); more; more = m_pfnModule32NextW(snapshot, &module)) {
        DWORD moduleBase = reinterpret_cast<DWORD>(module.modBaseAddr);
        // One unsigned comparison covers both ends: with base 0x00400000 and size 0x1000, address
        // 0x00400800 gives 0x800, inside, while 0x003FF000 wraps to 0xFFFFF000, outside.
        if (address - moduleBase < module.modBaseSize) {
            wcsncpy(path, module.szExePath, MAX_PATH - 1);
            path[MAX_PATH - 1] = 0;
            *base = moduleBase;
            break;
        }
    }
    // Success is judged by the copied path, so a matching module with an empty path counts as not
    // found.
    return path[0] != 0;
}

size_t CrashReporter::WalkCallStack(EXCEPTION_POINTERS* pointers, CReportText& output)
{
    const size_t start = output.Length();
    // A frame is the saved frame pointer and the return address, followed by
    // the arguments the caller passed. The walk begins with a frame made up
    // of the faulting context.
    const DWORD* frame = nullptr;
    // Frame 0 is the faulting instruction itself, with EBP taken from the context; every later
    // frame is read from memory at the saved frame pointer.
    DWORD savedFramePointer = pointers->ContextRecord->Ebp;
    DWORD returnAddress = reinterpret_cast<DWORD>(pointers->ExceptionRecord->ExceptionAddress);
    DWORD rememberedBase = 0;

    for (int index = 0; index < kMaxFrames; ++index) {
        if (index > 0) {
            frame = reinterpret_cast<const DWORD*>(savedFramePointer);
            // Reading [ebp] and [ebp+4]: for a frame pointer of 0x0012FF00 that is the next frame
            // pointer at 0x0012FF00 and the return address at 0x0012FF04.
            if (!IsReadable(frame, 2 * sizeof(DWORD)))
                break;
            savedFramePointer = frame[0];
            returnAddress = frame[1];
        }
        if (::IsBadCodePtr(reinterpret_cast<FARPROC>(returnAddress)))
            break;

        wchar_t modulePath[MAX_PATH] = {};
        DWORD base = 0;
        // An address in no module is printed raw; the walk still goes on, since the saved frame
        // pointer has already been read.
        if (!FindModuleOfAddress(returnAddress, modulePath, &base)) {
            output.Append(L"\r\n");
            output.AppendHex(returnAddress, 8);
            continue;
        }
        // The module line is printed only when the module changes, so consecutive frames in one
        // module list just their offsets under it.
        if (base != rememberedBase) {
            output.Append(L"\r\n");
            output.AppendHex(base, 8);
            output.Append(L"  ");
            output.Append(modulePath);
            rememberedBase = base;
        }
        output.Append(L"\r\n  +");
        output.AppendHex(returnAddress - base, 8);
        if (index == 0) {
            output.Append(L"  Exception Offset");
        } else if (IsReadable(frame, 7 * sizeof(DWORD))) {
            output.Append(L"  (");
            for (int argument = 2; argument < 7; ++argument) {
                if (argument > 2)
                    output.Append(L", ");
                output.AppendHex(frame[argument], 1);
            }
            output.Append(L")");
        }
    }
    // The count stops growing once the buffer is full, so it can be less than what the walk tried
    // to write.
    return output.Length() - start;
}

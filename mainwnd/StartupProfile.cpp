#include "mainwnd/StartupProfile.h"

namespace {

LONGLONG CounterFrequency() noexcept
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value;
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart > 0 ? value.QuadPart : 1;
    }();
    return frequency;
}

// How long the process ran before now: the loader, the libraries it imports
// and the runtime. The system clock's grain is coarse on some systems (up
// to 16 ms); it is only a part of the profile.
double MsSinceProcessCreation() noexcept
{
    FILETIME created, exited, kernel, user, now;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    ::GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const ULONGLONG from = ticks(created), to = ticks(now);
    return to > from ? static_cast<double>(to - from) / 10000.0 : 0;
}

}  // namespace

CStartupProfile::CStartupProfile() noexcept : m_start(Now()), m_processMs(MsSinceProcessCreation()) {}

LONGLONG CStartupProfile::Now() noexcept
{
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

double CStartupProfile::MsSince(LONGLONG start) noexcept
{
    return static_cast<double>(Now() - start) * 1000.0 / static_cast<double>(CounterFrequency());
}

CString CStartupProfile::Text() const { return FormatStartupProfile(m_processMs, MsSince(m_start), m_partMs); }

CString CStartupProfile::FormatStartupProfile(double processMs, double totalMs, const double (&partMs)[PartCount])
{
    double rest = totalMs;
    for (double part : partMs)
        rest -= part;
    // Parts are measured one after the other within the total; rounding may
    // still leave a hair below zero.
    if (rest < 0)
        rest = 0;
    CString text;
    text.Format(L"OrvynMain start-up: process %.1f ms before the window object, then %.1f ms to the end of "
                L"OnInitDialog: browser %.1f, skins %.1f, tray icon %.1f, report start %.1f, rest %.1f (ms)",
                processMs, totalMs, partMs[Browser], partMs[Skins], partMs[TrayIcon], partMs[ReportStart], rest);
    return text;
}

void CStartupProfile::Tell() const
{
    // The narrow form: Wine shows only that one without a debugger, and the
    // line is plain ASCII.
    const CString line = Text() + L"\n";
    char narrow[256];
    if (::WideCharToMultiByte(CP_ACP, 0, line, -1, narrow, sizeof narrow, nullptr, nullptr) > 0)
        ::OutputDebugStringA(narrow);
}

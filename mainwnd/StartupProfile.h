// Where the main window's start-up time goes. The window measures its parts
// on the way, from the moment the window object is made, and once its
// OnInitDialog has run it tells one line to a debugger (OutputDebugString:
// DebugView on Windows, WINEDEBUG=+debugstr under Wine), where
// bench/run-all.sh reads it. Nothing is written anywhere else.
#pragma once

#include <windows.h>

#include "framework/CString.h"

class CStartupProfile {
public:
    enum Part {
        Browser,      // the dialog's controls, the browser control first of all, its move and first navigation
        Skins,        // every skin picture of the window's own controls
        TrayIcon,     // adding the tray icon: its start, and the wait for it at the end
        ReportStart,  // handing the "Start" report to its thread
        PartCount
    };

    CStartupProfile() noexcept;

    // Runs one step and adds its time to a part.
    template <typename Step>
    void Run(Part part, Step&& step)
    {
        const LONGLONG start = Now();
        step();
        m_partMs[part] += MsSince(start);
    }
    // Adds the time since the window object was made (the dialog's creation).
    void AddSinceStart(Part part) { m_partMs[part] += MsSince(m_start); }

    double PartMs(Part part) const noexcept { return m_partMs[part]; }

    // The line told to a debugger: the process's time before the window
    // object, the time since, and that time's parts; the rest is what no
    // part took.
    CString Text() const;
    void Tell() const;

    static CString FormatStartupProfile(double processMs, double totalMs, const double (&partMs)[PartCount]);

private:
    static LONGLONG Now() noexcept;
    static double MsSince(LONGLONG start) noexcept;

    LONGLONG m_start;
    double m_processMs;  // the process's age when the window object was made
    double m_partMs[PartCount] = {};
};

// The task that starts the program at logon, through the Task Scheduler.
//
// The program asks for administrator rights in its manifest, and with UAC on
// Windows skips (or blocks, with a notice) such a program in a Run value at
// logon. A scheduled task with the highest run level is the one way an elevated
// program starts with Windows without a prompt.
//
// Each call works on the calling thread: it initialises COM there only when the
// thread has none yet, and undoes only what it did. Every failure is quiet and
// shows in the result.
#pragma once

#include "framework/CString.h"

extern const wchar_t kStartupTaskName[];  // "Tindervale", in the scheduler's root folder

// Registers (or replaces) the task: started at the logon of any user, in that
// user's session, with the highest run level, running the program at `path`.
bool RegisterStartupTask(const CString& path);
// True when the task is gone afterwards; a task that was never there is no error.
bool RemoveStartupTask();
bool StartupTaskExists();

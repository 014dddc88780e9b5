// Fixtures for driving the real settings dialog under Wine: a script of steps
// run by a timer inside its modal loop, an owner window that counts
// WM_SETTINGS_CHANGED, and a watcher that dismisses the program's message
// boxes and keeps their texts.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/Dialog.h"

namespace settings_test {

// Runs one step per timer tick while a modal loop runs. After the last step
// it keeps posting WM_CLOSE, so a dialog that a step failed to end still ends.
class CModalSteps {
public:
    CModalSteps(CDialog& dialog, std::vector<std::function<void()>> steps);
    ~CModalSteps();
    CModalSteps(const CModalSteps&) = delete;
    CModalSteps& operator=(const CModalSteps&) = delete;

    size_t StepsRun() const { return m_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static CModalSteps* s_pCurrent;
    CDialog& m_dialog;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    UINT_PTR m_timer = 0;
};

// A top-level window standing in for the main window.
class COwnerWindow : public CWnd {
public:
    explicit COwnerWindow(const RECT& rect);
    ~COwnerWindow() override;

    int SettingsChangedCount() const { return m_settingsChanged; }
    // Called on each WM_SETTINGS_CHANGED, while the sender waits.
    std::function<void()> onSettingsChanged;

protected:
    LRESULT OnSettingsChanged(WPARAM, LPARAM);
    int m_settingsChanged = 0;
    DECLARE_MESSAGE_MAP()
};

// Closes every message box captioned with the program's name from a thread of
// its own (the box blocks the test's thread), recording the text it showed.
class CMessageBoxWatcher {
public:
    CMessageBoxWatcher();
    ~CMessageBoxWatcher();
    CMessageBoxWatcher(const CMessageBoxWatcher&) = delete;
    CMessageBoxWatcher& operator=(const CMessageBoxWatcher&) = delete;

    // The texts of the boxes closed since the last call.
    std::vector<std::wstring> Take();

private:
    void Watch();
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
    std::thread m_thread;
};

}  // namespace settings_test

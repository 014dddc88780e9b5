#include "tests/settings/SettingsTestSupport.h"

#include "core/ProgramMessages.h"
#include "core/Settings.h"

#include <utility>

namespace settings_test {

CModalSteps* CModalSteps::s_pCurrent = nullptr;

CModalSteps::CModalSteps(CDialog& dialog, std::vector<std::function<void()>> steps)
    : m_dialog(dialog), m_steps(std::move(steps))
{
    s_pCurrent = this;
    m_timer = ::SetTimer(nullptr, 0, 30, &Tick);
}

CModalSteps::~CModalSteps()
{
    ::KillTimer(nullptr, m_timer);
    s_pCurrent = nullptr;
}

void CALLBACK CModalSteps::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    // A step that waits in a message box's loop sees the timer again: skip it.
    static bool s_bInStep = false;
    CModalSteps* self = s_pCurrent;
    if (!self || s_bInStep || !self->m_dialog.m_hWnd || !self->m_dialog.IsModalLoopRunning())
        return;
    if (self->m_next < self->m_steps.size()) {
        s_bInStep = true;
        self->m_steps[self->m_next++]();  // a step may end the dialog
        s_bInStep = false;
    } else {
        self->m_dialog.PostMessage(WM_CLOSE);
    }
}

BEGIN_MESSAGE_MAP(COwnerWindow, CWnd)
    ON_MESSAGE(WM_SETTINGS_CHANGED, OnSettingsChanged)
END_MESSAGE_MAP()

COwnerWindow::COwnerWindow(const RECT& rect)
{
    CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
}

COwnerWindow::~COwnerWindow()
{
    if (m_hWnd)
        DestroyWindow();
}

LRESULT COwnerWindow::OnSettingsChanged(WPARAM, LPARAM)
{
    ++m_settingsChanged;
    if (onSettingsChanged)
        onSettingsChanged();
    return 0;
}

CMessageBoxWatcher::CMessageBoxWatcher() : m_thread([this] { Watch(); }) {}

CMessageBoxWatcher::~CMessageBoxWatcher()
{
    m_bStop = true;
    m_thread.join();
}

std::vector<std::wstring> CMessageBoxWatcher::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_texts, {});
}

void CMessageBoxWatcher::Watch()
{
    HWND seen = nullptr;
    int looks = 0;
    while (!m_bStop) {
        HWND box = ::FindWindowW(L"#32770", kProgramCaption);
        looks = box == seen ? looks + 1 : 0;
        seen = box;
        if (box && ::IsWindowVisible(box)) {
            // The text is the box's static that is not the icon.
            std::wstring text;
            for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                wchar_t className[16] = {};
                ::GetClassNameW(child, className, 16);
                wchar_t buffer[512] = {};
                if (lstrcmpiW(className, L"Static") == 0 && ::GetWindowTextW(child, buffer, 512) > 0)
                    text += buffer;
            }
            // A box just made may not show its text yet; give it a while.
            if (text.empty() && looks < 50) {
                ::Sleep(10);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_texts.push_back(text);
            }
            ::SendMessageW(box, WM_COMMAND, IDOK, 0);
            // Wait for it to go before looking again, so one box counts once.
            for (int i = 0; i < 200 && ::IsWindow(box); ++i)
                ::Sleep(10);
        }
        ::Sleep(10);
    }
}

}  // namespace settings_test


// CTrayIcon: the main window's icon in the tray, the clicks on it, and the
// two menus (the tray's and the main window's). The icon says whether the
// user is online; the window decides that and acts on what the clicks mean.
#pragma once

#include <windows.h>

#include "framework/Handles.h"

class CTrayIcon {
public:
    static constexpr UINT kIconId = 142;
    // The single click waits on this timer of the window's for a double click
    // that does not come.
    static constexpr UINT kClickTimer = 1035;
    // Explorer's "TaskbarCreated": it started again with an empty tray.
    static const UINT s_nTaskbarCreatedMessage;

    // What a click on the icon asks of the window.
    enum class Request { None, OpenWindow, ShowMenu };

    explicit CTrayIcon(HWND window = nullptr) noexcept : m_hWnd(window) {}
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;
    ~CTrayIcon() { EndRefresh(); }
    void SetWindow(HWND window) noexcept { m_hWnd = window; }

    // Adds the icon afresh, online or offline, with the program caption as tip.
    void Refresh(bool online);
    // The same on a thread of its own: the shell's tray can take tens of
    // milliseconds to answer, which a starting window spends on other work.
    // Every other call that touches the icon waits for it first.
    void BeginRefresh(bool online);
    // Waits for a refresh begun in the background.
    void EndRefresh();
    void Remove();
    bool IsAdded() const noexcept { return m_bAdded; }

    // The window's WM_TRAYNOTIFY and its click timer.
    Request OnNotify(LPARAM mouseMessage);
    Request OnClickTimer();

    // The tray menu, its items greyed by the login state and "always on top"
    // checked as stored; and the main window's menu.
    void ShowTrayMenu(bool loggedIn, bool topMost);
    void ShowMainMenu();

private:
    void AddAfresh(bool online);
    static DWORD WINAPI RefreshThread(void* tray);

    HWND m_hWnd;
    CHandle m_refreshThread;
    bool m_bRefreshOnline = false;     // what the background refresh shows
    bool m_bAdded = false;
    bool m_bClickPending = false;
};

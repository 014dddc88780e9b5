// The window layer: message maps, reflection, subclassing and the modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/OleHost.h"
#include "framework/WinApp.h"
#include "res/resource.h"
#include "tests/support/TestSupport.h"

using testing_support::PumpMessages;

namespace {

// Records each owner-drawn control ID and counts PreSubclassWindow calls, so a test can see that
// subclassing ran the hook once and that WM_DRAWITEM, which goes to the parent dialog, reached
// this object.
class CLoggingButton : public CButton {
public:
    // The CtlID of every DRAWITEMSTRUCT received, in arrival order.
    std::vector<UINT> drawn;
    int subclassed = 0;

protected:
    void PreSubclassWindow() override { ++subclassed; }
    void DrawItem(DRAWITEMSTRUCT* item) override { drawn.push_back(item->CtlID); }
};

// Built from IDD_POPUP_DIALOG; counts OnInitDialog calls, logs keys that pass PreTranslateMessage,
// counts command 4242 and answers WM_APP + 7 with its wParam plus one.
class CTestPopup : public CDialog {
public:
    CTestPopup() : CDialog(IDD_POPUP_DIALOG) {}
    std::vector<UINT> keys;
    int initCalls = 0;
    int commands = 0;

protected:
    // Counts first and then delegates, so the base dialog still does its own start-up and its
    // return value is kept.
    BOOL OnInitDialog() override
    {
        ++initCalls;
        return CDialog::OnInitDialog();
    }
    // Only records the key: it always delegates, so logging never swallows a message the base step
    // would act on.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            keys.push_back(static_cast<UINT>(msg->wParam));
        return CDialog::PreTranslateMessage(msg);
    }
    void OnTestCommand() { ++commands; }
    // Sending 41 gives 42, which the message-map test checks to prove the handler's return value
    // becomes SendMessage's result.
    LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam + 1); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPopup, CDialog)
    ON_COMMAND(4242, OnTestCommand)
    ON_MESSAGE(WM_APP + 7, OnPing)
END_MESSAGE_MAP()

}  // namespace

// Create must run OnInitDialog exactly once and tie the handle to this object; DestroyWindow must
// undo both.
TEST(Window, MessageMapRoutesMessagesAndCommands)
{
    AfxEnableControlContainer();
    CTestPopup dialog;
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    EXPECT_EQ(dialog.SendMessage(WM_APP + 7, 41), 42);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(4242, 0), 0);
    EXPECT_EQ(dialog.commands, 1);
    // The caption comes from the dialog resource, so this also shows that Create loaded
    // IDD_POPUP_DIALOG.
    EXPECT_EQ(dialog.GetWindowText(), CString(L"휴대폰 정보"));
    // Kept because DestroyWindow resets m_hWnd to null, and the stale handle is still needed to
    // check the handle map.
    HWND window = dialog.m_hWnd;
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

// Another procedure put in front of ours keeps WM_NCDESTROY from it: the
// object never hears of the end, and once it goes the handle leads nowhere,
// whatever window the system later gives that handle.
TEST(Window, AWindowDestroyedBehindItsObjectsBackLeadsNowhereOnceTheObjectIsGone)
{
    // A plain STATIC window created outside the framework, so the object can only get it by
    // subclassing.
    HWND window = ::CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Declared outside the inner scope so the handle the object held can still be looked up after
    // the object's destructor has run.
    HWND behind = nullptr;
    {
        CWnd object;
        ASSERT_TRUE(object.SubclassWindow(window));
        EXPECT_EQ(CWnd::FromHandlePermanent(window), &object);
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&::DefWindowProcW));
        ::DestroyWindow(window);
        // DefWindowProcW now sits in front, so WM_NCDESTROY never reached the object and m_hWnd
        // still holds the dead handle.
        behind = object.m_hWnd;
        EXPECT_EQ(behind, window) << "the object heard of the end after all";
    }
    // Null here means the destructor removed the map entry even though the object was never told
    // that the window ended.
    EXPECT_EQ(CWnd::FromHandlePermanent(behind), nullptr);
    // Nor can a handle with no window behind it be taken over.
    CWnd other;
    // The window is already destroyed, so subclassing must fail and must not register a new entry
    // for the reused handle.
    EXPECT_FALSE(other.SubclassWindow(window));
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

TEST(Window, OwnerDrawIsReflectedToTheSubclassedButton)
{
    AfxEnableControlContainer();
    CTestPopup dialog;
    ASSERT_TRUE(dialog.Create(IDD_POPUP_DIALOG));
    // An owner-draw child of the dialog with ID 77: WM_DRAWITEM is sent to the dialog, which has
    // to reflect it to the button's object.
    HWND button = ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 20, 20,
                                    dialog.m_hWnd, reinterpret_cast<HMENU>(77), nullptr, nullptr);
    CLoggingButton logging;
    ASSERT_TRUE(logging.SubclassWindow(button));
    // Exactly one call shows that SubclassWindow ran the hook once.
    EXPECT_EQ(logging.subclassed, 1);
    ::ShowWindow(dialog.m_hWnd, SW_SHOW);
    ::InvalidateRect(button, nullptr, TRUE);
    ::UpdateWindow(button);
    // The paint is delivered only while messages are pumped.
    PumpMessages();
    ASSERT_FALSE(logging.drawn.empty());
    // 77 is the HMENU given at creation, so the DRAWITEMSTRUCT belongs to this button.
    EXPECT_EQ(logging.drawn.front(), 77u);

    // Destroying the control undoes the subclassing.
    ::DestroyWindow(button);
    // The framework must notice the control's end and clear the object's handle without the object
    // being told.
    EXPECT_EQ(logging.m_hWnd, nullptr);
    dialog.DestroyWindow();
}

TEST(Window, ModalLoopPreTranslatesAndEndsWithTheResult)
{
    AfxEnableControlContainer();
    CTestPopup dialog;
    // Once the loop runs: a key for PreTranslateMessage, then the ending.
    struct Driver {
        // Timer callback with no window: it fires on the thread that runs DoModal's loop and kills
        // its own timer, so it acts only once.
        static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
        {
            ::KillTimer(nullptr, id);
            // Found by its resource caption, because the dialog's handle does not exist until
            // DoModal creates it.
            HWND popup = ::FindWindowW(nullptr, L"휴대폰 정보");
            ::PostMessageW(popup, WM_KEYDOWN, 'Q', 0);
            ::PostMessageW(popup, WM_COMMAND, IDCANCEL, 0);
        }
    };
    ::SetTimer(nullptr, 0, 50, &Driver::Tick);
    // Blocks until the posted IDCANCEL ends the loop; the posted key comes first in the queue, so
    // PreTranslateMessage has already seen it.
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(dialog.keys.empty());
    EXPECT_EQ(dialog.keys.front(), static_cast<UINT>('Q'));
    // Once DoModal returns the window is gone and the object no longer holds it.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(Window, ModalLoopDisablesAndRestoresItsOwner)
{
    AfxEnableControlContainer();
    CTestPopup owner;
    ASSERT_TRUE(owner.Create(IDD_POPUP_DIALOG));
    struct Child : CDialog {
        explicit Child(CWnd* parent) : CDialog(IDD_POPUP_DIALOG, parent) {}
        bool ownerWasDisabled = false;
        BOOL OnInitDialog() override
        {
            // Checked during OnInitDialog, inside DoModal, while the owner is expected to be
            // disabled.
            ownerWasDisabled = !::IsWindowEnabled(m_pParentWnd->m_hWnd);
            // Posted, not sent, so IDOK arrives after initialisation, once the modal loop pumps.
            PostMessage(WM_COMMAND, IDOK);
            return CDialog::OnInitDialog();
        }
    } child(&owner);
    EXPECT_EQ(child.DoModal(), IDOK);
    EXPECT_TRUE(child.ownerWasDisabled);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST(Window, ModalDialogWithoutParentIsOwnedByTheMainWindow)
{
    AfxEnableControlContainer();
    struct Child : CDialog {
        Child() : CDialog(IDD_POPUP_DIALOG) {}
        // Starts as a non-null value so that the later null check proves OnInitDialog really wrote
        // the owner.
        HWND owner = reinterpret_cast<HWND>(1);
        BOOL OnInitDialog() override
        {
            owner = ::GetWindow(m_hWnd, GW_OWNER);
            PostMessage(WM_COMMAND, IDOK);
            return CDialog::OnInitDialog();
        }
    };
    // The test expects DoModal to fall back on this app's m_pMainWnd as owner when the dialog has
    // no parent.
    CWinApp app;
    CTestPopup mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_POPUP_DIALOG));
    app.m_pMainWnd = &mainWindow;
    Child child;
    EXPECT_EQ(child.DoModal(), IDOK);
    EXPECT_EQ(child.owner, mainWindow.m_hWnd);
    EXPECT_TRUE(::IsWindowEnabled(mainWindow.m_hWnd));
    mainWindow.DestroyWindow();

    // The main window itself, run modally, has no owner.
    Child main;
    app.m_pMainWnd = &main;
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_EQ(main.owner, nullptr);
}

namespace {

// A modal child that, once its loop runs, leaves it one of the three ways.
enum class Ending { EndDialog, DestroyedFromOutside, QuitMessage };

// A 10 ms timer set in OnInitDialog fires only once the modal loop pumps; its first tick ends the
// loop the way m_ending says.
class CEndingChild : public CDialog {
public:
    CEndingChild(CWnd* parent, Ending ending) : CDialog(IDD_POPUP_DIALOG, parent), m_ending(ending) {}

protected:
    BOOL OnInitDialog() override
    {
        SetTimer(1, 10);
        return CDialog::OnInitDialog();
    }
    // Reached through ON_MESSAGE with raw parameters; the timer is killed first so a second tick
    // cannot repeat the ending.
    LRESULT OnTimer(WPARAM, LPARAM)
    {
        KillTimer(1);
        switch (m_ending) {
        case Ending::EndDialog: EndDialog(IDOK); break;
        // Destroys the window behind the loop's back; the test expects DoModal to return -1.
        case Ending::DestroyedFromOutside: ::DestroyWindow(m_hWnd); break;
        // The test expects DoModal to return -1 and to post WM_QUIT again with code 5, so that an
        // outer loop still ends.
        case Ending::QuitMessage: ::PostQuitMessage(5); break;
        }
        return 0;
    }

private:
    Ending m_ending;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEndingChild, CDialog)
    ON_MESSAGE(WM_TIMER, OnTimer)
END_MESSAGE_MAP()

}  // namespace

TEST(Window, ModalLoopEndsEveryWayAndHandsTheActivationBack)
{
    AfxEnableControlContainer();
    struct Case {
        const char* name;
        Ending ending;
        INT_PTR result;
        // Whether a WM_QUIT is expected to remain in the queue after DoModal returns.
        bool quitPostedAgain;
    };
    const Case cases[] = {
        {"EndDialog", Ending::EndDialog, IDOK, false},
        {"destroyed from outside", Ending::DestroyedFromOutside, -1, false},
        {"WM_QUIT", Ending::QuitMessage, -1, true},
    };
    // A fresh owner for each case, so a disabled window or leftover activation cannot carry over
    // into the next case.
    for (const Case& item : cases) {
        CTestPopup owner;
        ASSERT_TRUE(owner.Create(IDD_POPUP_DIALOG));
        ::ShowWindow(owner.m_hWnd, SW_SHOW);
        ::SetForegroundWindow(owner.m_hWnd);
        // Pumping lets activation settle, so that the later check can show the modal child handed
        // activation back to the owner.
        PumpMessages();
        ASSERT_EQ(::GetActiveWindow(), owner.m_hWnd) << item.name;

        CEndingChild child(&owner, item.ending);
        EXPECT_EQ(child.DoModal(), item.result) << item.name;
        EXPECT_EQ(child.m_hWnd, nullptr) << item.name;
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd)) << item.name;
        EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd) << item.name;
        // Removing WM_QUIT keeps it from ending the next case's loop or a later test.
        MSG quit{};
        EXPECT_EQ(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, item.quitPostedAgain)
            << item.name;
        if (item.quitPostedAgain) {
            // PostQuitMessage(5) puts 5 in wParam, so the reposted quit must carry the same code.
            EXPECT_EQ(quit.wParam, 5u);
        }
        owner.DestroyWindow();
    }
}

namespace {

// A modal child that another thread destroys through a sent message: the
// loop, waiting in GetMessage, sees no posted message of its own for it.
class CSentAwayChild : public CDialog {
public:
    CSentAwayChild() : CDialog(IDD_POPUP_DIALOG) {}
    std::thread sender;
    // Manual-reset and not signalled; the test sets it once DoModal has returned, which releases
    // the sender thread.
    HANDLE returned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Set by the sender only when the loop failed to return within 10 s.
    std::atomic<bool> rescued{false};
    // Joins first, because destroying a joinable std::thread calls std::terminate.
    ~CSentAwayChild() override
    {
        if (sender.joinable())
            sender.join();
        ::CloseHandle(returned);
    }

protected:
    BOOL OnInitDialog() override
    {
        HWND window = m_hWnd;
        DWORD loopThread = ::GetCurrentThreadId();
        // Handle and thread id are captured by value; a message sent from another thread is
        // handled inside the loop's GetMessage, which returns no posted message for it.
        sender = std::thread([this, window, loopThread] {
            ::SendMessageW(window, WM_APP + 1, 0, 0);
            // Bounded: wake a stuck loop so that the test fails instead of hanging.
            if (::WaitForSingleObject(returned, 10000) != WAIT_OBJECT_0) {
                // Flagged before the wake-up; WM_NULL gives GetMessage something to return, so the
                // loop can see that the window is gone.
                rescued = true;
                ::PostThreadMessageW(loopThread, WM_NULL, 0, 0);
            }
        });
        return CDialog::OnInitDialog();
    }
    // Runs within the sent message, so the window ends while the loop is waiting.
    LRESULT OnGoAway(WPARAM, LPARAM)
    {
        ::DestroyWindow(m_hWnd);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSentAwayChild, CDialog)
    ON_MESSAGE(WM_APP + 1, OnGoAway)
END_MESSAGE_MAP()

}  // namespace

TEST(Window, ModalLoopEndsWhenAnotherThreadsMessageDestroysTheDialog)
{
    AfxEnableControlContainer();
    CSentAwayChild child;
    // Returns -1 because the dialog was destroyed rather than ended; the event is set next so the
    // sender need not wait out its 10 s.
    EXPECT_EQ(child.DoModal(), -1);
    ::SetEvent(child.returned);
    child.sender.join();
    EXPECT_FALSE(child.rescued.load());
    EXPECT_EQ(child.m_hWnd, nullptr);
}

namespace {

// Records which object answered each message; 0 means the default procedure.
class CRecordingChild : public CButton {
public:
    std::vector<UINT> reflected;

protected:
    // Each reflected handler answers 2, distinct from the parent's 1 and the default 0, so a
    // case's result shows which object answered.
    LRESULT OnCommand(WPARAM, LPARAM) { return Record(WM_COMMAND); }
    LRESULT OnNotify(WPARAM, LPARAM) { return Record(WM_NOTIFY); }
    LRESULT OnCtlColor(WPARAM, LPARAM) { return Record(WM_CTLCOLORBTN); }
    LRESULT Record(UINT message)
    {
        reflected.push_back(message);
        return 2;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingChild, CButton)
    ON_REFLECT(WM_COMMAND, OnCommand)
    ON_REFLECT(WM_NOTIFY, OnNotify)
    ON_REFLECT(WM_CTLCOLORBTN, OnCtlColor)
END_MESSAGE_MAP()

// Two notification codes of the common controls (NM_CLICK, NM_DBLCLK).
constexpr UINT kClickCode = static_cast<UINT>(-2);
// Only a code for which the parent's map has no ON_NOTIFY entry, so the notification falls through
// to reflection.
constexpr UINT kDoubleClickCode = static_cast<UINT>(-3);

class CRecordingParent : public CWnd {
public:
    std::vector<UINT> handled;

protected:
    void OnClicked() { handled.push_back(WM_COMMAND); }
    // *result becomes the reply to WM_NOTIFY, so the parent's case expects 1.
    void OnNotified(NMHDR*, LRESULT* result)
    {
        handled.push_back(WM_NOTIFY);
        *result = 1;
    }
    // Would answer 1, but colour messages go to the child first; the child's reflected entry
    // handles them, so this is never reached.
    LRESULT OnCtlColor(WPARAM, LPARAM)
    {
        handled.push_back(WM_CTLCOLORBTN);
        return 1;
    }
    // With isHandled false the message goes on to the default procedure, which gives 0 instead of
    // this 1.
    LRESULT OnMaybe(WPARAM wParam, LPARAM, bool& isHandled)
    {
        isHandled = wParam != 0;
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingParent, CWnd)
    ON_BN_CLICKED(77, OnClicked)
    ON_NOTIFY(kClickCode, 77, OnNotified)
    ON_MESSAGE(WM_CTLCOLORBTN, OnCtlColor)
    ON_MESSAGE_EX(WM_APP + 3, OnMaybe)
END_MESSAGE_MAP()

}  // namespace

TEST(Window, ParentFirstForCommandsChildFirstForColours)
{
    CRecordingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    CRecordingChild child;
    // ID 77 matches the parent's map entries, so only the codes listed there are kept by the
    // parent.
    ASSERT_TRUE(child.CreateEx(0, L"Button", L"", WS_CHILD, RECT{0, 0, 20, 20}, parent.m_hWnd, 77));
    HWND button = child.m_hWnd;

    NMHDR click{button, 77, kClickCode};
    NMHDR other{button, 77, kDoubleClickCode};
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        UINT parentGot;  // 0: the parent's map did not handle it
        UINT childGot;   // 0: nothing was reflected to the child
    };
    // A command or notification code the parent maps stays with the parent; any other code from
    // the child, and the colour message, is answered by the child.
    const Case cases[] = {
        {"click: the parent's", WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(button), 0,
         WM_COMMAND, 0},
        {"other code: reflected", WM_COMMAND, MAKEWPARAM(77, BN_SETFOCUS), reinterpret_cast<LPARAM>(button), 2, 0,
         WM_COMMAND},
        {"notify: the parent's", WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&click), 1, WM_NOTIFY, 0},
        {"other notify: reflected", WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&other), 2, 0, WM_NOTIFY},
        {"colour: the child's", WM_CTLCOLORBTN, 0, reinterpret_cast<LPARAM>(button), 2, 0, WM_CTLCOLORBTN},
    };
    // Both logs are cleared per case so each row checks only its own message.
    for (const Case& item : cases) {
        parent.handled.clear();
        child.reflected.clear();
        EXPECT_EQ(parent.SendMessage(item.message, item.wParam, item.lParam), item.result) << item.name;
        EXPECT_EQ(parent.handled, item.parentGot ? std::vector<UINT>{item.parentGot} : std::vector<UINT>{})
            << item.name;
        EXPECT_EQ(child.reflected, item.childGot ? std::vector<UINT>{item.childGot} : std::vector<UINT>{})
            << item.name;
    }

    // A handler that clears its flag leaves the message to the default procedure.
    EXPECT_EQ(parent.SendMessage(WM_APP + 3, 1), 1);
    // wParam 0 clears the flag, so the default procedure answers 0.
    EXPECT_EQ(parent.SendMessage(WM_APP + 3, 0), 0);

    // Destroying the parent also destroys the child, so both objects must have dropped their
    // handles.
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(parent.m_hWnd, nullptr);
}

namespace {

// Registered during static initialisation, so its value is known when the message map below is
// read.
const UINT kPingMessage = ::RegisterWindowMessageW(L"Tindervale.Test.Ping");
// Not registered yet: zero, which must not catch WM_NULL.
UINT g_unsetMessage = 0;

// One handler per typed entry; each records what it was given.
class CTypedWindow : public CWnd {
public:
    std::vector<CString> calls;
    // Returned by OnCtlColor; the test later sets it to null to reach the default processing.
    HBRUSH brush = reinterpret_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));

    // BeginPaint and EndPaint validate the update region; without them WM_PAINT would keep coming
    // and the single-paint count would fail.
    void OnPaint()
    {
        PAINTSTRUCT paint;
        ::BeginPaint(m_hWnd, &paint);
        ::EndPaint(m_hWnd, &paint);
        Record(L"paint");
    }
    // The comma operator records first and then returns 7, which must come back unchanged as the
    // result.
    BOOL OnEraseBkgnd(HDC dc) { return Record(L"erase %d", dc != nullptr), 7; }
    void OnTimer(UINT_PTR id) { Record(L"timer %u", static_cast<unsigned>(id)); }
    // For the test's case this gives 1 for its own window, 2 for HTCAPTION and 201 for
    // WM_LBUTTONDOWN in hex.
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message)
    {
        return Record(L"cursor %d %u %x", window == m_hWnd, hitTest, message), TRUE;
    }
    // Coordinates must come out signed: a low word of (WORD)-3 has to reach the handler as -3, not
    // 65533.
    void OnMouseMove(UINT flags, POINT point) { Record(L"move %u %d,%d", flags, point.x, point.y); }
    void OnLButtonDown(UINT flags, POINT point) { Record(L"ldown %u %d,%d", flags, point.x, point.y); }
    void OnLButtonUp(UINT, POINT point) { Record(L"lup %d,%d", point.x, point.y); }
    void OnLButtonDblClk(UINT, POINT point) { Record(L"ldbl %d,%d", point.x, point.y); }
    void OnRButtonDown(UINT, POINT point) { Record(L"rdown %d,%d", point.x, point.y); }
    void OnRButtonUp(UINT, POINT point) { Record(L"rup %d,%d", point.x, point.y); }
    void OnSysCommand(UINT id, LPARAM lParam) { Record(L"syscommand %x %d", id, static_cast<int>(lParam)); }
    HCURSOR OnQueryDragIcon() { return Record(L"dragicon"), reinterpret_cast<HCURSOR>(0x1234); }
    // The type is derived from which WM_CTLCOLOR message arrived; the test expects 6 for a static
    // and 2 for a list box.
    HBRUSH OnCtlColor(HDC, HWND control, UINT type) { return Record(L"ctlcolor %u %d", type, control == m_hWnd), brush; }
    // 40 plus 2 gives the 42 that the ping case expects.
    LRESULT OnPing(WPARAM wParam, LPARAM lParam) { return Record(L"ping"), static_cast<LRESULT>(wParam + lParam); }
    // Entered for the zero message id; the WM_NULL case checks that it never runs.
    LRESULT OnUnset(WPARAM, LPARAM) { return Record(L"unset"), 1; }
    void OnClose() { Record(L"close"); }
    void OnDestroy() { Record(L"destroy"); }

private:
    // Formats with CString::Format and appends one entry per handler call.
    template <class... Args>
    void Record(const wchar_t* format, Args... args)
    {
        CString text;
        text.Format(format, args...);
        calls.push_back(text);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTypedWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_WM_CTLCOLOR()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(kPingMessage, OnPing)
    ON_REGISTERED_MESSAGE(g_unsetMessage, OnUnset)
END_MESSAGE_MAP()

}  // namespace

TEST(Window, TypedHandlersGetTheirArgumentsDecoded)
{
    CTypedWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"typed", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
    HWND self = window.m_hWnd;
    // Used as the wParam for erase and colour messages; released after the loop.
    HDC dc = ::GetDC(self);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const wchar_t* call;  // null: no handler may see it
    };
    const Case cases[] = {
        {WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, 7, L"erase 1"},
        {WM_TIMER, 1035, 0, 0, L"timer 1035"},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN), TRUE,
         L"cursor 1 2 201"},
        // Coordinates are signed: left of and above the client area is negative.
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 17), 0, L"move 1 -3,17"},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, static_cast<WORD>(-2)), 0, L"ldown 5 5,-2"},
        {WM_LBUTTONUP, 0, MAKELPARAM(6, 7), 0, L"lup 6,7"},
        {WM_LBUTTONDBLCLK, 0, MAKELPARAM(8, 9), 0, L"ldbl 8,9"},
        {WM_RBUTTONDOWN, 0, MAKELPARAM(10, 11), 0, L"rdown 10,11"},
        {WM_RBUTTONUP, 0, MAKELPARAM(12, 13), 0, L"rup 12,13"},
        {WM_SYSCOMMAND, SC_CLOSE, 99, 0, L"syscommand f060 99"},
        {WM_QUERYDRAGICON, 0, 0, 0x1234, L"dragicon"},
        {WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(self),
         reinterpret_cast<LRESULT>(window.brush), L"ctlcolor 6 1"},
        {WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(self),
         reinterpret_cast<LRESULT>(window.brush), L"ctlcolor 2 1"},
        {kPingMessage, 40, 2, 42, L"ping"},
        {WM_NULL, 0, 0, 0, nullptr},
        {WM_CLOSE, 0, 0, 0, L"close"},
    };
    for (const Case& item : cases) {
        window.calls.clear();
        EXPECT_EQ(window.SendMessage(item.message, item.wParam, item.lParam), item.result) << item.message;
        if (item.call) {
            // Exactly one entry: one message must reach exactly one handler.
            ASSERT_EQ(window.calls.size(), 1u) << item.message;
            EXPECT_EQ(window.calls[0], CString(item.call)) << item.message;
        } else {
            EXPECT_TRUE(window.calls.empty()) << item.message;
        }
    }
    ::ReleaseDC(self, dc);

    // A null brush leaves the colour to the default processing.
    window.brush = nullptr;
    window.calls.clear();
    HDC paintDc = ::GetDC(self);
    // With a null brush the handler still runs, but the default processing supplies a non-null
    // brush.
    EXPECT_NE(window.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(paintDc), reinterpret_cast<LPARAM>(self)), 0);
    ::ReleaseDC(self, paintDc);
    EXPECT_EQ(window.calls.size(), 1u);

    ::ShowWindow(self, SW_SHOWNA);
    ::InvalidateRect(self, nullptr, FALSE);
    // Cleared just before UpdateWindow, so the count covers only the paint that call sends.
    window.calls.clear();
    ::UpdateWindow(self);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), CString(L"paint")), 1);

    window.calls.clear();
    window.DestroyWindow();
    // DestroyWindow sends no WM_CLOSE, so only OnDestroy may record.
    EXPECT_EQ(window.calls, std::vector<CString>{CString(L"destroy")});
}

namespace {

// Keeps Enter from the dialog manager when asked to, as a window whose Enter
// belongs to its page does.
class CEnterKeepingDialog : public CDialog {
public:
    explicit CEnterKeepingDialog(bool keepEnter) : CDialog(IDD_POPUP_DIALOG), m_bKeepEnter(keepEnter) {}
    int keptEnters = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Posted to the dialog itself, so the modal loop passes the key through
        // PreTranslateMessage before the IDCANCEL queued behind it.
        PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        // After the key: ends the dialog unless Enter already did.
        PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Returning TRUE means the key is neither translated nor dispatched, so the base step
        // never sees Enter.
        if (m_bKeepEnter && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            ++keptEnters;
            return TRUE;
        }
        // Otherwise the base step gets Enter; the test expects it to end the dialog with IDOK
        // before the queued cancel is reached.
        return CDialog::PreTranslateMessage(msg);
    }

private:
    bool m_bKeepEnter;
};

}  // namespace

TEST(Window, TheDialogManagerIsTheDialogsOwnPreTranslationStep)
{
    AfxEnableControlContainer();
    struct Case {
        bool keepEnter;
        INT_PTR result;
        int kept;
    };
    // Enter not kept ends with IDOK and nothing counted; Enter kept is counted once and the posted
    // cancel ends the dialog.
    for (const Case& item : {Case{false, IDOK, 0}, Case{true, IDCANCEL, 1}}) {
        CEnterKeepingDialog dialog(item.keepEnter);
        EXPECT_EQ(dialog.DoModal(), item.result) << item.keepEnter;
        EXPECT_EQ(dialog.keptEnters, item.kept) << item.keepEnter;
    }
}

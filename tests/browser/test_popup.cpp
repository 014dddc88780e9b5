// The phone-information popup with the fake control: its template, the keys
// it swallows, its ways of ending, and a fresh navigation at every opening.
#include <gtest/gtest.h>

#include <functional>

#include "browser/ImpIDispatch.h"
#include "popup/PopupDlg.h"
#include "res/resource.h"
#include "tests/browser/BrowserTestSupport.h"

// The application object whose m_pMainWnd the tests set to choose which window acts as the main
// one.
COrvynMainApp theApp;

namespace {

// The address each opening must navigate to; the navigation test checks that it arrives as the
// first recorded argument.
const wchar_t kPhoneInfoUrl[] = L"http://127.0.0.1:18080/phoneinfo.asp";

// Runs one step per timer tick while a modal loop runs; once the steps are
// done it keeps closing the dialog, so a test can fail but never hang.
class CModalScript {
public:
    // Registers itself as the current script and starts a 40 ms thread timer with no window, so
    // ticks arrive through whatever message loop runs, DoModal's included. Build it before
    // DoModal. Since s_pCurrent is a single pointer, only the latest script receives ticks.
    CModalScript(CDialog& dialog, std::vector<std::function<void()>> steps) : m_dialog(dialog), m_steps(std::move(steps))
    {
        s_pCurrent = this;
        m_timer = ::SetTimer(nullptr, 0, 40, &Tick);
    }
    // Killing the timer and clearing s_pCurrent means a tick already queued finds no script and
    // does nothing.
    ~CModalScript()
    {
        ::KillTimer(nullptr, m_timer);
        s_pCurrent = nullptr;
    }
    // Copying is deleted because s_pCurrent and the timer refer to this object's address.
    CModalScript(const CModalScript&) = delete;
    CModalScript& operator=(const CModalScript&) = delete;

    // Steps that ran: a dialog that ended early stops the script.
    size_t StepsRun() const { return m_next; }

private:
    // Ticks that come before the dialog has a window, or after it is gone, use up no step. With
    // two steps, tick one runs the first and tick two the second. Every later tick posts WM_CLOSE
    // until the modal loop ends.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        CModalScript* self = s_pCurrent;
        if (!self || !self->m_dialog.m_hWnd)
            return;
        if (self->m_next < self->m_steps.size())
            self->m_steps[self->m_next++]();
        else
            self->m_dialog.PostMessage(WM_CLOSE);
    }

    static CModalScript* s_pCurrent;
    CDialog& m_dialog;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    UINT_PTR m_timer = 0;
};

CModalScript* CModalScript::s_pCurrent = nullptr;

// True only while DoModal's loop runs and the window shows, so a dialog that has ended or not yet
// appeared counts as not running.
bool IsRunning(CDialog& dialog) { return dialog.IsModalLoopRunning() && dialog.IsWindowVisible(); }

// The plain dialog on the same template: what the popup must not do.
class CPlainDialog : public CDialog {
public:
    // CDialog's own handling of Enter and Escape on IDD_POPUP_DIALOG, the contrast for CPopupDlg.
    CPlainDialog() : CDialog(IDD_POPUP_DIALOG) {}
};

using PhoneInfoPopup = FakeBrowserTest;

}  // namespace

namespace {

// Reads a DLGTEMPLATEEX resource field by field.
class CTemplateReader {
public:
    // Each read takes the bytes at the current offset and advances it by their size. Nothing
    // checks the end, so the calls must follow the resource's layout field by field.
    explicit CTemplateReader(const BYTE* data) : m_pData(data) {}
    BYTE Byte() { return m_pData[m_offset++]; }
    WORD Word()
    {
        WORD value = *reinterpret_cast<const WORD*>(m_pData + m_offset);
        m_offset += 2;
        return value;
    }
    DWORD Dword()
    {
        DWORD value = *reinterpret_cast<const DWORD*>(m_pData + m_offset);
        m_offset += 4;
        return value;
    }
    // A text, or an ordinal as "#n".
    CString Text()
    {
        CString text;
        // A leading 0xFFFF word marks an ordinal given by the next word, e.g. FFFF 0005 reads as
        // "#5". Otherwise the text runs to a zero word, so an empty text is a single zero word.
        if (*reinterpret_cast<const WORD*>(m_pData + m_offset) == 0xFFFF) {
            Word();
            text.Format(L"#%u", Word());
            return text;
        }
        for (WORD ch = Word(); ch; ch = Word())
            text += static_cast<wchar_t>(ch);
        return text;
    }
    // Rounds the offset up to a multiple of four: 13 becomes 16, and 16 stays 16.
    void AlignToDword() { m_offset = (m_offset + 3) & ~size_t(3); }

private:
    const BYTE* m_pData;
    size_t m_offset = 0;
};

}  // namespace

TEST(PhoneInfoTemplate, HasItsStylesSizeCaptionFontAndOneBrowserControl)
{
    HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_POPUP_DIALOG), MAKEINTRESOURCEW(5));
    ASSERT_NE(resource, nullptr);
    const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, resource)));
    ASSERT_NE(data, nullptr);
    CTemplateReader read(data);
    ASSERT_EQ(read.Word(), 1);       // version
    ASSERT_EQ(read.Word(), 0xFFFF);  // extended template
    read.Dword();                    // help id
    // Extended style, then style, in the extended template's order.
    EXPECT_EQ(read.Dword(), 0x88u);
    EXPECT_EQ(read.Dword(), 0x80C800C8u);
    ASSERT_EQ(read.Word(), 1);       // items
    read.Word();                     // x, y: the default placement over the owner
    read.Word();
    // Width and height in dialog units: 169 by 100.
    EXPECT_EQ(read.Word(), 169);
    EXPECT_EQ(read.Word(), 100);
    EXPECT_EQ(read.Text(), CString(L""));  // no menu
    EXPECT_EQ(read.Text(), CString(L""));  // the dialog class
    EXPECT_EQ(read.Text(), CString(L"휴대폰 정보"));
    EXPECT_EQ(read.Word(), 8);       // points
    // Weight is a word; italic and character set are a byte each.
    read.Word();                     // weight, italic, character set
    read.Byte();
    read.Byte();
    EXPECT_EQ(read.Text(), CString(L"MS Shell Dlg"));

    // The one item, the browser control.
    read.AlignToDword();
    read.Dword();  // help id
    EXPECT_EQ(read.Dword(), 0u);  // extended style
    EXPECT_EQ(read.Dword(), DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    // x, y, width, height: the control covers the dialog's full width and 99 of its 100 units of
    // height.
    const WORD placement[] = {read.Word(), read.Word(), read.Word(), read.Word()};
    const WORD expected[] = {0, 0, 169, 99};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(placement[i], expected[i]) << "field " << i;
    // The extended item's id is a DWORD.
    EXPECT_EQ(read.Dword(), DWORD(IDC_WEB_BROWSER));
    EXPECT_EQ(read.Text().CompareNoCase(L"AxHost"), 0);  // the resource compiler writes it in capitals
    // The item's text is a class id string, compared without regard to case.
    EXPECT_EQ(read.Text().CompareNoCase(L"{8856F961-340A-11D0-A96B-00C04FD705A2}"), 0);
}

// For each key, the first step posts it to the fake browser's view and the second checks that the
// dialog is still running. The script's WM_CLOSE then ends it with IDCANCEL, and the view has seen
// the key once, unchanged.
TEST_F(PhoneInfoPopup, EnterAndEscapeLeaveItOpenAndReachThePageUnchanged)
{
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        SCOPED_TRACE(key);
        CPopupDlg popup;
        popup.SetURL(kPhoneInfoUrl);
        bool openAfterKey = false;
        CModalScript script(popup, {[&] { ::PostMessageW(m_fakes->Last()->view, WM_KEYDOWN, key, 0); },
                                    [&] { openAfterKey = IsRunning(popup); }});
        EXPECT_EQ(popup.DoModal(), IDCANCEL);  // by WM_CLOSE, after the key
        EXPECT_TRUE(openAfterKey);
        std::vector<WPARAM> expected = {key};
        EXPECT_EQ(m_fakes->Last()->keysSeen, expected);
    }
}

// Once the control is UI-active, every key is offered to it first. It keeps 'C' and passes Escape
// and 'D' on to the view, and Escape still does not end the dialog. The empty second step only
// proves the dialog outlived the keys. refs at zero shows the popup released every reference it
// took.
TEST_F(PhoneInfoPopup, TheActiveControlSeesKeysFirstAndKeepsItsOwn)
{
    CPopupDlg popup;
    popup.SetURL(kPhoneInfoUrl);
    CModalScript script(popup, {[&] {
                                    CFakeWebBrowser* fake = m_fakes->Last();
                                    fake->UIActivate();
                                    ::PostMessageW(fake->view, WM_KEYDOWN, 'C', 0);
                                    ::PostMessageW(fake->view, WM_KEYDOWN, VK_ESCAPE, 0);
                                    ::PostMessageW(fake->view, WM_KEYDOWN, 'D', 0);
                                },
                                [] {}});
    EXPECT_EQ(popup.DoModal(), IDCANCEL);
    EXPECT_EQ(script.StepsRun(), 2u);  // Escape did not end it
    CFakeWebBrowser* fake = m_fakes->Last();
    std::vector<WPARAM> offered = {'C', VK_ESCAPE, 'D'};
    EXPECT_EQ(fake->keysOffered, offered);
    std::vector<WPARAM> reachedTheView = {VK_ESCAPE, 'D'};  // its own key stayed with the control
    EXPECT_EQ(fake->keysSeen, reachedTheView);
    EXPECT_EQ(fake->refs, 0);
}

// The same keys on the plain dialog: Enter ends it with IDOK and Escape with IDCANCEL, both before
// the second step can run.
TEST_F(PhoneInfoPopup, APlainDialogOnTheTemplateWouldEndOnThoseKeys)
{
    struct Case {
        WPARAM key;
        INT_PTR result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        CPlainDialog plain;
        CModalScript script(plain, {[&] { ::PostMessageW(m_fakes->Last()->view, WM_KEYDOWN, c.key, 0); },
                                    [] {}});
        EXPECT_EQ(plain.DoModal(), c.result);
        EXPECT_EQ(script.StepsRun(), 1u);  // ended by the key, before the next step
    }
}

// The popup is CTestMainDlg's member, and main is the application's main window. Step one reaches
// the page's external object through the fake's host UI handler and reads DoCloseExternalWindow as
// a property, which gives true but closes nothing. Step two calls it as a method, and the loop has
// already ended when Invoke returns.
TEST_F(PhoneInfoPopup, ThePageEndsItThroughTheExternalObjectButAReadDoesNot)
{
    CTestMainDlg main;
    theApp.m_pMainWnd = &main;
    main.m_popupDlg.SetURL(kPhoneInfoUrl);
    CComPtr<IDispatch> external;
    DISPID id = 0;
    bool readGaveTrue = false, openAfterRead = false, endedByCall = false;
    {
        // The block ends this script, killing its timer, before the second opening builds its own.
        CModalScript script(main.m_popupDlg,
                            {[&] {
                                 ASSERT_TRUE(m_fakes->Last()->hostUIHandler);
                                 m_fakes->Last()->hostUIHandler->GetExternal(&external);
                                 ASSERT_TRUE(external);
                                 LPOLESTR name = const_cast<LPOLESTR>(L"DoCloseExternalWindow");
                                 external->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
                                 VARIANT result;
                                 ::VariantInit(&result);
                                 DISPPARAMS none{};
                                 external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                                  &result, nullptr, nullptr);
                                 readGaveTrue = V_VT(&result) == VT_BOOL && V_BOOL(&result) == VARIANT_TRUE;
                             },
                             [&] {
                                 openAfterRead = IsRunning(main.m_popupDlg);
                                 DISPPARAMS none{};
                                 external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                                  nullptr, nullptr);
                                 endedByCall = !main.m_popupDlg.IsModalLoopRunning();
                             }});
        EXPECT_EQ(main.m_popupDlg.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(readGaveTrue);
    EXPECT_TRUE(openAfterRead);
    EXPECT_TRUE(endedByCall);
    // Dropped here so that no reference from the first opening outlives it.
    external.Release();

    // Closed, the call changes nothing: it is not kept for the next opening,
    // which stays open until it is closed.
    main.CloseExternalWindow();
    bool openAfterStrayClose = false;
    // One step checks that the dialog is still open; the script's own WM_CLOSE then ends it.
    CModalScript next(main.m_popupDlg, {[&] { openAfterStrayClose = IsRunning(main.m_popupDlg); }});
    EXPECT_EQ(main.m_popupDlg.DoModal(), IDCANCEL);
    EXPECT_EQ(next.StepsRun(), 1u);
    EXPECT_TRUE(openAfterStrayClose);
}

// Two openings, each closed on its first tick, and each makes a new fake control. Each fake
// records exactly one Invoke: a method call with dispid 104 and five arguments, the URL first and
// the other four passed as VT_ERROR. No reference or control site remains afterwards.
TEST_F(PhoneInfoPopup, EveryOpeningNavigatesAfreshAndLeavesNoReference)
{
    CPopupDlg popup;
    popup.SetURL(kPhoneInfoUrl);
    for (int opening = 0; opening < 2; ++opening) {
        CModalScript script(popup, {});
        EXPECT_EQ(popup.DoModal(), IDCANCEL);
    }
    ASSERT_EQ(m_fakes->Fakes().size(), 2u);
    for (const auto& fake : m_fakes->Fakes()) {
        ASSERT_EQ(fake->invokes.size(), 1u);
        const RecordedInvoke& call = fake->invokes[0];
        EXPECT_EQ(call.dispid, 104);
        EXPECT_EQ(call.flags, DISPATCH_METHOD);
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[0].text, CString(kPhoneInfoUrl));
        for (size_t i = 1; i < 5; ++i)
            EXPECT_EQ(call.args[i].passedType, VT_ERROR);
        EXPECT_EQ(fake->refs, 0);
    }
    EXPECT_EQ(COleControlSite::GetLiveSiteCount(), 0);
}

// The main window is a modeless dialog, shown and brought to the foreground first. The popup,
// created with no parent, must still be owned by it and keep it disabled while the modal loop
// runs. Afterwards it must enable the main window again and hand activation back.
TEST_F(PhoneInfoPopup, TheMainWindowOwnsItTakesNoInputWhileItRunsAndIsActiveAgainAfter)
{
    CPlainDialog mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_POPUP_DIALOG));
    mainWindow.ShowWindow(SW_SHOW);
    ::SetForegroundWindow(mainWindow.m_hWnd);
    theApp.m_pMainWnd = &mainWindow;
    CPopupDlg popup;  // no parent, as the main window makes it
    HWND owner = nullptr;
    bool mainEnabled = true;
    CModalScript script(popup, {[&] {
                            owner = ::GetWindow(popup.m_hWnd, GW_OWNER);
                            mainEnabled = ::IsWindowEnabled(mainWindow.m_hWnd) != FALSE;
                        }});
    EXPECT_EQ(popup.DoModal(), IDCANCEL);
    EXPECT_EQ(owner, mainWindow.m_hWnd);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(::IsWindowEnabled(mainWindow.m_hWnd));
    EXPECT_EQ(::GetActiveWindow(), mainWindow.m_hWnd);  // activation comes back to it
    mainWindow.DestroyWindow();
}

// Sends WM_DPICHANGED to 144 with a rectangle moved 20 right, 10 down and half again as large. The
// popup must take exactly that rectangle, and the page control must scale by 3/2 within it. Going
// back to 96 with the old rectangle must restore both with no drift.
TEST_F(PhoneInfoPopup, OnAMonitorOfAnotherScaleItTakesTheSuggestedRectangleAndThePageGrowsWithIt)
{
    CPopupDlg popup;
    popup.SetURL(kPhoneInfoUrl);
    // The screen rectangle of a window, or, when client is set, that rectangle mapped into the
    // popup's client coordinates.
    const auto rectOf = [&](HWND window, bool client) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        if (client)
            ::MapWindowPoints(nullptr, popup.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    // Sent, not posted, so the dialog has handled the change before the next measurement.
    const auto moveTo = [&](UINT dpi, RECT rect) {
        ::SendMessageW(popup.m_hWnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
    };
    RECT before{}, pageBefore{}, suggested{}, after{}, pageAfter{}, back{}, pageBack{};
    CModalScript script(popup, {[&] {
                                    HWND page = ::GetDlgItem(popup.m_hWnd, IDC_WEB_BROWSER);
                                    before = rectOf(popup.m_hWnd, false);
                                    pageBefore = rectOf(page, true);
                                    // For example, a 300 by 200 window at (100, 50) is offered the
                                    // rectangle from (120, 60) to (570, 360).
                                    suggested = RECT{before.left + 20, before.top + 10,
                                                     before.left + 20 + (before.right - before.left) * 3 / 2,
                                                     before.top + 10 + (before.bottom - before.top) * 3 / 2};
                                    moveTo(144, suggested);
                                    after = rectOf(popup.m_hWnd, false);
                                    pageAfter = rectOf(page, true);
                                    moveTo(96, before);
                                    back = rectOf(popup.m_hWnd, false);
                                    pageBack = rectOf(page, true);
                                },
                                [] {}});
    popup.DoModal();
    // Both steps ran, so the dialog lived through both changes.
    ASSERT_EQ(script.StepsRun(), 2u);
    const auto same = [](const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; };
    EXPECT_TRUE(same(after, suggested));
    EXPECT_GT(pageBefore.right, pageBefore.left);
    // Left and top scale by 3/2 with truncation; right and bottom go through MulDiv, which rounds:
    // a right edge of 339 gives 508.5, which becomes 509.
    const RECT grown{pageBefore.left * 3 / 2, pageBefore.top * 3 / 2, ::MulDiv(pageBefore.right, 3, 2),
                     ::MulDiv(pageBefore.bottom, 3, 2)};
    EXPECT_TRUE(same(pageAfter, grown)) << pageAfter.right << " x " << pageAfter.bottom;
    // And back: where it was, nothing drifted.
    EXPECT_TRUE(same(back, before));
    EXPECT_TRUE(same(pageBack, pageBefore));
}

// Shared by the browser test programs: the program's hosting installed once,
// the fake control registered for each test, and a stand-in main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/OrvynMainApp.h"
#include "framework/OleControlSite.h"
#include "mainwnd/OrvynMainDlg.h"
#include "tests/browser/FakeWebBrowser.h"

// Each test program defines the one application object.
extern COrvynMainApp theApp;

// The hosting of the program, with the fake registered for the CLSID.
class FakeBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OLE first: the registration needs it.
        theApp.PrepareControlHosting();
        m_fakes = std::make_unique<CFakeBrowserRegistration>();
        ASSERT_TRUE(m_fakes->Registered());
    }
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        m_fakes.reset();
    }

    std::unique_ptr<CFakeBrowserRegistration> m_fakes;
};

// The main window object without its window: enough for what the external
// object asks of it, and for running its popup.
class CTestMainDlg : public COrvynMainDlg {
public:
    using COrvynMainDlg::m_popupDlg;
    void SetPublisherValues(const CString& group, const CString& flag) { m_usage.SetPublisherValues(group, flag); }
};

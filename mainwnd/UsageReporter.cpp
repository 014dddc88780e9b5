// The main window's usage reports to the statistics server.
#include "mainwnd/OrvynMainDlg.h"

void COrvynMainDlg::LoadPublisherValues()
{
    // Once both are known they are never read again during the run.
    if (!m_strPublisherGroup.IsEmpty() && !m_strPublisherFlag.IsEmpty())
        return;
    ReadProgramValue(L"PGroup", m_strPublisherGroup);
    ReadProgramValue(L"PFlag", m_strPublisherFlag);
}

int COrvynMainDlg::ReportUsage(const CString&)
{
    if (!m_bNetworkUp)
        return 0;
    LoadPublisherValues();
    // The library call is filled in by the usage-report work: nothing is sent yet.
    return 0;
}

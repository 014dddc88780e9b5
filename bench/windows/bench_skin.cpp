// Switching skins on the real main window: ApplySkin with the next skin and
// the repaint it causes, against one plain repaint of the same window, in
// alternating runs, in the logged-out look (the fewest controls to repaint)
// and with the logged-in controls shown. Runs from a folder with SKIN beside
// it (bench/run-all.sh puts it in the installation-like folder); the browser
// is the platform's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/OrvynMainApp.h"
#include "bench/windows/BenchSupport.h"
#include "core/Settings.h"
#include "mainwnd/OrvynMainDlg.h"
#include "res/resource.h"

COrvynMainApp theApp;

namespace {

// The whole window and its children, painted now.
void Repaint(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::GdiFlush();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const wchar_t* const kSkins[] = {L"TypeB", L"TypeC", L"TypeD", L"TypeE", L"TypeF", L"TypeG", L"TypeH", L"TypeA"};

// Switches the window through the skins from `next` on, alternating with
// plain repaints, prints the medians and returns the ratio.
double MeasureSwitching(COrvynMainDlg& dialog, int runs, size_t& next, const char* look)
{
    // The switch is ApplySkin and the repaint it causes. The settings dialog
    // stores the choice and the re-apply reads the settings once before it;
    // that is timed apart, since it is no part of the window's work.
    std::vector<double> storing, applying, painting;
    auto storeNextSkin = [&] {
        const double start = NowMs();
        WriteUserSetting(UserEnum_UserSetting::CurrentSkin, kSkins[next++ % 8]);
        CUserSettings settings = CUserSettings::Read();
        storing.push_back(NowMs() - start);
        return settings;
    };
    auto switchSkin = [&](const CUserSettings& settings) {
        const double start = NowMs();
        dialog.ApplySkin(false, settings);
        const double applied = NowMs();
        Repaint(dialog.m_hWnd);
        applying.push_back(applied - start);
        painting.push_back(NowMs() - applied);
    };
    auto plainRepaint = [&] { Repaint(dialog.m_hWnd); };

    switchSkin(storeNextSkin());  // warm up both
    plainRepaint();
    storing.clear();
    applying.clear();
    painting.clear();
    std::vector<double> switching, repainting;
    for (int run = 0; run < runs; ++run) {
        const CUserSettings settings = storeNextSkin();
        Drain();
        double start = NowMs();
        switchSkin(settings);
        switching.push_back(NowMs() - start);
        Drain();
        start = NowMs();
        plainRepaint();
        repainting.push_back(NowMs() - start);
        Drain();
    }
    const double a = Median(switching), b = Median(repainting);
    std::printf("Switching skins on the main window %s, median of %d alternating runs\n", look, runs);
    std::printf("  %-44s %9.3f ms   %-18s %9.3f ms   ratio %7.2f\n", "ApplySkin and the repaint", a,
                "a plain repaint", b, a / b);
    std::printf("  %-44s %9.3f ms / %.3f ms\n", "of which: ApplySkin / the repaint", Median(applying),
                Median(painting));
    std::printf("  %-44s %9.3f ms\n", "before it, the choice stored and read back", Median(storing));
    return a / b;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int runs = std::max(argc > 1 ? _wtoi(argv[1]) : 15, 3);
    theApp.PrepareControlHosting();
    COrvynMainDlg dialog;
    theApp.m_pMainWnd = &dialog;
    if (!dialog.Create(IDD_ORVYNMAIN_DIALOG)) {
        std::fprintf(stderr, "bench_skin: no main window\n");
        return 1;
    }
    dialog.ShowWindow(SW_SHOW);
    Drain();

    size_t nextSkin = 0;
    const double loggedOut = MeasureSwitching(dialog, runs, nextSkin, "in the logged-out look");
    // Logged in, the menu, the quick-link panel's button and the bar show too.
    dialog.ShowLoggedInControls(true, CUserSettings::Read());
    Drain();
    const double loggedIn = MeasureSwitching(dialog, runs, nextSkin, "with the logged-in controls shown");
    std::printf("  aim: a skin switch at most 2 plain repaints, in either look: %s\n",
                std::max(loggedOut, loggedIn) <= 2.0 ? "met" : "not met");
    WriteUserSetting(UserEnum_UserSetting::CurrentSkin, L"TypeA");
    dialog.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    return 0;
}

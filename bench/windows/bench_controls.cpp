// Skinned controls under Wine: the region of a mask, a hover repaint of a
// skin button and one drag step of the slider, each against a reference
// measured in the same run (the GetPixel-per-pixel region; a plain BitBlt of
// the same size to the same window).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/windows/BenchSupport.h"
#include "controls/BitmapSlider.h"
#include "controls/xSkinButton.h"
#include "core/SkinPaths.h"
#include "tests/controls/ControlsFixtures.h"

using controls_fixtures::WriteBmp;

namespace {

// Median of runs, each timing `repeat` calls.
double MedianMs(int runs, int repeat, const std::function<void()>& work)
{
    work();  // warm up
    // Each entry is the mean of one run's `repeat` calls; the median is then taken over these
    // per-run means.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = NowMs();
        for (int j = 0; j < repeat; ++j)
            work();
        times.push_back((NowMs() - start) / repeat);
    }
    // With an odd run count the middle index is the true median, e.g. 51 runs give index 25. With
    // an even count it is the upper of the two middle values. `runs` must be at least 1, or the
    // index reads past an empty vector.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of two kinds of work timed in alternating runs, so that both see
// the same conditions (other load, the platform's deferred screen updates).
std::pair<double, double> PairedMediansMs(int runs, int repeat, const std::function<void()>& measured,
                                          const std::function<void()>& reference)
{
    // Both kinds of work are warmed up once before any timing.
    measured();
    reference();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        // Within each run the measured work goes first and the reference second, so a slow stretch
        // affects both series.
        for (int which = 0; which < 2; ++which) {
            const auto& work = which == 0 ? measured : reference;
            double start = NowMs();
            for (int j = 0; j < repeat; ++j)
                work();
            (which == 0 ? a : b).push_back((NowMs() - start) / repeat);
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// A ratio above 1 means the measured work took longer than its reference.
void Report(const char* name, double ours, const char* referenceName, double reference)
{
    std::printf("%-34s %9.3f ms   %-26s %9.3f ms   ratio %7.3f\n", name, ours, referenceName, reference,
                ours / reference);
}

// Black inside the circle of radius size/2 centred at (r, r), white outside. For size 64, r = 32:
// pixel (32,32) gives 0 < 1024 and is black; pixel (0,0) gives 2048 and is white.
COLORREF Disc(int size, int x, int y)
{
    const int r = size / 2;
    return (x - r) * (x - r) + (y - r) * (y - r) < r * r ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// Many short runs: one opaque pixel in three, scattered.
COLORREF Noise(int x, int y) { return ((x * 7 + y * 13 + (x * y) % 5) % 3) == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255); }

// A shape whose first letter is 'd' gives the disc; any other shape gives the noise. Unlike the
// paint benches, the two timings here run one after the other, each with its own run count.
void BenchRegion(const CString& folder, const char* shape, int size, int runs, int referenceRuns)
{
    CString path;
    path.Format(L"%s\\mask%d.bmp", folder.GetString(), size);
    const bool disc = shape[0] == 'd';
    WriteBmp(path, size, size, [size, disc](int x, int y) { return disc ? Disc(size, x, y) : Noise(x, y); });
    CBitmap mask;
    // If the bitmap cannot be loaded, no line is printed for this size.
    if (!LoadBitmapFile(mask, path))
        return;
    // Each region is deleted straight away, so GDI handles do not pile up over the runs.
    auto ours = [&] { ::DeleteObject(CreateRegionFromMask(mask, RGB(255, 255, 255))); };
    auto naive = [&] { ::DeleteObject(controls_fixtures::NaiveRegionFromMask(mask, RGB(255, 255, 255))); };
    char name[64];
    std::snprintf(name, sizeof(name), "region %dx%d %s", size, size, shape);
    Report(name, MedianMs(runs, 1, ours), "GetPixel per pixel", MedianMs(referenceRuns, 1, naive));
}

// The reference paint: a window whose whole paint pass is one BitBlt of the
// same size, repainted the same way (invalidate, update).
class CBlitWindow : public CWnd {
public:
    // Returns false if either the child window (id 2) or its bitmap of the client size cannot be
    // made.
    bool Create(HWND parent, const RECT& rect)
    {
        if (!CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, rect, parent, 2))
            return false;
        CClientDC screen(m_hWnd);
        return m_picture.CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
    }

protected:
    // WM_PAINT and WM_PRINTCLIENT both use this one routine, so the on-screen and in-memory
    // references do the same single BitBlt.
    void PaintTo(HDC dc)
    {
        CMemoryDC source(dc);
        CSelectObject select(source, m_picture);
        RECT client = GetClientRect();
        ::BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
    }
    LRESULT OnPaint(WPARAM, LPARAM)
    {
        CPaintDC paint(m_hWnd);
        PaintTo(paint);
        return 0;
    }
    LRESULT OnPrintClient(WPARAM wParam, LPARAM)
    {
        PaintTo(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    // Reporting the background as erased keeps any erase cost out of the reference paint.
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_picture;
};

BEGIN_MESSAGE_MAP(CBlitWindow, CWnd)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_MAP()

void Repaint(CWnd& window)
{
    // Invalidating without erase and then calling UpdateWindow runs WM_PAINT synchronously.
    // GdiFlush then forces batched GDI calls to finish inside the timed span.
    window.Invalidate(FALSE);
    window.UpdateWindow();
    ::GdiFlush();
}

// The paint routine alone, into a memory bitmap (WM_PRINTCLIENT): no
// window-system cost, which under Wine includes deferred screen updates.
void RenderToMemory(CWnd& window, HDC memory)
{
    // SendMessage returns only after the paint routine has drawn into `memory`.
    window.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::GdiFlush();
}

// One line for the window repaint, one for the paint routine into memory.
void BenchPaint(const char* name, const char* referenceName, CWnd& control, CWnd& reference, int width, int height,
                const std::function<void()>& step)
{
    // 21 alternating runs of 50 calls each. On screen the control's step, which invalidates or
    // drags, is followed by UpdateWindow. The reference is invalidated and updated in the same
    // way.
    auto onScreen = PairedMediansMs(
        21, 50, [&] { step(); control.UpdateWindow(); ::GdiFlush(); }, [&] { Repaint(reference); });
    Report(name, onScreen.first, referenceName, onScreen.second);

    // One canvas of the control's size, compatible with the screen, receives both the control's
    // and the reference's paint.
    CClientDC screen(nullptr);
    CMemoryDC memory(screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(screen, width, height);
    CSelectObject select(memory, canvas);
    auto inMemory = PairedMediansMs(
        21, 50, [&] { step(); RenderToMemory(control, memory); }, [&] { RenderToMemory(reference, memory); });
    Report("  same, paint routine into memory", inMemory.first, "  same, into memory", inMemory.second);
}

}  // namespace

int main()
{
    ::SetProcessDPIAware();
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    CString folder;
    // The folder is named by the process id, so separate runs do not share bitmap files.
    folder.Format(L"%sorvyn-bench-%lu", temp, ::GetCurrentProcessId());
    ::CreateDirectoryW(folder, nullptr);

    std::printf("Skinned controls, median times under this platform\n\n");
    // Larger masks get fewer runs. The noise mask's per-pixel reference runs only once.
    BenchRegion(folder, "disc", 64, 51, 11);
    BenchRegion(folder, "disc", 512, 21, 3);
    BenchRegion(folder, "noise", 512, 11, 1);

    controls_fixtures::CLoggingParent parent;
    if (!parent.Create(RECT{50, 50, 450, 250}))
        return 1;

    // Skin button 64 x 64: a hover repaint, plain and through a mask.
    CString normal = folder + L"\\normal.bmp", over = folder + L"\\over.bmp", mask = folder + L"\\mask.bmp";
    // x * 4 reaches 252 at x = 63, so every channel stays within 0..255.
    WriteBmp(normal, 64, 64, [](int x, int y) { return RGB(x * 4, y * 4, 128); });
    WriteBmp(over, 64, 64, [](int x, int y) { return RGB(128, x * 4, y * 4); });
    WriteBmp(mask, 64, 64, [](int x, int y) { return Disc(64, x, y); });
    CBlitWindow buttonReference;
    buttonReference.Create(parent.m_hWnd, RECT{100, 10, 164, 74});
    for (bool masked : {false, true}) {
        CxSkinButton button;
        button.CreateEx(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 74, 74}, parent.m_hWnd, 1);
        // The sixth image is the mask in the masked pass and an empty path in the plain one.
        button.SetSkin(normal, normal, over, normal, normal, masked ? mask : CString(), 0, 0, 0);
        // The real cursor is placed over the button's centre and a mouse move is sent, so the
        // button enters its hover state before timing. If it does not, a notice is printed and the
        // bench still runs.
        POINT centre{32, 32};
        ::ClientToScreen(button.m_hWnd, &centre);
        ::SetCursorPos(centre.x, centre.y);
        Drain();
        button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(32, 32));
        if (!button.IsHovering())
            std::printf("(the button is not hovering: the pointer is not over it)\n");
        BenchPaint(masked ? "button hover repaint 64x64, mask" : "button hover repaint 64x64",
                   "paint of one BitBlt 64x64", button, buttonReference, 64, 64, [&] { button.Invalidate(FALSE); });
        button.DestroyWindow();
        Drain();
    }
    buttonReference.DestroyWindow();

    // Slider 200 x 20 with a 10 x 20 thumb: one drag step and its repaint.
    CString channel = folder + L"\\channel.bmp", active = folder + L"\\active.bmp", thumb = folder + L"\\thumb.bmp";
    WriteBmp(channel, 200, 20, [](int x, int) { return RGB(x, 100, 100); });
    WriteBmp(active, 200, 20, [](int x, int) { return RGB(100, x, 100); });
    // y * 10 reaches 190 at y = 19.
    WriteBmp(thumb, 10, 20, [](int, int y) { return RGB(200, 0, y * 10); });
    CBitmapSlider slider;
    slider.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 100, 210, 120}, parent.m_hWnd, 1008);
    slider.LoadChannelImages(channel, active);
    slider.LoadThumbImages(thumb, thumb);
    slider.ShowFocusRectangle(false);
    slider.SetLimits(30, 255);
    slider.SetPosition(30);
    slider.UpdateWindow();
    CBlitWindow sliderReference;
    sliderReference.Create(parent.m_hWnd, RECT{10, 130, 210, 150});
    // The button-down at x = 5 starts a drag, which the following MK_LBUTTON moves continue.
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    int x = 5, direction = 1;
    // x bounces between 5 and 195 one pixel per step. From 194 it becomes 195 and the direction
    // flips, so the next step gives 194.
    auto dragStep = [&] {
        x += direction;
        if (x >= 195 || x <= 5)
            direction = -direction;
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 5));
    };
    BenchPaint("slider drag step 200x20", "paint of one BitBlt 200x20", slider, sliderReference, 200, 20, dragStep);
    // The button-up ends the drag before the slider is destroyed.
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
    Drain();  // the posted WM_SLIDER_MOVING
    slider.DestroyWindow();
    sliderReference.DestroyWindow();

    parent.DestroyWindow();
    Drain();
    // Only the .bmp files this program wrote are deleted. RemoveDirectoryW then fails if anything
    // else was left in the folder.
    CString pattern = folder + L"\\*.bmp";
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            ::DeleteFileW(folder + L"\\" + found.cFileName);
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder);
    return 0;
}

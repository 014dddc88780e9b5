/*
 * Measures how the two dialog templates that the skin pictures must fit
 * come out in pixels on the machine it runs on (font substitutes included).
 *
 * Build: i686-w64-mingw32-gcc-posix -municode -o dlgunits.exe dlgunits.c -lgdi32 -luser32
 * Run:   wine dlgunits.exe   (see skins/README.md for the prefix set-up)
 *
 * Each template is built in memory with DS_SETFONT and one STATIC per
 * control rectangle, so the numbers printed are what the dialog manager
 * really creates, not a formula.  MapDialogRect results are printed beside
 * them: they differ where rounding position and size separately differs
 * from rounding the right edge.
 */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

typedef struct {
    const char *name;
    short x, y, cx, cy;
} Rect;

static const Rect kMain[] = {
    {"1000 browser", 3, 14, 97, 181},
    {"1001 Ico_Close", 92, 3, 8, 14},
    {"1002 Ico_Down", 83, 3, 8, 14},
    {"1003 Ico_Set", 73, 3, 8, 14},
    {"1008 Img_Clearb", 55, 5, 13, 14},
    {"1007 Btn_Quick", 3, 197, 18, 9},
    {"1009 bar 1", 36, 197, 7, 9},
    {"1010 bar 2", 47, 197, 7, 9},
    {"1011 bar 3", 58, 197, 7, 9},
    {"1012 bar 4", 69, 197, 7, 9},
    {"1013 bar 5", 80, 197, 7, 9},
    {"1014 bar 6", 91, 197, 7, 9},
    {"1015 panel r1c1", 7, 227, 8, 9},
    {"1016 panel r1c2", 21, 227, 8, 9},
    {"1017 panel r1c3", 35, 227, 8, 9},
    {"1018 panel r1c4", 49, 227, 8, 9},
    {"1019 panel r1c5", 65, 227, 8, 9},
    {"1020 panel r2c1", 7, 250, 8, 9},
    {"1021 panel r2c2", 21, 250, 8, 9},
    {"1022 panel r2c3", 35, 250, 8, 9},
    {"1023 panel r2c4", 49, 250, 8, 9},
    {"1024 panel r2c5", 65, 250, 8, 9},
    {"1025 Btn_Quick_D", 84, 258, 7, 9},
    {"1026 Btn_Quick_X", 93, 214, 7, 9},
    {"1027 Img_Error", 3, 13, 18, 9},
};

static const Rect kSetting[] = {
    {"1001 Setup_Tab01", 8, 22, 16, 14},
    {"1002 Setup_Tab02", 42, 22, 16, 14},
    {"1030 Setup_Tab_Bg", 81, 22, 51, 6},
    {"1010 check autorun", 18, 47, 104, 10},
    {"1011 check topmost", 18, 60, 76, 10},
    {"1003 Bg_Clear", 9, 82, 15, 13},
    {"1005 Txt_Clear", 38, 98, 15, 14},
    {"1029 Img_Set_Clearb", 61, 98, 15, 13},
    {"1006 Txt_NotClear", 185, 98, 15, 14},
    {"1007 Bg_Skin", 9, 125, 15, 13},
    {"1012 Skin_TypeA", 16, 143, 16, 10},
    {"1013 Skin_TypeB", 46, 143, 16, 10},
    {"1019 Skin_TypeH", 226, 143, 16, 10},
    {"1020 Img_Line_Bot", 8, 177, 232, 6},
    {"1004 Btn_Define", 94, 186, 17, 14},
    {"1008 Btn_Cancel", 121, 186, 18, 14},
    {"1009 Btn_Apply", 148, 186, 13, 14},
    {"1031 hint", 19, 48, 205, 8},
    {"1021 list hidden", 33, 66, 65, 92},
    {"1027 list shown", 137, 65, 65, 92},
    {"1022 Btn_Add", 103, 92, 17, 14},
    {"1023 Btn_Delete", 103, 106, 17, 14},
    {"1032 label order", 135, 160, 41, 8},
    {"1025 Btn_Up", 176, 160, 10, 13},
    {"1026 Btn_Down", 189, 160, 10, 13},
    {"1028 Ico_X", 254, 3, 6, 8},
};

static const Rect kPopup[] = {
    {"1000 browser", 0, 0, 169, 99},
};

static WORD *PutString(WORD *p, const wchar_t *s)
{
    do {
        *p++ = (WORD)*s;
    } while (*s++);
    return p;
}

/* Items of a DLGTEMPLATE start on DWORD boundaries. */
static WORD *AlignDword(WORD *p)
{
    return (WORD *)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);
}

static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    (void)h; (void)m; (void)w; (void)l;
    return m == WM_INITDIALOG;
}

static void Measure(const char *title, DWORD style, DWORD exStyle, short cx, short cy,
                    WORD points, const wchar_t *face, const Rect *rects, int n)
{
    static WORD buf[8192];
    memset(buf, 0, sizeof buf);
    DLGTEMPLATE *t = (DLGTEMPLATE *)buf;
    t->style = style | DS_SETFONT;
    t->dwExtendedStyle = exStyle;
    t->cdit = (WORD)n;
    t->cx = cx;
    t->cy = cy;
    WORD *p = (WORD *)(t + 1);
    *p++ = 0;          /* no menu */
    *p++ = 0;          /* default class */
    *p++ = 0;          /* no title */
    *p++ = points;
    p = PutString(p, face);
    for (int i = 0; i < n; ++i) {
        p = AlignDword(p);
        DLGITEMTEMPLATE *it = (DLGITEMTEMPLATE *)p;
        it->style = WS_CHILD | WS_VISIBLE | SS_LEFT;
        it->x = rects[i].x;
        it->y = rects[i].y;
        it->cx = rects[i].cx;
        it->cy = rects[i].cy;
        it->id = (WORD)(100 + i);
        p = (WORD *)(it + 1);
        *p++ = 0xFFFF;
        *p++ = 0x0082; /* STATIC */
        *p++ = 0;      /* no text */
        *p++ = 0;      /* no creation data */
    }

    HWND dlg = CreateDialogIndirectW(GetModuleHandleW(NULL), t, NULL, Proc);
    if (!dlg) {
        printf("%s: CreateDialogIndirect failed (%lu)\n", title, GetLastError());
        return;
    }

    RECT unit = {0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    HFONT font = (HFONT)SendMessageW(dlg, WM_GETFONT, 0, 0);
    LOGFONTW lf = {0};
    GetObjectW(font, sizeof lf, &lf);
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm = {0};
    GetTextMetricsW(dc, &tm);
    wchar_t realFace[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, realFace);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);

    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    RECT whole = {0, 0, cx, cy};
    MapDialogRect(dlg, &whole);

    printf("== %s: %d x %d DLU, %u pt\n", title, cx, cy, points);
    char faceUtf8[LF_FACESIZE * 3];
    WideCharToMultiByte(CP_UTF8, 0, realFace, -1, faceUtf8, sizeof faceUtf8, NULL, NULL);
    printf("font: lfHeight %ld, selected face \"%s\", tmHeight %ld, tmAveCharWidth %ld\n",
           lf.lfHeight, faceUtf8, tm.tmHeight, tm.tmAveCharWidth);
    printf("base units: 4 x 8 DLU = %ld x %ld px\n", unit.right, unit.bottom);
    printf("window %ld x %ld px, client %ld x %ld px, MapDialogRect %ld x %ld px\n",
           wr.right - wr.left, wr.bottom - wr.top, cr.right, cr.bottom, whole.right, whole.bottom);
    printf("%-22s %-18s %-18s %s\n", "control", "DLU x,y,w,h", "created px", "MapDialogRect px");
    for (int i = 0; i < n; ++i) {
        HWND c = GetDlgItem(dlg, 100 + i);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(NULL, dlg, (POINT *)&r, 2);
        RECT m = {rects[i].x, rects[i].y, rects[i].x + rects[i].cx, rects[i].y + rects[i].cy};
        MapDialogRect(dlg, &m);
        char d[32], a[32];
        snprintf(d, sizeof d, "%d,%d,%d,%d", rects[i].x, rects[i].y, rects[i].cx, rects[i].cy);
        snprintf(a, sizeof a, "%ld,%ld,%ld,%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
        printf("%-22s %-18s %-18s %ld,%ld,%ld,%ld\n", rects[i].name, d, a,
               m.left, m.top, m.right - m.left, m.bottom - m.top);
    }
    DestroyWindow(dlg);
}

/* Base units of an empty dialog in FACE at POINTS, to tell which real font a
 * substituted name ends up as. */
static void BaseUnits(const wchar_t *face, WORD points)
{
    static WORD buf[256];
    memset(buf, 0, sizeof buf);
    DLGTEMPLATE *t = (DLGTEMPLATE *)buf;
    t->style = WS_POPUP | DS_SETFONT;
    t->cx = 10;
    t->cy = 10;
    WORD *p = (WORD *)(t + 1) + 3;
    *p++ = points;
    PutString(p, face);
    HWND dlg = CreateDialogIndirectW(GetModuleHandleW(NULL), t, NULL, Proc);
    RECT unit = {0, 0, 4, 8};
    if (dlg)
        MapDialogRect(dlg, &unit);
    char name[LF_FACESIZE * 3];
    WideCharToMultiByte(CP_UTF8, 0, face, -1, name, sizeof name, NULL, NULL);
    printf("%-14s %2u pt: 4 x 8 DLU = %ld x %ld px%s\n", name, points, unit.right, unit.bottom,
           dlg ? "" : " (dialog failed)");
    if (dlg)
        DestroyWindow(dlg);
}

int wmain(void)
{
    /* Template 102: popup, visible, no frame; font 굴림 9 pt. */
    Measure("template 102 (main window)", WS_POPUP, WS_EX_APPWINDOW, 104, 277, 9,
            L"\xAD74\xB9BC", kMain, (int)(sizeof kMain / sizeof kMain[0]));
    /* Template 137: popup without caption or border; font MS Shell Dlg 8 pt. */
    Measure("template 137 (settings)", WS_POPUP, 0, 268, 207, 8, L"MS Shell Dlg",
            kSetting, (int)(sizeof kSetting / sizeof kSetting[0]));
    /* Template 139: the popup has no pictures, but its size follows the
     * same units; with caption and modal frame, tool window. */
    Measure("template 139 (popup)", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_FIXEDSYS,
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 169, 100, 8, L"MS Shell Dlg",
            kPopup, (int)(sizeof kPopup / sizeof kPopup[0]));
    printf("== base units by face\n");
    BaseUnits(L"\xAD74\xB9BC", 9);
    BaseUnits(L"NanumGothicCoding", 9);
    BaseUnits(L"NanumGothic", 9);
    BaseUnits(L"MS Shell Dlg", 8);
    BaseUnits(L"NanumGothicCoding", 8);
    BaseUnits(L"NanumGothic", 8);
    BaseUnits(L"NoSuchFace", 9); /* what a missing substitute gives */
    HDC screen = GetDC(NULL);
    printf("LOGPIXELSY %d\n", GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(NULL, screen);
    return 0;
}

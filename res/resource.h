// Resource and control ids shared by the resource script and the code.
#pragma once

// Dialog templates
#define IDD_ORVYNMAIN_DIALOG        102
#define IDD_SETTING_DIALOG          137
// The template CPopupDlg passes to its base class.
#define IDD_POPUP_DIALOG            139

// Menus
#define IDR_TRAY_MENU               132
#define IDR_MAIN_MENU               138

// Icons
#define IDI_MAINFRAME               141
#define IDI_TRAY_ONLINE             142
#define IDI_TRAY_OFFLINE            146

// Main window controls
#define IDC_WEB_BROWSER             1000
#define IDC_BTN_CLOSE               1001
#define IDC_BTN_MINIMIZE            1002
#define IDC_BTN_MENU                1003
#define IDC_BTN_QUICK               1007
#define IDC_SLIDER_OPACITY          1008
#define IDC_QUICKLINK_1             1009   // the quick-link bar, left to right
#define IDC_QUICKLINK_2             1010
#define IDC_QUICKLINK_3             1011
#define IDC_QUICKLINK_4             1012
#define IDC_QUICKLINK_5             1013
#define IDC_QUICKLINK_6             1014
// Code may step from FIRST to LAST, so the six quick-link ids must stay consecutive, 1009 to 1014,
// in the bar's left-to-right order.
#define IDC_QUICKLINK_FIRST         IDC_QUICKLINK_1
#define IDC_QUICKLINK_LAST          IDC_QUICKLINK_6
#define IDC_PANEL_ICON_1            1015   // the panel's ten services, in the service list's order
#define IDC_PANEL_ICON_2            1016
#define IDC_PANEL_ICON_3            1017
#define IDC_PANEL_ICON_4            1018
#define IDC_PANEL_ICON_5            1019
#define IDC_PANEL_ICON_6            1020
#define IDC_PANEL_ICON_7            1021
#define IDC_PANEL_ICON_8            1022
#define IDC_PANEL_ICON_9            1023
#define IDC_PANEL_ICON_10           1024
// The same holds for the ten panel ids, 1015 to 1024: a range walk from FIRST to LAST reaches each
// service once, in the list's order.
#define IDC_PANEL_ICON_FIRST        IDC_PANEL_ICON_1
#define IDC_PANEL_ICON_LAST         IDC_PANEL_ICON_10
#define IDC_BTN_QUICK_DONE          1025
#define IDC_BTN_QUICK_CLOSE         1026
#define IDC_IMG_OFFLINE             1027

// Settings dialog controls
#define IDC_SET_TAB_GENERAL         1001
// These reuse numbers of the main window's ids (1001 to 1027); control ids need to be unique only
// among one dialog's children, so they do not clash.
#define IDC_SET_TAB_QUICKLINK       1002
#define IDC_SET_IMG_OPACITY         1003
#define IDC_SET_OK                  1004
#define IDC_SET_TXT_CLEAR           1005
#define IDC_SET_TXT_NOTCLEAR        1006
#define IDC_SET_IMG_SKIN            1007
#define IDC_SET_CANCEL              1008
#define IDC_SET_APPLY               1009
#define IDC_SET_RUN_AT_STARTUP      1010
#define IDC_SET_TOPMOST             1011
#define IDC_SET_SKIN_1              1012   // the eight skins, TypeA to TypeH
#define IDC_SET_SKIN_2              1013
#define IDC_SET_SKIN_3              1014
#define IDC_SET_SKIN_4              1015
#define IDC_SET_SKIN_5              1016
#define IDC_SET_SKIN_6              1017
#define IDC_SET_SKIN_7              1018
#define IDC_SET_SKIN_8              1019
// CSettingDlg binds IDC_SET_SKIN_FIRST + i for i from 0 to 7, so these eight ids must stay
// consecutive and in skin order; an id inserted between them would bind the wrong button.
#define IDC_SET_SKIN_FIRST          IDC_SET_SKIN_1
#define IDC_SET_SKIN_LAST           IDC_SET_SKIN_8
#define IDC_SET_LINE_BOTTOM         1020
#define IDC_SET_LIST_HIDDEN         1021
#define IDC_SET_ADD                 1022
#define IDC_SET_REMOVE              1023
#define IDC_SET_UP                  1025
#define IDC_SET_DOWN                1026
#define IDC_SET_LIST_SHOWN          1027
// The settings dialog routes this id to the same handler as IDC_SET_CANCEL, so closing writes
// nothing.
#define IDC_SET_CLOSE               1028
#define IDC_SET_SLIDER_OPACITY      1029
#define IDC_SET_TAB_STRIP           1030
#define IDC_SET_TXT_HINT            1031
#define IDC_SET_TXT_ORDER           1032

// Commands of the tray menu (132), the main menu (138) and a few without a menu
#define ID_TRAY_SETTINGS            32771
// Tray and main-menu entries with like meanings (settings, hide, logout, exit) have separate ids;
// a message-map entry for one does not receive the other.
#define ID_TRAY_HIDE                32772
#define ID_TRAY_TOPMOST             32773
#define ID_TRAY_LOGIN               32774
#define ID_TRAY_LOGOUT              32775
#define ID_TRAY_OPEN                32776
#define ID_TRAY_EXIT                32777
#define ID_MENU_SETTINGS            32785
#define ID_MENU_LOGOUT              32791
#define ID_MENU_HIDE                32792
#define ID_MENU_EXIT                32793
#define ID_MENU_PHONEINFO           32794
#define ID_AUTOSIGNUP               32795
#define ID_MENU_SERVICEZONE         32796
#define ID_PHONECOLOR               32797
#define ID_MENU_FAQ                 32798
#define ID_MENU_QANDA               32799
#define ID_SHOW_CURRENT_DIRECTORY   32800

// The framework's help command
#define ID_HELP                     0xE146

// The hosted-control window class: its window text names the CLSID.
#define AFX_AXHOST_CLASS            "AxHost"
// The CLSID in its braced string form, as a window of AFX_AXHOST_CLASS carries it in its window
// text; a text comparison needs this exact spelling.
#define CLSID_WEBBROWSER_TEXT       "{8856F961-340A-11D0-A96B-00C04FD705A2}"

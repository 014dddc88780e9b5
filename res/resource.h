// Resource and control ids shared by the resource script and the code.
#pragma once

// Dialog templates
#define IDD_ORVYNMAIN_DIALOG        102
#define IDD_SETTING_DIALOG          137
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
#define IDC_QUICKLINK_FIRST         1009
#define IDC_QUICKLINK_LAST          1014
#define IDC_PANEL_ICON_FIRST        1015
#define IDC_PANEL_ICON_LAST         1024
#define IDC_BTN_QUICK_DONE          1025
#define IDC_BTN_QUICK_CLOSE         1026
#define IDC_IMG_OFFLINE             1027

// Commands of the tray menu (132), the main menu (138) and a few without a menu
#define ID_TRAY_SETTINGS            32771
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
#define CLSID_WEBBROWSER_TEXT       "{8856F961-340A-11D0-A96B-00C04FD705A2}"

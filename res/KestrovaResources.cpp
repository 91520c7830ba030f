/*
 * Builds the program's menus, accelerators, toolbar, pictures, dialog, texts and version record as
 * constant tables and hands them out through one function. Small tables of items come first,
 * resource tables then tie them to the numbers in Resource.h, and kModule gathers those tables at
 * the end. The tables are constinit or constexpr, so they are complete before any code runs and
 * need no start-up call of their own. One command number links a menu item, its key, its toolbar
 * button and its text, so a change to a command usually touches several tables.
 */
#include "KestrovaResources.h"

#include "Resource.h"

#include <AfxRes.h>
#include <WinUser.h>

namespace {

// Bytes of toolbar.bmp, kestrova.ico, kestrova_large.ico and kestrova_doc.ico,
// embedded at build time (make_images.py draws them).
constexpr unsigned char kToolbarBmp[] = {
#include "toolbar.bmp.inc"
};
// The array takes its length from the included bytes, so a redrawn picture needs no size changed
// here.
constexpr unsigned char kKestrovaIco[] = {
#include "kestrova.ico.inc"
};
constexpr unsigned char kKestrovaLargeIco[] = {
#include "kestrova_large.ico.inc"
};
// Reached through IDR_KestrovaTYPE, apart from the two application icons that share IDR_MAINFRAME.
constexpr unsigned char kKestrovaDocIco[] = {
#include "kestrova_doc.ico.inc"
};

// A flat list that stands for a tree: MF_POPUP opens a submenu and MF_END marks the last item of a
// level. MF_END on ID_APP_EXIT closes the file menu, so the edit entry after it is back on the
// menu bar; the help entry carries both flags because it is the bar's last. An item added after
// the last one must take over its MF_END. The key named after a tab is only text;
// kMainAccelerators makes it work.
constinit const MenuItemTemplate kMainMenu[] = {
    {MF_POPUP, 0, "ファイル(&F)"},
    {0, ID_FILE_NEW, "新規作成\tCtrl+N(&N)"},
    {0, ID_FILE_OPEN, "開く...\tCtrl+O(&O)"},
    {0, ID_FILE_SAVE, "上書き保存\tCtrl+S(&S)"},
    {0, ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
    {0, 0, ""},
    {MF_GRAYED, ID_FILE_MRU_FILE1, "最近使ったファイル"},
    {0, 0, ""},
    {MF_END, ID_APP_EXIT, "アプリケーションの終了(&X)"},
    {MF_POPUP, 0, "編集(&E)"},
    {0, ID_EDIT_UNDO, "元に戻す\tCtrl+Z(&U)"},
    {0, 0, ""},
    {0, ID_EDIT_CUT, "切り取り\tCtrl+X(&T)"},
    {0, ID_EDIT_COPY, "コピー\tCtrl+C(&C)"},
    {MF_END, ID_EDIT_PASTE, "貼り付け\tCtrl+V(&P)"},
    {MF_POPUP, 0, "表示(&V)"},
    {0, ID_VIEW_TOOLBAR, "ツール バー(&T)"},
    {MF_END, ID_VIEW_STATUS_BAR, "ステータス バー(&S)"},
    {MF_POPUP | MF_END, 0, "ヘルプ(&H)"},
    {MF_END, ID_APP_ABOUT, "バージョン情報 Kestrova(&A)..."},
};

// IDR_MAINFRAME is used again in the tables below; the kind of resource keeps the entries apart,
// not the number.
constinit const MenuResource kMenus[] = {{IDR_MAINFRAME, kMainMenu}};

// With FVIRTKEY the key is a virtual-key code, which for a letter equals its capital: 'N' is the N
// key, while 'n' (0x6E) would be VK_DECIMAL.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// Undo, cut, copy and paste each have a second, older key, such as Alt+Backspace for undo.
// ACCEL_END belongs on the last row only and must move when a row is added below it.
constinit const AccelEntry kMainAccelerators[] = {
    {kCtrl, 'N', ID_FILE_NEW},
    {kCtrl, 'O', ID_FILE_OPEN},
    {kCtrl, 'S', ID_FILE_SAVE},
    {kCtrl, 'Z', ID_EDIT_UNDO},
    {kCtrl, 'X', ID_EDIT_CUT},
    {kCtrl, 'C', ID_EDIT_COPY},
    {kCtrl, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {kCtrl, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT | ACCEL_END, VK_F6, ID_PREV_PANE},
};

constinit const AccelResource kAccelerators[] = {{IDR_MAINFRAME, kMainAccelerators}};

// The fourth word, 10, is the number of entries that follow, the two separators included: eight
// buttons and two gaps. Change it together with the list.
constinit const WORD kMainToolbar[] = {
    1, 16, 15, 10,
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
    ID_FILE_PRINT, ID_APP_ABOUT,
};

constinit const ToolbarResource kToolbars[] = {{IDR_MAINFRAME, kMainToolbar}};

constinit const BinaryResource kBitmaps[] = {{IDR_MAINFRAME, kToolbarBmp}};

// The application icon proper holds 16 to 48 pixels; the second entry under
// its number adds the sizes that desktop shells ask a window for (task
// switchers, docks), drawn from the same picture.
constinit const BinaryResource kIcons[] = {
    {IDR_MAINFRAME, kKestrovaIco},
    {IDR_MAINFRAME, kKestrovaLargeIco},
    {IDR_KestrovaTYPE, kKestrovaDocIco},
};

constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE;
// Positions are relative to the dialog's client area: the OK button starts at 178 and is 50 wide,
// so it ends at 228, inside the width of 235 in kDialogs. The labels share -1 since nothing needs
// to address them, and the icon's picture is named by the last field.
constinit const DialogItemTemplate kAboutItems[] = {
    {kStatic | SS_ICON, 0, 0, 11, 17, 20, 20, -1, "STATIC", "", IDR_MAINFRAME},
    {kStatic | WS_GROUP | SS_NOPREFIX, 0, 0, 40, 10, 119, 8, -1, "STATIC", "Kestrova Version 1.0", 0},
    {kStatic | WS_GROUP, 0, 0, 40, 25, 119, 8, -1, "STATIC", "Copyright (C) 2026", 0},
    {kStatic | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 178, 7, 50, 16, IDOK, "BUTTON", "OK", 0},
};

// The system's DEFAULT_CHARSET, which its header defines as a macro.
constexpr BYTE kDefaultCharset = 1;
// DS_SETFONT goes with the font name and size given here; dialog units scale with that font, so
// another font changes the box's size in pixels as well.
constinit const DialogTemplate kDialogs[] = {
    {IDD_ABOUTBOX, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU) | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
     0, 0, 0, 0, 235, 55, "バージョン情報 Kestrova", "MS UI Gothic", 9, 0, 0, kDefaultCharset, kAboutItems},
};

// Shared by the sixteen recent-file commands; without a line feed, the whole text is the prompt.
constexpr std::string_view kMruPrompt = "指定のファイルを開く";

// In a command's text the line feed parts the status bar prompt from the tooltip. The
// IDR_MAINFRAME string is different: its six line feeds make seven fields read by position, so the
// empty ones must stay or the later names would shift.
constinit const StringResource kStrings[] = {
    {IDR_MAINFRAME, "Kestrova\n\nKestrova\n\n\nKestrova.Document\nKestrova.Document"},
    {AFX_IDS_APP_TITLE, "Kestrova"},
    {AFX_IDS_IDLEMESSAGE, "レディ"},
    {IDS_VIEW_DESCRIPTION,
     "左ドラッグで回転、中ドラッグで移動、ホイールでズーム、右クリックで頂点・辺・面を選択します"},
    {ID_FILE_NEW, "新規にファイルを作成\n新規ファイル"},
    {ID_FILE_OPEN, "既存のファイルを開く\n開く"},
    {ID_FILE_CLOSE, "作業中のファイルを閉じる\n閉じる"},
    {ID_FILE_SAVE, "作業中のファイルを上書きして保存\n保存"},
    {ID_FILE_SAVE_AS, "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {ID_FILE_MRU_FILE1, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 1, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 2, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 3, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 4, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 5, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 6, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 7, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 8, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 9, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 10, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 11, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 12, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 13, kMruPrompt},
    {ID_FILE_MRU_FILE1 + 14, kMruPrompt},
    {ID_FILE_MRU_FILE16, kMruPrompt},
    {ID_EDIT_CLEAR, "選択範囲を消去\n消去"},
    {ID_EDIT_CLEAR_ALL, "すべて消去\nすべて消去"},
    {ID_EDIT_COPY, "選択範囲をコピーしてクリップボードに保存\n保存"},
    {ID_EDIT_CUT, "選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {ID_EDIT_FIND, "指定した文字列を検索\n検索"},
    {ID_EDIT_PASTE, "クリップボードの内容を貼り付け\n貼り付け"},
    {ID_EDIT_REPEAT, "直前に行った動作を繰り返す\n繰り返し"},
    {ID_EDIT_REPLACE, "指定した文字列を別の文字列で置換\n置換"},
    {ID_EDIT_SELECT_ALL, "ファイル内のすべてを選択\nすべて選択"},
    {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
    {ID_EDIT_REDO, "直前に元に戻した動作をやり直す\nやり直し"},
    {ID_WINDOW_SPLIT, "作業中のウィンドウを分割\n分割"},
    {ID_APP_ABOUT, "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    // The backslash is a character of the text: there is no line feed, so
    // all of it is the prompt.
    {ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\\終了"},
    {ID_NEXT_PANE, "次のウィンドウ ペインに切り替える\n次のペイン"},
    {ID_PREV_PANE, "前のウィンドウ ペインに切り替える\n前のペイン"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_VIEW_TOOLBAR, "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ステータス バーの 表示/非表示\nステータス バーの表示切り替え"},
    {AFX_IDS_SCSIZE, "ウィンドウのサイズを変更"},
    {AFX_IDS_SCMOVE, "ウィンドウの位置を変更"},
    {AFX_IDS_SCMINIMIZE, "ウィンドウを最小化する"},
    {AFX_IDS_SCMAXIMIZE, "ウィンドウを最大化する"},
    {AFX_IDS_SCNEXTWINDOW, "次のウィンドウに切り替える"},
    {AFX_IDS_SCPREVWINDOW, "前のウィンドウに切り替える"},
    {AFX_IDS_SCCLOSE, "作業中のウィンドウを閉じ、変更したファイルの保存を指示"},
    {AFX_IDS_SCRESTORE, "ウィンドウを通常のサイズに戻す"},
    {AFX_IDS_SCTASKLIST, "タスク一覧をアクティブにする"},
};

constinit const VersionString kVersionStrings[] = {
    {"FileDescription", "Kestrova アプリケーション"},
    {"FileVersion", "1.0.0.1"},
    {"InternalName", "Kestrova"},
    {"LegalCopyright", "Copyright (C) 2026"},
    {"OriginalFilename", "kestrova"},
    {"ProductName", "Kestrova アプリケーション"},
    {"ProductVersion", "1.0.0.1"},
};

constexpr WORD LANG_JAPANESE_JAPAN = 0x0411;
// In hexadecimal 932 is 03A4, so with the language above the pair reads 041103A4, the form Windows
// uses to name a block of version strings.
constexpr WORD CP_SHIFT_JIS = 932;
constinit const VersionResource kVersion{
    {1, 0, 0, 1}, {1, 0, 0, 1}, LANG_JAPANESE_JAPAN, CP_SHIFT_JIS, kVersionStrings,
};

// The fields are filled by position, so the order must follow ResourceModule's. kVersion is passed
// by address, which stays valid because it has static storage.
constinit const ResourceModule kModule{
    kStrings, kMenus, kAccelerators, kToolbars, kBitmaps, kIcons, kDialogs, &kVersion,
};

}  // namespace

// Each call returns the same constant object, so callers may keep the reference.
const ResourceModule& KestrovaResources() noexcept { return kModule; }

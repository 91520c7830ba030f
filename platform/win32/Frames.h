// The native windows of a frame and of the bars in it: the main window with
// its menu bar, accelerators and icon, the toolbar (docking and floating),
// the status bar.
#pragma once

#include <NativeWindow.h>

namespace platform::win32 {

FrameWindowHost* CreateFrameWindow(CWnd* pWnd);
ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle);
StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle);

}  // namespace platform::win32

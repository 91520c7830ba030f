// Numbers of the application's own resources.
#pragma once

#include <AfxTypes.h>

// Menu, accelerators, toolbar and its bitmap, icon and document string of the main frame.
inline constexpr UINT IDR_MAINFRAME = 128;
// The document type's icon.
inline constexpr UINT IDR_KestrovaTYPE = 129;
// The About box.
inline constexpr UINT IDD_ABOUTBOX = 100;
// What the mouse does in the view, for screen readers.
inline constexpr UINT IDS_VIEW_DESCRIPTION = 101;

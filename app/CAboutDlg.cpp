/*
 * The message map has no entries of its own, so lookups continue in CDialog's.
 */
#include "CAboutDlg.h"

#include <Resource.h>

constinit const CRuntimeClass CAboutDlg::s_runtimeClass{"CAboutDlg", &CDialog::s_runtimeClass, nullptr};
constinit const MessageMap CAboutDlg::s_messageMap{&CDialog::s_messageMap, {}};

CAboutDlg::CAboutDlg() noexcept : CDialog(IDD_ABOUTBOX) {}

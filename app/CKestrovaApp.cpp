/*
 * Starts the application and routes its menu commands. InitInstance registers the document
 * template before it processes the command line, because that step opens the first document
 * through the template and creates the main window shown afterwards.
 */
#include "CKestrovaApp.h"

#include "CAboutDlg.h"
#include "CKestrovaDoc.h"

#include <AfxRes.h>
#include <CCommandLineInfo.h>
#include <CKestrovaView.h>
#include <CMainFrame.h>
#include <CSingleDocTemplate.h>
#include <Resource.h>
#include <WinUser.h>

#include <new>

constinit const CRuntimeClass CKestrovaApp::s_runtimeClass{"CKestrovaApp", &CWinApp::s_runtimeClass, nullptr};
// New and Open go straight to the base class handlers; only About is handled here.
constinit const MessageEntry CKestrovaApp::s_messageEntries[] = {
    OnCommand<ID_APP_ABOUT, &CKestrovaApp::ShowAboutBox>(),
    OnCommand<ID_FILE_NEW, &CWinApp::OnFileNew>(),
    OnCommand<ID_FILE_OPEN, &CWinApp::OnFileOpen>(),
};
constinit const MessageMap CKestrovaApp::s_messageMap{&CWinApp::s_messageMap, s_messageEntries};

CKestrovaApp theApp;

BOOL CKestrovaApp::InitInstance() {
    CWinApp::InitInstance();
    SetRegistryKey("アプリケーション ウィザードで生成されたローカル アプリケーション");
    LoadStdProfileSettings(4);

    // With nothrow a failed allocation gives null, which ends start-up with FALSE instead of an
    // exception.
    auto* pDocTemplate = new (std::nothrow) CSingleDocTemplate(
        IDR_MAINFRAME, &CKestrovaDoc::s_runtimeClass, &CMainFrame::s_runtimeClass, &CKestrovaView::s_runtimeClass);
    if (pDocTemplate == nullptr) return FALSE;
    AddDocTemplate(pDocTemplate);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CKestrovaApp::ShowAboutBox() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

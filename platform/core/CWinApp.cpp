#include "CWinApp.h"

#include "AfxRes.h"
#include "CCommandLineInfo.h"
#include "CDocTemplate.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CRecentFileList.h"
#include "CView.h"
#include "CWnd.h"
#include "CommonDialogs.h"
#include "Resources.h"
#include "SystemErrorText.h"
#include "Toolkit.h"
#include "WinUser.h"
#include "WindowBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

constinit const CRuntimeClass CWinApp::s_runtimeClass{"CWinApp", &CCmdTarget::s_runtimeClass, nullptr};
constinit const MessageEntry CWinApp::s_messageEntries[] = {
    OnCommand<ID_APP_EXIT, &CWinApp::OnAppExit>(),
    OnCommandRange<ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile>(),
    OnUpdateCommandRange<ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnUpdateRecentFileMenu>(),
};
constinit const MessageMap CWinApp::s_messageMap{&CCmdTarget::s_messageMap, s_messageEntries};

namespace {

CWinApp* g_pApp = nullptr;
platform::Toolkit* g_pToolkit = nullptr;
int g_argc = 0;
char** g_argv = nullptr;

// The command line as the toolkit reads it, in UTF-8. Every copy is kept
// for the whole run (a run asks once or twice: AfxWinInit, AfxWinMain),
// since the toolkit may hold on to the arguments it started with.
struct KeptArguments {
    std::vector<std::string> arguments;
    std::vector<char*> pointers;
};

char** ToolkitArguments(platform::Toolkit& toolkit, int& argc, char** argv) {
    static std::list<KeptArguments> s_kept;
    KeptArguments& kept = s_kept.emplace_back();
    kept.arguments = toolkit.Arguments(argc, argv);
    for (std::string& argument : kept.arguments) kept.pointers.push_back(argument.data());
    kept.pointers.push_back(nullptr);
    argc = static_cast<int>(kept.arguments.size());
    return kept.pointers.data();
}

std::string VersionText() {
    std::string strName(AfxLoadString(AFX_IDS_APP_TITLE));
    if (strName.empty()) strName = "Kestrova";
    const ResourceModule* pModule = AfxGetResourceModule();
    if (pModule == nullptr || pModule->version == nullptr) return strName;
    const WORD* v = pModule->version->fileVersion;
    char szVersion[64];
    std::snprintf(szVersion, sizeof szVersion, " %u.%u.%u.%u", v[0], v[1], v[2], v[3]);
    return strName + szVersion;
}

void PrintHelp(const char* pszProgram) {
    std::printf(
        "%s\n"
        "使い方: %s [オプション] [ファイル]\n"
        "\n"
        "  ファイル       開くファイル (省略すると新しい無題のドキュメント)\n"
        "  -h, --help     この説明を表示して終了します\n"
        "  --version      バージョンを表示して終了します\n"
        "  --             これより後の引数はすべてファイル名として扱います\n",
        VersionText().c_str(), pszProgram);
}

// The help or version text on standard output; false (with the reason on
// standard error) when it could not all be written there, a full device or
// a closed pipe, since the caller then has not got the answer.
bool PrintAnswer(bool bHelp, const char* pszProgram) {
    errno = 0;
    if (bHelp) {
        PrintHelp(pszProgram);
    } else {
        std::printf("%s\n", VersionText().c_str());
    }
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const int nErrno = errno;
    platform::ReportError(std::string(bHelp ? "説明" : "バージョン") +
                          "を標準出力に書き込めませんでした: " + platform::SystemErrorText(nErrno));
    return false;
}

const char* ProgramName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return "kestrova";
    const char* pszSlash = std::strrchr(argv[0], '/');
    return pszSlash ? pszSlash + 1 : argv[0];
}

}  // namespace

CWinApp::CWinApp(const char* lpszAppName) noexcept : m_pszAppName(lpszAppName) { g_pApp = this; }

CWinApp::~CWinApp() {
    // Documents go before the application they belong to.
    m_templates.clear();
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
    platform::WindowBackend* pBackend = platform::GetBackend();
    return pBackend ? pBackend->RunMessageLoop() : 0;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
    if (lpszRegistryKey == nullptr || *lpszRegistryKey == '\0') return;
    m_pszRegistryKey = lpszRegistryKey;
    if (m_pszAppName == nullptr) {
        m_strAppName = AfxLoadString(AFX_IDS_APP_TITLE);
        m_pszAppName = m_strAppName.c_str();
    }
    platform::WindowBackend* pBackend = platform::GetBackend();
    m_pSettings = pBackend ? pBackend->OpenProfileStore(lpszRegistryKey, m_pszAppName) : nullptr;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_pRecentFileList.reset();
    if (nMaxMRU == 0) return;
    const int nSize = static_cast<int>(std::min<UINT>(nMaxMRU, ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1));
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d", nSize, m_pSettings.get());
    m_pRecentFileList->ReadList();
}

bool CWinApp::SaveStdProfileSettings() { return StoreRecentFileList(); }

bool CWinApp::StoreRecentFileList() {
    if (m_pRecentFileList == nullptr) return true;
    if (m_pRecentFileList->WriteList()) return true;
    // Once for the run; every later change tries again, so that freed space
    // or a folder made writable keeps the list after all. A store that said
    // at its start that it keeps nothing has nothing to add.
    const std::string strWhy = m_pSettings ? m_pSettings->WriteFailure() : std::string();
    if (m_bToldRecentFilesUnsaved || strWhy.empty()) return false;
    m_bToldRecentFilesUnsaved = true;
    const std::string strText = "最近使ったファイルの一覧を保存できません。" + strWhy;
    // No box at the end: it would hold up a logout.
    platform::ReportError(strText, !m_bEnding);
    return false;
}

std::string CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault) const {
    std::optional<std::string> value = m_pSettings ? m_pSettings->Value(lpszSection, lpszEntry) : std::nullopt;
    return value ? std::move(*value) : std::string(lpszDefault ? lpszDefault : "");
}

bool CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    return m_pSettings != nullptr && m_pSettings->WriteValue(lpszSection, lpszEntry, lpszValue);
}

bool CWinApp::WriteProfileSection(const char* lpszSection, const ProfileEntries& entries) {
    return UpdateProfileSection(lpszSection, [&entries](const ProfileEntries&) { return entries; });
}

bool CWinApp::UpdateProfileSection(const char* lpszSection,
                                   const std::function<ProfileEntries(const ProfileEntries& stored)>& merge) {
    return m_pSettings != nullptr && m_pSettings->UpdateSection(lpszSection, merge);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate != nullptr) m_templates.emplace_back(pTemplate);
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const noexcept {
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName) {
    CDocTemplate* pTemplate = GetFirstDocTemplate();
    if (pTemplate == nullptr || lpszFileName == nullptr) return nullptr;
    return pTemplate->OpenDocumentFile(lpszFileName);
}

void CWinApp::AddToRecentFileList(const std::string& strPathName) {
    if (m_pRecentFileList == nullptr) return;
    m_pRecentFileList->Add(strPathName);
    StoreRecentFileList();
    if (platform::WindowBackend* pBackend = platform::GetBackend()) 
        pBackend->AddToRecentDocuments(CRecentFileList::NormalisePath(strPathName));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) { rCmdInfo.ParseArguments(g_argc, g_argv); }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    if (rCmdInfo.m_bShowHelp || rCmdInfo.m_bShowVersion) {
        // AfxWinMain answers these before start-up; an application that
        // parses on its own still gets the answer, and no window.
        PrintAnswer(rCmdInfo.m_bShowHelp, ProgramName(g_argc, g_argv));
        return FALSE;
    }
    if (rCmdInfo.HasError()) {
        platform::ReportError(rCmdInfo.m_strError + "\n使い方は --help で表示されます。");
        return FALSE;
    }
    switch (rCmdInfo.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            // Through the command maps, so the application's own New runs.
            if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr)) OnFileNew();
            return m_pMainWnd != nullptr;
        case CCommandLineInfo::FileOpen:
            return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr && m_pMainWnd != nullptr;
        case CCommandLineInfo::FileNothing:
            return TRUE;
    }
    return FALSE;
}

void CWinApp::OnFileNew() {
    if (CDocTemplate* pTemplate = GetFirstDocTemplate()) pTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    // The dialog starts beside the current document's file.
    std::string strCurrentPath;
    if (const auto* pFrame = dynamic_cast<const CFrameWnd*>(m_pMainWnd)) {
        if (const CView* pView = pFrame->GetActiveView(); pView != nullptr && pView->GetDocument() != nullptr)
            strCurrentPath = pView->GetDocument()->GetPathName();
    }
    const std::string strPath = platform::PromptFileName(platform::FileDialogKind::Open, {}, strCurrentPath);
    if (!strPath.empty()) OpenDocumentFile(strPath.c_str());
}

void CWinApp::NoteFileUsed(const std::string& strPathName) {
    const std::string strPath = CRecentFileList::NormalisePath(strPathName);
    if (std::string strFolder = platform::FolderOf(strPath); !strFolder.empty()) m_strLastFolder = std::move(strFolder);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    } else if (platform::WindowBackend* pBackend = platform::GetBackend()) {
        pBackend->QuitMessageLoop(0);
    }
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    if (m_pRecentFileList == nullptr) return;
    const int nIndex = static_cast<int>(nID - m_pRecentFileList->m_nStart);
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize()) return;
    const std::string strPath = (*m_pRecentFileList)[nIndex];
    if (OpenDocumentFile(strPath.c_str()) != nullptr) return;
    // The file has gone (or turned unreadable): its entry goes too.
    if ((*m_pRecentFileList)[nIndex] == strPath) {
        m_pRecentFileList->Remove(nIndex);
        StoreRecentFileList();
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    if (pCmdUI == nullptr) return;
    const int nIndex = m_pRecentFileList ? static_cast<int>(pCmdUI->m_nID - m_pRecentFileList->m_nStart) : -1;
    pCmdUI->Enable(m_pRecentFileList != nullptr && nIndex >= 0 && nIndex < m_pRecentFileList->GetSize());
}

CWinApp* AfxGetApp() noexcept { return g_pApp; }

bool AfxWinInit(int argc, char** argv) {
    if (g_pToolkit == nullptr) return false;
    char** ppArguments = ToolkitArguments(*g_pToolkit, argc, argv);
    return g_pToolkit->Start(argc, ppArguments);
}

int AfxWinMain(int argc, char** argv) {
    if (g_pToolkit == nullptr) return 1;
    char** ppArguments = ToolkitArguments(*g_pToolkit, argc, argv);
    return platform::RunFramework(argc, ppArguments, *g_pToolkit);
}

void AfxWinTerm() {
    if (g_pToolkit != nullptr) g_pToolkit->End();
}

namespace platform {

Toolkit* GetToolkit() noexcept { return g_pToolkit; }
void SetToolkit(Toolkit* pToolkit) noexcept { g_pToolkit = pToolkit; }

void SetProcessArguments(int argc, char** argv) noexcept {
    g_argc = argc;
    g_argv = argv;
}

}  // namespace platform

void CWinApp::DeleteDocTemplates() noexcept { m_templates.clear(); }

namespace platform {

int RunFramework(int argc, char** argv, Toolkit& toolkit) {
    if (!toolkit.PrepareProcess()) return 1;
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return 1;
    {
        // Answered before the window system is touched, so they work
        // without a display.
        CCommandLineInfo cmdInfo;
        cmdInfo.ParseArguments(argc, argv);
        if (cmdInfo.m_bShowHelp || cmdInfo.m_bShowVersion) {
            return PrintAnswer(cmdInfo.m_bShowHelp, ProgramName(argc, argv)) ? 0 : 1;
        }
        // So is every other mistake on the command line.
        if (cmdInfo.HasError()) {
            ReportError(cmdInfo.m_strError + "\n使い方は --help で表示されます。");
            return 1;
        }
    }
    if (pApp->m_pszAppName == nullptr) {
        pApp->m_strAppName = AfxLoadString(AFX_IDS_APP_TITLE);
        pApp->m_pszAppName = pApp->m_strAppName.c_str();
    }
    SetProcessArguments(argc, argv);
    if (!toolkit.BeginRun() || !toolkit.Start(argc, argv)) return 1;
    // A signal to end takes the Exit command's path; one that comes while
    // start-up still runs ends the run as soon as it is done.
    static bool s_bExitSignalled;
    s_bExitSignalled = false;
    toolkit.WatchExitSignals([pApp] {
        s_bExitSignalled = true;
        pApp->m_bEnding = true;
        if (pApp->m_pMainWnd != nullptr) {
            pApp->m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_EXIT);
        } else {
            pApp->OnAppExit();
        }
    });
    int nResult = 1;
    if (pApp->InitInstance()) {
        // A main window closed already during start-up leaves nothing to run.
        if (pApp->m_pMainWnd != nullptr && !s_bExitSignalled) pApp->Run();
        nResult = 0;
    }
    // The end of the run, in the framework's order, all while the toolkit
    // is still there: the settings written back, then the main window
    // (the loop can also end with it still there) with its bars and view,
    // then the templates with their documents.
    pApp->m_bEnding = true;
    const int nExitCode = pApp->ExitInstance();
    if (nResult == 0) nResult = nExitCode;
    if (pApp->m_pMainWnd != nullptr) pApp->m_pMainWnd->DestroyWindow();
    pApp->DeleteDocTemplates();
    toolkit.End();
    return nResult;
}

}  // namespace platform

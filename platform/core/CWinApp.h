// The application object: start-up protocol, message loop, the per-user
// settings store, the document templates, the recent-file list and the
// last route of every command.
#pragma once

#include "CCmdTarget.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CWnd;
class CDocument;
class CDocTemplate;
class CRecentFileList;
class CCommandLineInfo;

namespace platform {
class ProfileStore;
class Toolkit;
int RunFramework(int argc, char** argv, Toolkit& toolkit);
}  // namespace platform

class CWinApp : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    // Without a name the application takes it from string AFX_IDS_APP_TITLE
    // when the framework starts (AfxWinMain).
    explicit CWinApp(const char* lpszAppName = nullptr) noexcept;
    ~CWinApp() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Called once after the framework is initialised; false ends the process
    // without a message loop.
    virtual BOOL InitInstance();
    // Runs the message loop until the main window closes; gives the exit code.
    virtual int Run();
    // Called once at the end (also after a failed InitInstance): writes the
    // recent-file list back to the settings store.
    virtual int ExitInstance();

    // Names the settings store: per user, beneath lpszRegistryKey and the
    // application's name. Where and how it is kept is the backend's
    // (WindowBackend::OpenProfileStore).
    void SetRegistryKey(const char* lpszRegistryKey);
    // Reads the standard settings: a recent-file list of at most nMaxMRU
    // entries (0: none).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Writes them back; false when the store cannot be written. The
    // recent-file list is also written whenever it changes. The first time
    // in a run that it cannot be, the user is told why: on standard error,
    // and in a message box too unless the run is ending (ExitInstance, a
    // signal to end) or dialogs are suppressed.
    bool SaveStdProfileSettings();

    // The settings store. Before SetRegistryKey nothing is kept: reads give
    // the default and writes fail. A store that cannot be read or written
    // (unusable file, read-only directory) behaves the same way. Every write
    // goes to the file at once, replacing it as a whole.
    using ProfileEntries = std::vector<std::pair<std::string, std::string>>;
    std::string GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault = "") const;
    bool WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);
    // Replaces a whole section by these entries and writes the store out.
    bool WriteProfileSection(const char* lpszSection, const ProfileEntries& entries);
    // Replaces a whole section by what merge makes of it as stored now,
    // which another instance may have written since this one read it; the
    // instances take turns, so none writes between the read and the write.
    bool UpdateProfileSection(const char* lpszSection,
                              const std::function<ProfileEntries(const ProfileEntries& stored)>& merge);

    // Takes ownership of the template.
    void AddDocTemplate(CDocTemplate* pTemplate);
    CDocTemplate* GetFirstDocTemplate() const noexcept;

    // Opens a file through the first template; null when it cannot.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual void AddToRecentFileList(const std::string& strPathName);
    // The recent-file list, or null before LoadStdProfileSettings.
    CRecentFileList* GetRecentFileList() const noexcept { return m_pRecentFileList.get(); }
    // The folder of the file last opened, saved or chosen in a file dialog
    // in this run ("" before the first); file dialogs start there while
    // the current document has no file (FileDialogFolder).
    const std::string& GetLastFolder() const noexcept { return m_strLastFolder; }
    void NoteFileUsed(const std::string& strPathName);

    // The standard parser: fills rCmdInfo from the process's arguments
    // (those the toolkit did not take).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // The standard processor: no file, New; a file, open it as Open does.
    // A command-line error is reported. False when nothing could be done.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // Standard handlers. OnFileNew and OnFileOpen are mapped by the
    // application's own map; the others by this class's.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    CWnd* m_pMainWnd = nullptr;

private:
    friend int platform::RunFramework(int argc, char** argv, platform::Toolkit& toolkit);
    static const MessageEntry s_messageEntries[];

    void DeleteDocTemplates() noexcept;
    bool StoreRecentFileList();

    std::string m_strAppName;
    std::unique_ptr<platform::ProfileStore> m_pSettings;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::string m_strLastFolder;
    bool m_bToldRecentFilesUnsaved = false;
    // The run is ending: what goes wrong now is told without a dialog.
    bool m_bEnding = false;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp() noexcept;

// Starts the installed toolkit (Toolkit.h), which installs its backend;
// false when there is none or it cannot start. Idempotent.
bool AfxWinInit(int argc, char** argv);
// The framework's main routine over the installed toolkit. --help and
// --version are answered on standard output before any window system is
// touched (exit status 0), and any other mistake on the command line ends
// it there too (status 1, the reason on standard error); otherwise
// AfxWinInit, InitInstance, Run, ExitInstance. The exit status is non-zero
// when InitInstance fails. The process's signals to end (the toolkit's
// WatchExitSignals) end the run through the Exit command's path, with
// status 0.
int AfxWinMain(int argc, char** argv);
// Ends the installed toolkit; call before main returns whenever AfxWinInit
// was called outside AfxWinMain.
void AfxWinTerm();

namespace platform {

// The framework's main routine over a toolkit (AfxWinMain gives it the
// installed one): the command line's answers and mistakes, then start-up,
// InitInstance, Run, ExitInstance and the end.
int RunFramework(int argc, char** argv, Toolkit& toolkit);

// The arguments ParseCommandLine reads (those the toolkit did not take);
// the toolkit's start-up hands them over.
void SetProcessArguments(int argc, char** argv) noexcept;

}  // namespace platform

// The application object: names the settings store, loads the recent-file
// list, registers the single-document template and lets the framework's
// command-line processing make the first document and its windows.
#pragma once

#include <CWinApp.h>

class CKestrovaApp : public CWinApp {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    // No explicit name: the framework takes string AFX_IDS_APP_TITLE.
    CKestrovaApp() noexcept = default;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // False when the template cannot be made or the command line cannot be
    // carried out (the framework has then said why).
    BOOL InitInstance() override;

    // ID_APP_ABOUT: the About box, modal over the main window.
    void ShowAboutBox();

private:
    static const MessageEntry s_messageEntries[];
};

// The one application object of the process.
extern CKestrovaApp theApp;

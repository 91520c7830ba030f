// The application object: start-up protocol, message loop and the last
// route of every command.
#pragma once

#include "CCmdTarget.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    explicit CWinApp(const char* lpszAppName = nullptr) noexcept;
    ~CWinApp() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Called once after the framework is initialised; false ends the process
    // without a message loop.
    virtual BOOL InitInstance();
    // Runs the message loop until the main window closes; gives the exit code.
    virtual int Run();
    virtual int ExitInstance();

    const char* m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp() noexcept;

// Creates the toolkit's application object (after fixing the default
// OpenGL surface format, so no fallback to OpenGL ES can happen). Idempotent.
bool AfxWinInit(int argc, char** argv);
// The framework's main routine: AfxWinInit, InitInstance, Run.
int AfxWinMain(int argc, char** argv);

// The main window: the picking view with a docking toolbar above it and a
// status bar below.
#pragma once

#include <CFrameWnd.h>
#include <CStatusBar.h>
#include <CToolBar.h>

class CMainFrame : public CFrameWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CMainFrame() noexcept = default;
    ~CMainFrame() override = default;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Keeps the framework's default main-window style; false exactly when
    // the base refuses the window.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // The base makes the view; then the toolbar and status bar are made and
    // the toolbar docked. -1 at the first step that fails.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    static const MessageEntry s_messageEntries[];

    // Declared in this order: built status bar first, destroyed last.
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
};

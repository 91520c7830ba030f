// Frame windows: the main window that holds a view and its bars.
#pragma once

#include "CWnd.h"

#include <string>

class CView;
class CDocument;
class CDocTemplate;

// What a frame's creation needs to make its view.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd : public CWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CFrameWnd() noexcept = default;
    ~CFrameWnd() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Makes the native main window with the given caption; WM_CREATE reaches
    // OnCreate with pContext in lpCreateParams. False when PreCreateWindow or
    // OnCreate fails; the native window is then gone again.
    BOOL Create(const char* lpszTitle, CCreateContext* pContext = nullptr, int cx = 640, int cy = 480);

    CView* GetActiveView() const noexcept { return m_pViewActive; }
    void SetActiveView(CView* pView) noexcept { m_pViewActive = pView; }

    // Routes a command view → document → frame → application.
    bool OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

protected:
    // Makes the view named by the creation context as the client window.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void PostNcDestroy() override;

    static const MessageEntry s_messageEntries[];

private:
    CView* m_pViewActive = nullptr;
};

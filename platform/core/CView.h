// Views: the client window of a frame that shows a document.
#pragma once

#include "CWnd.h"

class CDocument;
class CFrameWnd;
struct CCreateContext;

class CView : public CWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    ~CView() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Makes the view's native window: an OpenGL-capable surface, embedded in
    // pParentWnd's client area, or a top-level window when pParentWnd is null.
    // PreCreateWindow runs first; false there fails creation. Whenever
    // creation fails, a view with m_bAutoDelete has deleted itself. Creation sends
    // no size message: the first one arrives when the window gets its size.
    BOOL Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext, int cx = 0, int cy = 0);

    CDocument* GetDocument() const noexcept { return m_pDocument; }
    // The frame whose client window this view is; null for a top-level view.
    CFrameWnd* GetParentFrame() const noexcept { return m_pParentFrame; }

    // Routes a command to the view's own maps, then to its document's.
    bool OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

    // Draws the view once; pDC is the paint device context.
    virtual void OnDraw(CDC* pDC) = 0;

    // Set by whoever creates the view on the heap for the framework (the
    // frame): the view then deletes itself once its window is destroyed.
    bool m_bAutoDelete = false;

protected:
    CView() noexcept = default;

    void OnPaint();
    // The framework's own destroy handling; derived handlers call it first.
    void OnDestroy();
    // Next and previous pane (F6, Shift+F6) move between the panes of a
    // split window. A view that is not in one is its frame's only pane, so
    // the command is the view's, enabled, and leaves everything as it is.
    void OnNextPaneCmd(UINT nID);
    void PostNcDestroy() override;

    static const MessageEntry s_messageEntries[];

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pParentFrame = nullptr;
};

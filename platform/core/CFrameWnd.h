// Frame windows: the main window that holds a view and its bars.
#pragma once

#include "CWnd.h"
#include "NativeWindow.h"

#include <string>
#include <vector>

class CView;
class CDocument;
class CDocTemplate;
class CControlBar;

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
    // OnCreate fails; the object has then deleted itself (PostNcDestroy), so
    // frames are made on the heap and a failed one is never touched again.
    // cx × cy is the first size where it fits the screen (a frame never opens
    // larger than the screen's available area).
    BOOL Create(const char* lpszTitle, CCreateContext* pContext = nullptr, int cx = 640, int cy = 480);

    // Makes the frame from resource nIDResource: the window title is field 0
    // of string nIDResource, and menu, accelerator table and icon nIDResource
    // are installed (those the module lacks are left out) before WM_CREATE.
    // The first size is 800 × 600 where it fits, as for Create. Failure as
    // for Create.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext);

    // Sets the caption: "<document title> - <window title>" while the frame
    // has the FWS_ADDTOTITLE style and a document, else the window title;
    // screen readers get the document's title as the view's name. Called
    // whenever the document's title changes.
    virtual void OnUpdateFrameTitle();

    CView* GetActiveView() const noexcept { return m_pViewActive; }
    void SetActiveView(CView* pView) noexcept { m_pViewActive = pView; }

    // Routes a command view → document → frame → application.
    bool OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

    // Which sides take docked bars (CBRS_ALIGN_* bits); bars dock only on
    // sides both they and the frame allow.
    void EnableDocking(DWORD dwDockStyle) noexcept;
    // Docks pBar on the frame. With no dock-bar id the side is the first the
    // bar's alignment names, top before bottom, left, right. The rectangle
    // is not used: a bar docks after the bars already on its side.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, const RECT* lpRect = nullptr);
    // The bar of this frame with control id nID; null when there is none.
    CControlBar* GetControlBar(UINT nID) const noexcept;
    void ShowControlBar(CControlBar* pBar, BOOL bShow);

    // Puts a text into the message pane of the status bar, if there is one.
    void SetMessageText(const char* lpszText);
    // The prompt of command nID (its string up to the first line feed);
    // AFX_IDS_IDLEMESSAGE gives the idle text. No string: an empty pane.
    void SetMessageText(UINT nID);

    // Brings the enabled and checked states of the bars' buttons up to date
    // from the command routes. The platform calls it when the frame becomes
    // idle after a command and when the frame is shown or activated.
    virtual void OnIdleUpdateCmdUI();

protected:
    // Makes the view named by the creation context as the client window.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void PostNcDestroy() override;

    // ID_VIEW_TOOLBAR and ID_VIEW_STATUS_BAR: show or hide the bar whose
    // control id equals the command; check mark while it is visible.
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    // ID_INDICATOR_CAPS, _NUM and _SCRL: enabled while that lock is on, as
    // the window system holds it.
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    static const MessageEntry s_messageEntries[];

private:
    friend class CControlBar;
    // PreCreateWindow, the native window with the resources cs.hMenu names,
    // then WM_CREATE.
    BOOL CreateFrame(CREATESTRUCT& cs);
    // The frame's native window; null before creation and once it is gone.
    platform::FrameWindowHost* Host() const noexcept;
    // Bars join the frame when their windows are made and leave it when
    // they are destroyed; a frame that goes first lets go of them.
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar) noexcept;

    // What the frame's native window asks of it.
    class NativeClient final : public platform::FrameClient {
    public:
        explicit NativeClient(CFrameWnd& frame) noexcept : m_frame(frame) {}
        platform::CommandState QueryCommandState(UINT nID) override;
        std::vector<std::string> RecentFiles() const override;
        void ShowPrompt(UINT nID) override;
        void OnIdle() override { m_frame.OnIdleUpdateCmdUI(); }
        void PaintActiveView() noexcept override;

    private:
        CFrameWnd& m_frame;
    };

    std::vector<CControlBar*> m_bars;
    NativeClient m_nativeClient{*this};

    CView* m_pViewActive = nullptr;
    std::string m_strTitle;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
};

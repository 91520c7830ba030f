// A document, frame and view that count their live instances and can be
// made to fail at each step of a template's creation, for tests of the
// single-document template (without a display, and with the real toolkit).
#pragma once

#include <CDocument.h>
#include <CFrameWnd.h>
#include <CView.h>

namespace {

// Constructors add one and destructors take one away, so a count back at 0 means that the objects
// of that kind made since the last reset have been destroyed.
struct Counts {
    int docs = 0;
    int frames = 0;
    int views = 0;
};
// The unnamed namespace gives each source file that includes this header its own counters,
// switches and classes. A test resets the counts by assigning an empty Counts.
Counts g_live;
// The four switches keep their value until a test changes it, so one left on also fails creation
// in later tests of the same process.
bool g_bFailNewDocument = false;
bool g_bFailFramePreCreate = false;
bool g_bFailFrameCreate = false;
bool g_bFailViewCreate = false;

class CTestDoc : public CDocument {
public:
    static const CRuntimeClass s_runtimeClass;
    CTestDoc() noexcept { ++g_live.docs; }
    ~CTestDoc() override { --g_live.docs; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    // When told to fail, it returns before the base class has set up the new document.
    BOOL OnNewDocument() override { return g_bFailNewDocument ? FALSE : CDocument::OnNewDocument(); }
};
// constinit makes the compiler reject any initializer that would have to run at start-up, so the
// record is ready before dynamic initialization in other files can use it.
constinit const CRuntimeClass CTestDoc::s_runtimeClass{"CTestDoc", &CDocument::s_runtimeClass,
                                                        &AfxCreateObject<CTestDoc>};

class CTestFrame : public CFrameWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;
    CTestFrame() noexcept { ++g_live.frames; }
    ~CTestFrame() override { --g_live.frames; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // Refuses before a window exists, while the frame object is already constructed and counted in
    // g_live.frames.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        return g_bFailFramePreCreate ? FALSE : CFrameWnd::PreCreateWindow(cs);
    }

protected:
    // Runs the base handler first, so a forced failure comes after the frame's own creation work
    // has succeeded. That is a later stage than a refusal in PreCreateWindow. A result of -1
    // reports the failure.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) {
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
        return g_bFailFrameCreate ? -1 : 0;
    }
    static const MessageEntry s_messageEntries[];
};
constinit const CRuntimeClass CTestFrame::s_runtimeClass{"CTestFrame", &CFrameWnd::s_runtimeClass,
                                                          &AfxCreateObject<CTestFrame>};
// OnCreate is reached through this entry for WM_CREATE. Messages without an entry here are left to
// the CFrameWnd map that s_messageMap names as its base.
constinit const MessageEntry CTestFrame::s_messageEntries[] = {On<WM_CREATE, &CTestFrame::OnCreate>()};
constinit const MessageMap CTestFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

class CTestView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;
    CTestView() noexcept { ++g_live.views; }
    ~CTestView() override { --g_live.views; }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }
    void OnDraw(CDC*) override {}
    // The view is refused after its constructor has counted it, so a test can tell from
    // g_live.views whether the failed view was deleted.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override { return g_bFailViewCreate ? FALSE : CView::PreCreateWindow(cs); }
};
constinit const CRuntimeClass CTestView::s_runtimeClass{"CTestView", &CView::s_runtimeClass,
                                                         &AfxCreateObject<CTestView>};
constinit const MessageMap CTestView::s_messageMap{&CView::s_messageMap, {}};

}  // namespace

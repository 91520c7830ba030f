// Temporary host: a frame showing the trackball view on an empty document.
#include <CDocument.h>
#include <CFrameWnd.h>
#include <CWinApp.h>
#include <COpenGLTrackView.h>

namespace {

class CHostDoc : public CDocument {};

class CHostApp : public CWinApp {
public:
    BOOL InitInstance() override {
        auto* pFrame = new CFrameWnd;
        CCreateContext context;
        context.m_pNewViewClass = &COpenGLTrackView::s_runtimeClass;
        context.m_pCurrentDoc = &m_doc;
        if (!pFrame->Create("Kestrova", &context, 800, 600)) return FALSE;
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOW);
        pFrame->UpdateWindow();
        return TRUE;
    }

private:
    CHostDoc m_doc;
};

CHostApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }

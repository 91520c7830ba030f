// A view of type TView in a real top-level window with a real Mesa
// context, attached to a document, shown and exposed. Messages are then
// driven through the platform (SendMessage, PumpEvents), as input would be.
#pragma once

#include <CDocument.h>
#include <CView.h>
#include <TestHooks.h>
#include <WinGL.h>
#include <WinUser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

template <class TView>
class ViewHarness {
public:
    ViewHarness() : m_pView(new TView) {}
    ~ViewHarness() {
        if (m_pView->GetSafeHwnd() != nullptr) m_pView->DestroyWindow();
        delete m_pView;
    }
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    // Creates the window at cx × cy device pixels and waits until it shows;
    // the window system's own size event has then reached the view.
    ::testing::AssertionResult Show(int cx, int cy, bool bAttachDocument = true) {
        if (!m_pView->Create(nullptr, 0, nullptr, cx, cy)) return ::testing::AssertionFailure() << "Create failed";
        if (bAttachDocument) m_doc.AddView(m_pView);
        ShowWindow(m_pView->GetSafeHwnd(), SW_SHOW);
        if (!platform::testing::WaitUntilExposed(m_pView->GetSafeHwnd()))
            return ::testing::AssertionFailure() << "window never exposed";
        platform::testing::PumpEvents();
        // A run set up for another ratio (the screen's scale or resolution)
        // that the view does not see would pass its figures at ratio 1.
        if (const char* pszRatio = std::getenv("KESTROVA_EXPECTED_PIXEL_RATIO");
            pszRatio != nullptr && std::abs(PixelRatio() - std::atof(pszRatio)) > 1e-9)
            return ::testing::AssertionFailure()
                   << "pixel ratio " << PixelRatio() << ", the run is set up for " << pszRatio;
        return ::testing::AssertionSuccess();
    }

    TView& View() { return *m_pView; }
    // Device pixels per ratio-1 pixel of the view's window, as the platform
    // tells the view.
    double PixelRatio() const { return GetDpiForWindow(m_pView->GetSafeHwnd()) / double{USER_DEFAULT_SCREEN_DPI}; }
    CDocument& Document() { return m_doc; }

    // For an OpenGL view: makes its rendering context current, so that its
    // matrices and state can be read back; false while it has none.
    bool MakeCurrent() {
        // The base view keeps device and rendering context to itself; member
        // pointers named through a derived class reach them on any view.
        struct Access : TView {
            static bool MakeCurrent(TView& view) {
                const auto pDC = view.*(&Access::m_pDC);
                const auto hRC = view.*(&Access::m_hRC);
                return pDC != nullptr && hRC != nullptr && wglMakeCurrent(pDC->GetSafeHdc(), hRC) == TRUE;
            }
        };
        return Access::MakeCurrent(*m_pView);
    }

private:
    CDocument m_doc;
    TView* m_pView;
};

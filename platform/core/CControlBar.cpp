#include "CControlBar.h"

#include "AfxRes.h"
#include "CFrameWnd.h"
#include "FrameWindow.h"
#include "WindowHost.h"

#include <QWidget>

constinit const CRuntimeClass CControlBar::s_runtimeClass{"CControlBar", &CWnd::s_runtimeClass, nullptr};
constinit const MessageMap CControlBar::s_messageMap{&CWnd::s_messageMap, {}};

void CControlBar::SetBarWindow(HWND hWnd, CFrameWnd* pFrame, DWORD dwStyle, UINT nID) noexcept {
    m_hWnd = hWnd;
    m_pDockSite = pFrame;
    m_dwStyle = dwStyle;
    m_nID = nID;
    // A bar is named as the View menu item that shows and hides it, which
    // carries the bar's id as its command.
    const auto* pFrameWindow = pFrame ? dynamic_cast<const platform::FrameWindow*>(pFrame->GetSafeHwnd()) : nullptr;
    if (QWidget* pWidget = hWnd ? hWnd->Widget() : nullptr; pWidget != nullptr && pFrameWindow != nullptr) {
        if (const QString name = pFrameWindow->MenuItemName(nID); !name.isEmpty()) pWidget->setAccessibleName(name);
    }
}

void CControlBar::EnableDocking(DWORD dwDockStyle) noexcept { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

bool CControlBar::IsVisible() const noexcept {
    QWidget* pWidget = m_hWnd ? m_hWnd->Widget() : nullptr;
    return pWidget != nullptr && !pWidget->isHidden();
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*) {}

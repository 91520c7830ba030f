#include "windows/StatusBarWindow.h"

#include "AfxRes.h"
#include "windows/FrameWindow.h"
#include "Resources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSizeGrip>

namespace platform {

StatusBarWindow::StatusBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwStyle)
    : WidgetWindow(pWnd, &frame) {
    // Named before the toolkit first describes it to screen readers.
    if (const std::string strName = frame.MenuItemName(nID); !strName.empty()) SetAccessibleName(strName);
    setObjectName(QStringLiteral("StatusBar%1").arg(nID));
    frame.setStatusBar(this);
    setVisible((dwStyle & WS_VISIBLE) != 0);
}

StatusBarWindow::~StatusBarWindow() = default;

void StatusBarWindow::SetPanes(const std::vector<UINT>& ids) {
    for (const Pane& pane : m_panes) {
        removeWidget(pane.pLabel);
        delete pane.pLabel;
    }
    m_panes.clear();
    for (UINT nID : ids) {
        auto* pLabel = new QLabel(this);
        pLabel->setFrameShape(QFrame::Panel);
        pLabel->setFrameShadow(QFrame::Sunken);
        pLabel->setTextFormat(Qt::PlainText);
        if (nID == ID_SEPARATOR) {
            pLabel->setMinimumWidth(1);
            addWidget(pLabel, 1);
        } else {
            // As wide as the text it shows when on, so that switching it
            // never moves the other panes.
            const QString text = QString::fromUtf8(AfxLoadString(nID));
            const int nWidth = pLabel->fontMetrics().horizontalAdvance(text) + 2 * pLabel->frameWidth() + 8;
            pLabel->setFixedWidth(nWidth);
            pLabel->setAlignment(Qt::AlignCenter);
            // Named by what it shows while on; whether an indicator is
            // on, its description says.
            pLabel->setAccessibleName(text);
            addPermanentWidget(pLabel);
        }
        m_panes.push_back({nID, pLabel});
    }
    // The grip does what the window menu's Size command does.
    if (auto* pGrip = findChild<QSizeGrip*>(); pGrip != nullptr && !AfxLoadString(AFX_IDS_SCSIZE).empty())
        pGrip->setAccessibleName(QString::fromUtf8(AfxLoadString(AFX_IDS_SCSIZE)));
}

UINT StatusBarWindow::PaneID(int nIndex) const noexcept {
    return nIndex >= 0 && nIndex < PaneCount() ? m_panes[static_cast<std::size_t>(nIndex)].nID : 0;
}

void StatusBarWindow::SetPaneText(int nIndex, std::string_view text) {
    if (nIndex >= 0 && nIndex < PaneCount()) m_panes[static_cast<std::size_t>(nIndex)].pLabel->setText(ToQString(text));
}

std::string StatusBarWindow::PaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < PaneCount() ? m_panes[static_cast<std::size_t>(nIndex)].pLabel->text().toStdString()
                                               : std::string();
}

void StatusBarWindow::SetIndicatorState(int nIndex, bool bOn) {
    if (nIndex < 0 || nIndex >= PaneCount()) return;
    QLabel* pLabel = m_panes[static_cast<std::size_t>(nIndex)].pLabel;
    const QString state = bOn ? QStringLiteral("オン") : QStringLiteral("オフ");
    if (pLabel->accessibleDescription() != state) pLabel->setAccessibleDescription(state);
}

}  // namespace platform

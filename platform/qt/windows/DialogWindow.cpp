#include "windows/DialogWindow.h"

#include "AfxRes.h"
#include "windows/ResourceImages.h"
#include "windows/UiFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <cstring>

namespace {

constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD BS_TYPEMASK = 0x000F;
// Windows shows an icon static at the system icon size, whatever the
// control's own size says.
constexpr int kIconSize = 32;

bool IsClass(const DialogItemTemplate& item, const char* pszClass) {
    return item.windowClass.size() == std::strlen(pszClass) &&
           QString::fromUtf8(item.windowClass.data(), static_cast<qsizetype>(item.windowClass.size()))
                   .compare(QLatin1String(pszClass), Qt::CaseInsensitive) == 0;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

namespace platform {

QFont DialogFont(const DialogTemplate& dlgTemplate) {
    QFont font;
    const QString family = Text(dlgTemplate.fontName);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        font.setFamily(family);
    } else {
        // The Windows UI font is proportional; IPA's proportional Gothic is
        // its closest match, then the application's own font.
        QStringList families{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")};
        families += JapaneseUiFamilies();
        font.setFamilies(families);
    }
    if (dlgTemplate.pointSize > 0) font.setPointSize(dlgTemplate.pointSize);
    if (dlgTemplate.weight > 0) font.setWeight(static_cast<QFont::Weight>(qBound(1, int(dlgTemplate.weight), 1000)));
    font.setItalic(dlgTemplate.italic != 0);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    // As the window system defines them: the mean advance of the 52 Latin
    // letters, rounded, and the font's cell height.
    const QFontMetrics metrics(font);
    const int nLetters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(nLetters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogUnitsToRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept {
    const RECT rect = MapDialogUnits(units, x, y, cx, cy);
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

DialogWindow::DialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, QWidget* pOwner)
    : WidgetWindow(pWnd, pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      // Measured at the dialog's resolution, like the font it is drawn with:
      // a default-made font keeps the application font's, which on Wayland
      // is fixed before any screen is known (100 dpi, not the screen's 96).
      m_units(BaseUnitsOf(QFont(DialogFont(dlgTemplate), this))) {
    setFont(DialogFont(dlgTemplate));
    setWindowTitle(Text(dlgTemplate.caption));
    // A modal frame: the template's size is the client area, fixed.
    setFixedSize(MapDialogUnitsToRect(m_units, 0, 0, dlgTemplate.cx, dlgTemplate.cy).size());

    for (const DialogItemTemplate& item : dlgTemplate.items) {
        const QRect rect = MapDialogUnitsToRect(m_units, item.x, item.y, item.cx, item.cy);
        QWidget* pControl = nullptr;
        if (IsClass(item, "STATIC") && (item.style & SS_TYPEMASK) == SS_ICON) {
            auto* pLabel = new QLabel(this);
            const QIcon icon = LoadIconResource(item.nTitleResource);
            pLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
            pLabel->setGeometry(QRect(rect.topLeft(), QSize(kIconSize, kIconSize)));
            // Screen readers name a picture by its title; an icon without
            // one is taken to be the application's own, as in an About box.
            const QString title = Text(item.title);
            pLabel->setAccessibleName(title.isEmpty() ? QString::fromUtf8(AfxLoadString(AFX_IDS_APP_TITLE)) : title);
            pControl = pLabel;
        } else if (IsClass(item, "STATIC")) {
            auto* pLabel = new QLabel(Text(item.title), this);
            pLabel->setTextFormat(Qt::PlainText);
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            pLabel->setGeometry(rect);
            pControl = pLabel;
        } else if (IsClass(item, "BUTTON")) {
            auto* pButton = new QPushButton(Text(item.title), this);
            pButton->setGeometry(rect);
            const bool bDefault = (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            pButton->setAutoDefault(bDefault);
            pButton->setDefault(bDefault);
            const int nID = item.id;
            QObject::connect(pButton, &QPushButton::clicked, this,
                             [this, nID] { Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0); });
            if (bDefault) pButton->setFocus();
            pControl = pButton;
        }
        if (pControl == nullptr) continue;
        pControl->setObjectName(QString::number(item.id));
        pControl->setVisible((item.style & WS_VISIBLE) != 0);
    }
}

int DialogWindow::RunModal() { return exec(); }

void DialogWindow::reject() {
    if (m_pWnd == nullptr) {
        QDialog::reject();
        return;
    }
    Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), 0), 0);
}

}  // namespace platform


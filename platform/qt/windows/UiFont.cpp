#include "windows/UiFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace platform {

namespace {

QStringList& ChosenFamilies() {
    static QStringList s_families;
    return s_families;
}

}  // namespace

QStringList ChooseUiFamilies(const QString& desktopFamily, const std::function<bool(const QString&)>& coversJapanese) {
    QStringList families;
    const auto add = [&](const QString& family) {
        if (!family.isEmpty() && !families.contains(family, Qt::CaseInsensitive) && coversJapanese(family))
            families.append(family);
    };
    add(desktopFamily);
    add(QStringLiteral("IPAPGothic"));
    add(QStringLiteral("Noto Sans CJK JP"));
    return families;
}

void SetUpUiFont(QGuiApplication& app) {
    QFont font = app.font();
    // The desktop's font may be an alias such as "Sans Serif"; the family
    // that fontconfig makes of it is the one whose glyphs count.
    const QString desktopFamily = QFontInfo(font).family();
    ChosenFamilies() = ChooseUiFamilies(desktopFamily, [](const QString& family) {
        return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
    });
    if (ChosenFamilies().isEmpty()) return;
    font.setFamilies(ChosenFamilies());
    app.setFont(font);
}

const QStringList& JapaneseUiFamilies() { return ChosenFamilies(); }

}  // namespace platform

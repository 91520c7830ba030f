/*
 * Turns resource data into toolkit values: UTF-8 text into strings, accelerator entries into key
 * sequences, toolbar words into a layout, and a bitmap strip into single button images. The
 * functions keep no state between calls and do not depend on each other. Input that does not fit
 * is answered with an empty or null result, or with false, and nothing is reported.
 */
#include "ResourceAdapters.h"

#include "AfxRes.h"

namespace platform {

CommandString SplitCommandString(std::string_view text) {
    const std::size_t nBreak = text.find('\n');
    // The length is passed each time because a string_view need not end in a null character. Only
    // the first line feed splits, so later ones stay in the tip.
    if (nBreak == std::string_view::npos) return {QString::fromUtf8(text.data(), qsizetype(text.size())), {}};
    const std::string_view tip = text.substr(nBreak + 1);
    return {QString::fromUtf8(text.data(), qsizetype(nBreak)), QString::fromUtf8(tip.data(), qsizetype(tip.size()))};
}

QString MenuItemText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString RecentFileItemText(int nIndex, std::string_view path) {
    QString strPath = QString::fromUtf8(path.data(), qsizetype(path.size()));
    // This must come before the number's own '&' is added, or the mnemonic would be doubled too.
    strPath.replace(u'&', QStringLiteral("&&"));
    // The path goes in last, so a "%1" inside it is left alone. Index 0 gives "&1 path"; index 9
    // gives "&10 path", whose mnemonic is 1.
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(strPath);
}

QKeySequence AccelKeySequence(BYTE fVirt, WORD key) {
    if (!(fVirt & FVIRTKEY)) return {};
    int nKey = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        // Letters and digits are their own virtual keys, as in the toolkit.
        nKey = key;
    } else if (key >= 0x70 && key <= 0x87) {
        // Both ranges run without gaps, F1 to F24: 0x75 is 5 past 0x70 and gives F6.
        nKey = Qt::Key_F1 + (key - 0x70);
    } else {
        struct Named {
            WORD vk;
            int key;
        };
        static constexpr Named kNamed[] = {
            {VK_BACK, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},
            {0x1B, Qt::Key_Escape},       {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},
            {0x22, Qt::Key_PageDown},     {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},
            {0x25, Qt::Key_Left},         {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
            {0x28, Qt::Key_Down},         {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete},
        };
        for (const Named& named : kNamed) {
            if (named.vk == key) nKey = named.key;
        }
    }
    if (nKey == 0) return {};
    int nModifiers = 0;
    if (fVirt & FSHIFT) nModifiers |= Qt::SHIFT;
    if (fVirt & FCONTROL) nModifiers |= Qt::CTRL;
    if (fVirt & FALT) nModifiers |= Qt::ALT;
    // Key codes and modifier bits do not overlap, so 'C' with FCONTROL becomes Ctrl+C.
    return QKeySequence(nKey | nModifiers);
}

bool ParseToolbarResource(std::span<const WORD> words, ToolbarLayout& layout) {
    if (words.size() < 4 || words[0] != 1) return false;
    const std::size_t nCount = words[3];
    // The subtraction cannot wrap, since at least four words are known to exist. The layout is
    // written only after this, so a false return leaves it untouched.
    if (words[1] == 0 || words[2] == 0 || words.size() - 4 < nCount) return false;
    layout.cx = words[1];
    layout.cy = words[2];
    layout.ids.assign(words.begin() + 4, words.begin() + 4 + static_cast<std::ptrdiff_t>(nCount));
    return true;
}

QImage ToolbarImage(const QImage& strip, int nSlot, int cx, int cy) {
    // The slot's right edge must lie within the strip: with cx 16 and width 64, slot 3 ends at 64
    // and fits, slot 4 does not.
    if (strip.isNull() || nSlot < 0 || cx <= 0 || cy <= 0 || (nSlot + 1) * cx > strip.width() || cy > strip.height())
        return {};
    // The conversion gives one 32-bit QRgb per pixel, which the scan-line cast below relies on,
    // and an alpha channel to clear.
    QImage image = strip.copy(nSlot * cx, 0, cx, cy).convertToFormat(QImage::Format_ARGB32);
    const QRgb face = qRgb(192, 192, 192);
    for (int y = 0; y < cy; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < cx; ++x) {
            if ((pLine[x] | 0xFF000000u) == face) pLine[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

}  // namespace platform

/*
 * Turns command strings, accelerator entries, button strips and recent-file paths into Qt values,
 * with no state kept between calls. The recent-file part is layered: RecentFileDisplayNames picks
 * a bare name or a path for an entry, ElidePath divides the width between folders and file name,
 * and ElideFolders and ElideCharacters do the cutting. Text is measured only through the caller's
 * width function, so the layout rules here know of no font or widget. A key or strip slot that
 * cannot be translated gives an empty value, not an error.
 */
#include "windows/ResourceAdapters.h"

#include "AfxRes.h"

#include <QStringList>
#include <algorithm>

namespace platform {

CommandString SplitCommandString(std::string_view text) {
    // Only the first line feed splits. "Open a file\nOpen" gives the prompt "Open a file" and the
    // tip "Open"; a further line feed would stay in the tip.
    const std::size_t nBreak = text.find('\n');
    if (nBreak == std::string_view::npos) return {QString::fromUtf8(text.data(), qsizetype(text.size())), {}};
    const std::string_view tip = text.substr(nBreak + 1);
    return {QString::fromUtf8(text.data(), qsizetype(nBreak)), QString::fromUtf8(tip.data(), qsizetype(tip.size()))};
}

QString MenuItemText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString ButtonAccessibleName(const QString& tip, const QString& menuItemName, UINT nID) {
    if (!tip.isEmpty()) return tip;
    if (!menuItemName.isEmpty()) return menuItemName;
    // The names a Japanese desktop gives these commands.
    struct Standard {
        UINT nID;
        const char16_t* name;
    };
    static constexpr Standard kStandard[] = {
        {ID_FILE_NEW, u"新規作成"},       {ID_FILE_OPEN, u"開く"},          {ID_FILE_CLOSE, u"閉じる"},
        {ID_FILE_SAVE, u"上書き保存"},    {ID_FILE_SAVE_AS, u"名前を付けて保存"}, {ID_FILE_PRINT, u"印刷"},
        {ID_EDIT_CLEAR, u"削除"},         {ID_EDIT_CLEAR_ALL, u"すべて削除"}, {ID_EDIT_COPY, u"コピー"},
        {ID_EDIT_CUT, u"切り取り"},       {ID_EDIT_FIND, u"検索"},          {ID_EDIT_PASTE, u"貼り付け"},
        {ID_EDIT_REPEAT, u"繰り返し"},    {ID_EDIT_REPLACE, u"置換"},       {ID_EDIT_SELECT_ALL, u"すべて選択"},
        {ID_EDIT_UNDO, u"元に戻す"},      {ID_EDIT_REDO, u"やり直し"},      {ID_APP_ABOUT, u"バージョン情報"},
        {ID_APP_EXIT, u"終了"},
    };
    for (const Standard& standard : kStandard) {
        if (standard.nID == nID) return QString::fromUtf16(standard.name);
    }
    return {};
}

namespace {

constexpr char16_t kEllipsis = u'\u2026';

// As many code points from both ends of text as fit in nMaxWidth with an
// ellipsis between them, one more from the end (where an extension is)
// whenever the two ends are even. Only for a text that does not fit whole.
QString ElideCharacters(const QString& text, int nMaxWidth, const std::function<int(const QString&)>& width) {
    // Counting in UCS-4 keeps a cut from falling between the two halves of a surrogate pair.
    const QList<uint> points = text.toUcs4();
    const auto part = [&](qsizetype nFrom, qsizetype nCount) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + nFrom, nCount);
    };
    qsizetype nHead = 0;
    qsizetype nTail = 0;
    // The ellipsis alone is the result when not even one character fits beside it.
    QString best(kEllipsis);
    // The ends grow in turn, the tail first, until a candidate is too wide. With every character 1
    // wide and room for 4, "abcdef" goes through "…f", "a…f" and "a…ef"; "ab…ef" would need 5, so
    // "a…ef" is returned.
    for (bool bTail = true; nHead + nTail < points.size(); bTail = !bTail) {
        const qsizetype nNextHead = bTail ? nHead : nHead + 1;
        const qsizetype nNextTail = bTail ? nTail + 1 : nTail;
        const QString candidate = part(0, nNextHead) + kEllipsis + part(points.size() - nNextTail, nNextTail);
        if (width(candidate) > nMaxWidth) break;
        nHead = nNextHead;
        nTail = nNextTail;
        best = candidate;
    }
    return best;
}

// A folder path ending in '/' ("~/a/b/c/" or "/a/b/c/") in nMaxWidth:
// whole folders give way from the middle, the one next to the file name and
// the first one staying longest; the root ("/" or "~/") always stays.
QString ElideFolders(const QString& folder, int nMaxWidth, const std::function<int(const QString&)>& width) {
    if (width(folder) <= nMaxWidth) return folder;
    // parts[0] is "~" or "" (the root), the last one the "" after the final '/'.
    const QStringList parts = folder.split(u'/');
    // The root and the final "" are not folders: "~/a/b/c/" splits into 5 parts and has 3 folders.
    const qsizetype nFolders = parts.size() - 2;
    // Keeps nHead folders after the root and nTail before the file name. For "~/a/b/c/",
    // shortened(1, 1) is "~/a/…/c/".
    const auto shortened = [&](qsizetype nHead, qsizetype nTail) {
        QString text = parts.mid(0, 1 + nHead).join(u'/') + u'/' + kEllipsis + u'/';
        if (nTail > 0) text += parts.mid(1 + nFolders - nTail, nTail).join(u'/') + u'/';
        return text;
    };
    // Where even the root with an ellipsis is too wide, no whole folder can be kept, so the text
    // is cut by characters instead.
    if (width(shortened(0, 0)) > nMaxWidth) return ElideCharacters(folder, nMaxWidth, width);
    qsizetype nHead = 0;
    qsizetype nTail = 0;
    bool bBlocked[2] = {false, false};  // head, tail
    // The + 1 leaves at least one folder for the ellipsis to stand for. Each side is blocked
    // separately, so a long folder at one end does not stop shorter ones at the other end from
    // being shown.
    for (bool bTail = true; nHead + nTail + 1 < nFolders && !(bBlocked[0] && bBlocked[1]); bTail = !bTail) {
        if (bBlocked[bTail]) continue;
        const qsizetype nNextHead = bTail ? nHead : nHead + 1;
        const qsizetype nNextTail = bTail ? nTail + 1 : nTail;
        if (width(shortened(nNextHead, nNextTail)) > nMaxWidth) {
            bBlocked[bTail] = true;
            continue;
        }
        nHead = nNextHead;
        nTail = nNextTail;
    }
    return shortened(nHead, nTail);
}

// A path ("~/a/b/c/name" or "/a/b/c/name") in nMaxWidth. The folders keep
// what they need up to a third of the room, the file name the rest; then
// the folders take whatever the name leaves.
QString ElidePath(const QString& path, int nMaxWidth, const std::function<int(const QString&)>& width) {
    if (width(path) <= nMaxWidth) return path;
    const qsizetype nSlash = path.lastIndexOf(u'/');
    if (nSlash < 0) return ElideCharacters(path, nMaxWidth, width);
    const QString strFolder = path.left(nSlash + 1);
    const QString strName = path.mid(nSlash + 1);
    // With 300 to fill and folders 250 wide, the name may use 300 - 100 = 200. If it needs only
    // 120, the folders get 180 below, not just their third.
    const int nNameRoom = nMaxWidth - std::min(width(strFolder), nMaxWidth / 3);
    const QString strShownName =
        width(strName) <= nNameRoom ? strName : ElideCharacters(strName, nNameRoom, width);
    return ElideFolders(strFolder, nMaxWidth - width(strShownName), width) + strShownName;
}

// A path that ends in '/' has no name after the slash and stands for itself, so the result is
// empty only for an empty path.
QString FileNameOf(const QString& path) {
    const qsizetype nSlash = path.lastIndexOf(u'/');
    const QString strName = nSlash < 0 ? path : path.mid(nSlash + 1);
    return strName.isEmpty() ? path : strName;
}

}  // namespace

std::vector<QString> RecentFileDisplayNames(const std::vector<std::string>& paths, const QString& home, int nMaxWidth,
                                            const std::function<int(const QString&)>& width) {
    // Trailing slashes go so that the prefix test below can add exactly one. The size check spares
    // a lone "/", which then counts as no home folder.
    QString strHome = home;
    while (strHome.size() > 1 && strHome.endsWith(u'/')) strHome.chop(1);
    if (strHome == QStringLiteral("/")) strHome.clear();
    std::vector<QString> names;
    names.reserve(paths.size());
    for (const std::string& path : paths) names.push_back(FileNameOf(QString::fromUtf8(path.data(), qsizetype(path.size()))));
    std::vector<QString> shown;
    shown.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The count includes the entry itself, so 1 means unique. The same path listed twice also
        // counts as a clash, and both entries then show the path.
        if (std::count(names.begin(), names.end(), names[i]) == 1) {
            shown.push_back(width(names[i]) <= nMaxWidth ? names[i] : ElideCharacters(names[i], nMaxWidth, width));
            continue;
        }
        QString strPath = QString::fromUtf8(paths[i].data(), qsizetype(paths[i].size()));
        // The added '/' makes the match end at a folder boundary: with home "/home/u",
        // "/home/u/doc/x" becomes "~/doc/x" while "/home/u2/x" stays as it is.
        if (!strHome.isEmpty() && (strPath == strHome || strPath.startsWith(strHome + u'/')))
            strPath = u'~' + strPath.mid(strHome.size());
        shown.push_back(ElidePath(strPath, nMaxWidth, width));
    }
    return shown;
}

QKeySequence AccelKeySequence(BYTE fVirt, WORD key) {
    if (!(fVirt & FVIRTKEY)) return {};
    int nKey = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        // Letters and digits are their own virtual keys, as in the toolkit.
        nKey = key;
    } else if (key >= 0x70 && key <= 0x87) {
        // Both numberings run from F1 to F24 without gaps, so the offset carries over: 0x73 is F1
        // + 3, which is F4.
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
    // Must come before the modifiers are added, or an unknown key with FCONTROL would give a
    // sequence of Ctrl alone.
    if (nKey == 0) return {};
    int nModifiers = 0;
    if (fVirt & FSHIFT) nModifiers |= Qt::SHIFT;
    if (fVirt & FCONTROL) nModifiers |= Qt::CTRL;
    if (fVirt & FALT) nModifiers |= Qt::ALT;
    // Qt keeps modifiers in bits that no key code uses, so the two combine without loss.
    return QKeySequence(nKey | nModifiers);
}

QImage ToolbarImage(const QImage& strip, int nSlot, int cx, int cy) {
    // The whole slot must lie inside the strip: at 16 wide, a strip of 40 has slots 0 and 1, since
    // slot 2 would need 48. Without this test copy() would fill the absent part instead of
    // failing.
    if (strip.isNull() || nSlot < 0 || cx <= 0 || cy <= 0 || (nSlot + 1) * cx > strip.width() || cy > strip.height())
        return {};
    // ARGB32 gives the image an alpha channel and lets each scan line be read as QRgb below.
    QImage image = strip.copy(nSlot * cx, 0, cx, cy).convertToFormat(QImage::Format_ARGB32);
    const QRgb face = qRgb(192, 192, 192);
    for (int y = 0; y < cy; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < cx; ++x) {
            // Setting the alpha bits first compares colour only. The match is exact, so (191, 191,
            // 191) stays opaque.
            if ((pLine[x] | 0xFF000000u) == face) pLine[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

}  // namespace platform

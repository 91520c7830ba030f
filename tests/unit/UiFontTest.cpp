// The choice of the user-interface font's families from the desktop's font
// and the installed Japanese faces, on made-up font sets.
#include <windows/UiFont.h>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Candidates are tried in a fixed order: the desktop's family, then IPAPGothic, then Noto Sans CJK
// JP. Each is kept only if it has Japanese glyphs and is not yet listed. With Cantarell on the
// desktop and both faces installed, Cantarell drops out and IPAPGothic comes before Noto.
TEST(UiFontTest, DesktopFontWhereItHasJapaneseElseAProportionalJapaneseFace) {
    struct Row {
        const char* name;
        const char* desktop;
        std::set<std::string> japanese;  // installed families with Japanese glyphs
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"a Japanese desktop font leads, the IPA face backs it up", "Noto Sans CJK JP",
         {"Noto Sans CJK JP", "IPAPGothic"}, {"Noto Sans CJK JP", "IPAPGothic"}},
        {"a desktop font without Japanese is passed over", "DejaVu Sans", {"IPAPGothic", "IPAGothic"}, {"IPAPGothic"}},
        {"the fixed-pitch IPA face is never chosen", "DejaVu Sans", {"IPAGothic"}, {}},
        {"Noto where the IPA faces are missing", "Cantarell", {"Noto Sans CJK JP"}, {"Noto Sans CJK JP"}},
        {"both proportional faces, IPA first", "Cantarell", {"Noto Sans CJK JP", "IPAPGothic"},
         {"IPAPGothic", "Noto Sans CJK JP"}},
        {"a desktop font that is IPAPGothic itself is listed once", "IPAPGothic", {"IPAPGothic"}, {"IPAPGothic"}},
        {"another Japanese desktop font", "VL PGothic", {"VL PGothic", "IPAPGothic"}, {"VL PGothic", "IPAPGothic"}},
        {"no desktop font known", "", {"IPAPGothic"}, {"IPAPGothic"}},
        {"no Japanese font at all", "DejaVu Sans", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lambda stands in for the font system. A family missing from the row's set and one
        // installed without Japanese glyphs both answer false, so the rows need no separate list
        // of installed fonts.
        const QStringList families = platform::ChooseUiFamilies(
            QString::fromUtf8(row.desktop),
            [&](const QString& family) { return row.japanese.count(family.toStdString()) != 0; });
        std::vector<std::string> chosen;
        for (const QString& family : families) chosen.push_back(family.toStdString());
        // Comparing whole vectors checks order and length too, so a family listed twice or in the
        // wrong place fails the row.
        EXPECT_EQ(chosen, row.expected);
    }
}

}  // namespace

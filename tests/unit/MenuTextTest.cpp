// What a menu text says besides what it shows, as every backend reads it:
// the item's name and accelerator text without the mnemonic marks, the
// mnemonic, and the text of a recent-file entry.
#include <MenuText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each table row is one menu string, and the loop sends it separately through the three readers of
// menu text, so a row states the name, accelerator and mnemonic expected of the same input. The
// second test goes the other way: it builds an entry with RecentFileItemText, compares the
// marked-up text, then feeds that text back to the readers. The readers must therefore undo
// exactly what the builder escapes.
TEST(MenuTextTest, NamesAndAcceleratorsGoWithoutMnemonicMarks) {
    struct Row {
        const char* name;
        const char* text;
        const char* accessibleName;
        const char* accelerator;
        // Empty where the text has no mnemonic, otherwise one whole character, which may take up
        // to four bytes in UTF-8.
        const char* mnemonic;
    };
    // The tab parts name from accelerator, and the mnemonic may follow either: "新規作成\tCtrl+N(&N)"
    // gives "新規作成", "Ctrl+N" and "N". A doubled ampersand is one literal ampersand and marks
    // nothing. ASCII letters come back in upper case, so "e&xit" gives "X", and of two marks the
    // first counts.
    const Row rows[] = {
        {"pop-up title", "ファイル(&F)", "ファイル", "", "F"},
        {"accelerator, then the mnemonic after it", "新規作成\tCtrl+N(&N)", "新規作成", "Ctrl+N", "N"},
        {"dots stay", "開く...\tCtrl+O(&O)", "開く...", "Ctrl+O", "O"},
        {"bracketed mnemonic before the dots", "名前を付けて保存(&A)...", "名前を付けて保存...", "", "A"},
        {"no mnemonic", "最近使ったファイル", "最近使ったファイル", "", ""},
        {"a space inside the name stays", "バージョン情報 Kestrova(&A)...", "バージョン情報 Kestrova...", "", "A"},
        {"inline mnemonic", "&Open\tCtrl+O", "Open", "Ctrl+O", "O"},
        {"lower-case mnemonic letter", "e&xit", "exit", "", "X"},
        {"literal ampersands", "R&&D && more", "R&D & more", "", ""},
        {"a literal ampersand before the mnemonic", "R&&D (&R)", "R&D", "", "R"},
        {"recent-file entry", "&2 R&&D.kes", "2 R&D.kes", "", "2"},
        {"full-width brackets", "終了（&X）", "終了", "", "X"},
        {"full-width brackets, lower-case letter", "終了（&x）...", "終了...", "", "X"},
        {"brackets that are no mnemonic stay", "表示 (3D)(&V)", "表示 (3D)", "", "V"},
        {"a space before the brackets goes too", "Save (&S)\tCtrl+S", "Save", "Ctrl+S", "S"},
        {"accelerator with two modifiers", "Redo\tCtrl+Shift+Z(&R)", "Redo", "Ctrl+Shift+Z", "R"},
        {"two bracketed mnemonics both go", "開く(&O)(&P)", "開く", "", "O"},
        {"an ampersand in brackets is no mnemonic", "(&&)", "(&)", "", ""},
        {"brackets left open keep the letter", "保存(&S", "保存(S", "", "S"},
        {"a single ampersand at the end goes", "Save&", "Save", "", ""},
        {"nothing but the mnemonic", "(&A)", "", "", "A"},
        {"empty", "", "", "", ""},
        {"the accelerator text is trimmed as well", "Copy\t Ctrl+C ", "Copy", "Ctrl+C", ""},
        {"ideographic spaces at the ends go", "\xE3\x80\x80ファイル\xE3\x80\x80(&F)", "ファイル", "", "F"},
        {"an ideographic space inside stays", "ツール\xE3\x80\x80バー(&T)", "ツール\xE3\x80\x80バー", "", "T"},
        // Case beyond ASCII is the toolkit's: the letter comes as written.
        {"a letter beyond ASCII in brackets", "保存（&ほ）", "保存", "", "ほ"},
        {"a letter beyond ASCII inline", "&élan", "élan", "", "é"},
        {"a four-byte letter in brackets", "記号(&\xF0\x9D\x90\x80)", "記号", "", "\xF0\x9D\x90\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::MenuAccessibleName(row.text), row.accessibleName);
        EXPECT_EQ(platform::MenuAcceleratorText(row.text), row.accelerator);
        EXPECT_EQ(platform::MenuMnemonic(row.text), row.mnemonic);
    }
}

TEST(MenuTextTest, RecentFileEntriesAreNumberedAndShowAmpersandsAsWritten) {
    struct Row {
        const char* name;
        int nIndex;
        const char* shown;
        const char* text;
    };
    // The index counts from zero and the shown number from one, so index 9 gives "&10" and its
    // mnemonic is just the digit 1. Ampersands in the path are doubled; otherwise "x(&A).kst"
    // would lose its brackets as a mnemonic.
    const Row rows[] = {
        {"first", 0, "model.kes", "&1 model.kes"},
        {"fourth, a path", 3, "/tmp/x", "&4 /tmp/x"},
        {"ampersands in the path", 1, "/tmp/R&D/a&b", "&2 /tmp/R&&D/a&&b"},
        {"two ampersands in a row", 0, "a&&b", "&1 a&&&&b"},
        {"tenth, two digits", 9, "立方体.kst", "&10 立方体.kst"},
        {"looks like a bracketed mnemonic", 0, "x(&A).kst", "&1 x(&&A).kst"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = platform::RecentFileItemText(row.nIndex, row.shown);
        EXPECT_EQ(text, row.text);
        // The number is the mnemonic, and the entry reads as it shows.
        EXPECT_EQ(platform::MenuMnemonic(text), std::to_string(row.nIndex + 1).substr(0, 1));
        // Doubled ampersands come back single here: "&1 x(&&A).kst" reads as "1 x(&A).kst".
        EXPECT_EQ(platform::MenuAccessibleName(text), std::to_string(row.nIndex + 1) + " " + row.shown);
    }
}

}  // namespace

// The application's resources as the frame reads them: the toolbar words
// and bitmap, the icons, the string table's prompts and tips, and the
// adapters that turn accelerator rows and menu texts into the toolkit's.
#include <AfxRes.h>
#include <KestrovaResources.h>
#include <Resource.h>
#include <ResourceAdapters.h>
#include <ResourceImages.h>
#include <Resources.h>

#include <QKeySequence>
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::AccelKeySequence;
using platform::SplitCommandString;

// The AfxFind functions and AfxLoadString read from the module set here, so each fixture test
// starts with the application's resources and leaves none set behind it. Plain TEST cases run
// without them unless they set the module themselves.
class FrameResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceModule(&KestrovaResources()); }
    void TearDown() override { AfxSetResourceModule(nullptr); }
};

// The words run version, image width, image height, item count, then the command numbers. The
// parser must hand back the separators in their places, since the frame lays out the bar from this
// one list.
TEST_F(FrameResourcesTest, ToolbarWordsGiveTenItemsWithTwoSeparators) {
    const ToolbarResource* pToolbar = AfxFindToolbar(IDR_MAINFRAME);
    ASSERT_NE(pToolbar, nullptr);
    platform::ToolbarLayout layout;
    // ASSERT rather than EXPECT: after a refusal the layout's fields would mean nothing to the
    // checks below.
    ASSERT_TRUE(platform::ParseToolbarResource(pToolbar->words, layout));
    EXPECT_EQ(layout.cx, 16);
    EXPECT_EQ(layout.cy, 15);
    // Two of the ten entries are separators. The other eight are buttons, and the bitmap strip has
    // to hold exactly that many images.
    const std::vector<UINT> expected = {ID_FILE_NEW,   ID_FILE_OPEN,  ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT,
                                        ID_EDIT_COPY,  ID_EDIT_PASTE, ID_SEPARATOR, ID_FILE_PRINT, ID_APP_ABOUT};
    EXPECT_EQ(layout.ids, expected);
}

// A whole header is four words. From the version 2 row on, each row breaks one rule of an
// otherwise good resource: the last one announces three items but carries two, and reading on
// would run past its end.
TEST(ToolbarWordsTest, MalformedWordsAreRefused) {
    struct Row {
        const char* name;
        std::vector<WORD> words;
    };
    const Row rows[] = {
        {"empty", {}},
        {"header only, cut short", {1, 16, 15}},
        {"version 2", {2, 16, 15, 1, ID_FILE_NEW}},
        {"zero width", {1, 0, 15, 1, ID_FILE_NEW}},
        {"count beyond the words", {1, 16, 15, 3, ID_FILE_NEW, ID_FILE_OPEN}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh layout for each row keeps one row's values from showing up in the next.
        platform::ToolbarLayout layout;
        EXPECT_FALSE(platform::ParseToolbarResource(row.words, layout));
    }
}

// The strip has one 16-pixel column block per button and none for separators, so 8 times 16 gives
// the width of 128. The test first checks the raw file, then the decoded strip, then the cut-out
// images against the strip.
TEST_F(FrameResourcesTest, ToolbarBitmapIsAStripOfEightImagesOnTheButtonFace) {
    const BinaryResource* pBitmap = AfxFindBitmap(IDR_MAINFRAME);
    ASSERT_NE(pBitmap, nullptr);
    // A 4-bit DIB with a 16-colour palette, as the button strip must be.
    ASSERT_GE(pBitmap->bytes.size(), 54u);
    // The bit count is a little-endian word at offset 28: 14 bytes of file header and 14 into the
    // info header. The size check above covers both headers, 14 + 40 = 54, so these two reads stay
    // inside the data.
    EXPECT_EQ(pBitmap->bytes[28] | (pBitmap->bytes[29] << 8), 4);
    const QImage strip = platform::DecodeBmp(pBitmap->bytes);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.size(), QSize(128, 15));
    // The light grey that stands for the button's own surface. ToolbarImage must turn it
    // transparent and leave other colours alone.
    const QRgb face = qRgb(192, 192, 192);
    // Slot n covers columns 16n to 16n + 15, so slot 7 ends at column 127, the last one of the
    // strip.
    for (int nSlot = 0; nSlot < 8; ++nSlot) {
        SCOPED_TRACE(nSlot);
        int nFace = 0;
        int nInk = 0;
        for (int y = 0; y < 15; ++y) {
            // The conditional picks one of the two counters and the increment applies to that one,
            // so together they add up to 240, the 16 by 15 pixels of a slot.
            for (int x = nSlot * 16; x < nSlot * 16 + 16; ++x) (strip.pixel(x, y) == face ? nFace : nInk)++;
        }
        // Each image is a picture on the face: some of each, neither empty.
        EXPECT_GT(nFace, 30);
        // An empty slot would count 240 face pixels and no ink, a solid one the reverse. Asking
        // for more than 30 of both catches either, and a strip shifted far out of place as well.
        EXPECT_GT(nInk, 30);
        const QImage image = platform::ToolbarImage(strip, nSlot, 16, 15);
        // The pixel loops below index by 16 and 15, so a wrong size has to stop the test before
        // them.
        ASSERT_EQ(image.size(), QSize(16, 15));
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb source = strip.pixel(nSlot * 16 + x, y);
                const QRgb shown = image.pixel(x, y);
                // For a face pixel just the alpha counts, as the colour under a fully transparent
                // pixel is never seen. ASSERT ends the test at the first wrong pixel instead of
                // reporting up to 240 per image.
                if (source == face) {
                    ASSERT_EQ(qAlpha(shown), 0) << "face at " << x << "," << y << " must let the button show";
                } else {
                    // Setting the alpha bits on the source makes this demand full opacity and an
                    // unchanged colour in one comparison.
                    ASSERT_EQ(shown, source | 0xFF000000u) << "ink at " << x << "," << y;
                }
            }
        }
    }
    // Slot 8 would start at column 128, one past the strip, and must give a null image instead of
    // a blank or clipped one.
    EXPECT_TRUE(platform::ToolbarImage(strip, 8, 16, 15).isNull()) << "no ninth image";
}

// Checks the icon twice against one table: first the directory bytes, then the decoded images.
// That way a wrong resource and a wrong decoder fail in different places.
TEST_F(FrameResourcesTest, IconsHoldTheirImagesAndDecode) {
    struct Row {
        const char* name;
        UINT nID;
        std::vector<std::pair<int, int>> sizesAndBits;  // directory order
    };
    const Row rows[] = {
        {"application icon", IDR_MAINFRAME, {{48, 4}, {32, 4}, {16, 4}, {48, 8}, {32, 8}, {16, 8}, {48, 24}, {32, 24}, {16, 24}}},
        {"document icon", IDR_KestrovaTYPE, {{32, 4}, {16, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BinaryResource* pIcon = AfxFindIcon(row.nID);
        ASSERT_NE(pIcon, nullptr);
        const auto b = pIcon->bytes;
        ASSERT_GE(b.size(), 6u);
        // An icon file opens with a 6-byte header whose last word is the image count. A mismatch
        // stops here, before the loop reads entries that may not exist.
        ASSERT_EQ(b[4] | (b[5] << 8), static_cast<int>(row.sizesAndBits.size()));
        for (std::size_t i = 0; i < row.sizesAndBits.size(); ++i) {
            // Directory entries are 16 bytes and follow the header, so entry 2 starts at 6 + 32 =
            // 38. Its first byte is the width, and the word 6 bytes in is the bit count.
            const std::size_t entry = 6 + 16 * i;
            EXPECT_EQ(b[entry], row.sizesAndBits[i].first) << "image " << i;
            EXPECT_EQ(b[entry + 6] | (b[entry + 7] << 8), row.sizesAndBits[i].second) << "image " << i;
        }
        // The decoder has to keep directory order and drop no image, because the loop below pairs
        // image i with row entry i.
        const QList<QImage> images = platform::DecodeIco(b);
        ASSERT_EQ(images.size(), static_cast<qsizetype>(row.sizesAndBits.size()));
        for (qsizetype i = 0; i < images.size(); ++i) {
            const QImage& image = images[i];
            const int nSide = row.sizesAndBits[static_cast<std::size_t>(i)].first;
            ASSERT_EQ(image.size(), QSize(nSide, nSide));
            // The AND mask leaves the corner clear and the middle drawn.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "image " << i;
            EXPECT_EQ(qAlpha(image.pixel(nSide / 2, nSide / 2)), 255) << "image " << i;
        }
    }
}

// Not a fixture test, so it sets the module itself, for as long as the finders need it. The byte
// spans are used after it is cleared.
TEST(ImageDecoderTest, TruncatedOrForeignBytesGiveNoImage) {
    AfxSetResourceModule(&KestrovaResources());
    const auto bmp = AfxFindBitmap(IDR_MAINFRAME)->bytes;
    const auto ico = AfxFindIcon(IDR_MAINFRAME)->bytes;
    AfxSetResourceModule(nullptr);
    // Starts with PK, where a bitmap starts with BM and an icon with two zero bytes, so the same
    // array serves for both decoders.
    const unsigned char notABitmap[] = {'P', 'K', 3, 4, 0, 0, 0, 0};
    EXPECT_TRUE(platform::DecodeBmp(bmp.first(bmp.size() - 1)).isNull()) << "one pixel byte short";
    // The two headers take 54 bytes and a 16-colour palette another 64, up to offset 118. Sixty
    // bytes therefore end inside the second palette entry.
    EXPECT_TRUE(platform::DecodeBmp(bmp.first(60)).isNull()) << "palette cut";
    EXPECT_TRUE(platform::DecodeBmp(notABitmap).isNull());
    // One damaged image empties the whole list. The eight intact images before it are not handed
    // out as a partial icon.
    EXPECT_TRUE(platform::DecodeIco(ico.first(ico.size() - 1)).isEmpty()) << "last image short";
    // Nine entries would take 6 + 9 * 16 = 150 bytes. Forty hold the header, two whole entries and
    // the start of the third, and no pixel of an image.
    EXPECT_TRUE(platform::DecodeIco(ico.first(40)).isEmpty()) << "directory only";
    EXPECT_TRUE(platform::DecodeIco(notABitmap).isEmpty());
}

// A command's string holds the status bar prompt, then a line feed, then the tip. Without a line
// feed the whole text is the prompt and the tip is empty. A number without a string loads as empty
// text and splits into two empty parts.
TEST_F(FrameResourcesTest, CommandStringsSplitIntoPromptAndTip) {
    struct Row {
        const char* name;
        UINT nID;
        const char* prompt;
        const char* tip;
    };
    const Row rows[] = {
        {"New", ID_FILE_NEW, "新規にファイルを作成", "新規ファイル"},
        {"Open", ID_FILE_OPEN, "既存のファイルを開く", "開く"},
        {"Save", ID_FILE_SAVE, "作業中のファイルを上書きして保存", "保存"},
        {"Cut", ID_EDIT_CUT, "選択範囲を切り取ってクリップボードに保存", "切り取り"},
        {"Copy", ID_EDIT_COPY, "選択範囲をコピーしてクリップボードに保存", "保存"},
        {"Paste", ID_EDIT_PASTE, "クリップボードの内容を貼り付け", "貼り付け"},
        {"About", ID_APP_ABOUT, "プログラム情報、バージョン、著作権を表示します。", "バージョン情報"},
        // A backslash is no line feed: all of it is the prompt.
        {"Exit", ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\\終了", ""},
        {"Print has no string", ID_FILE_PRINT, "", ""},
        {"recent file 16", ID_FILE_MRU_FILE16, "指定のファイルを開く", ""},
        {"idle text", AFX_IDS_IDLEMESSAGE, "レディ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::CommandString strings = SplitCommandString(AfxLoadString(row.nID));
        // QString converts to UTF-8 here, so the comparison is byte for byte with the literals in
        // the table.
        EXPECT_EQ(strings.prompt.toStdString(), row.prompt);
        EXPECT_EQ(strings.tip.toStdString(), row.tip);
    }
}

// A missing string loads as empty text and raises no error, so a gap would show up as a blank
// prompt. These checks turn it into a failure that names the number.
TEST_F(FrameResourcesTest, EveryPromptTheFrameCanShowHasAString) {
    const UINT ids[] = {ID_FILE_CLOSE,    ID_EDIT_CLEAR,     ID_EDIT_CLEAR_ALL, ID_EDIT_FIND,      ID_EDIT_REPEAT,
                        ID_EDIT_REPLACE,  ID_EDIT_SELECT_ALL, ID_EDIT_REDO,     ID_WINDOW_SPLIT,   ID_NEXT_PANE,
                        ID_PREV_PANE,     ID_INDICATOR_EXT,  ID_INDICATOR_OVR,  ID_INDICATOR_REC,  ID_INDICATOR_CAPS,
                        ID_INDICATOR_NUM, ID_INDICATOR_SCRL, AFX_IDS_SCSIZE,    AFX_IDS_SCTASKLIST, ID_VIEW_TOOLBAR,
                        ID_VIEW_STATUS_BAR};
    for (UINT nID : ids) EXPECT_FALSE(AfxLoadString(nID).empty()) << nID;
    // Relies on the recent-file numbers being consecutive, and includes both ends, which makes 16
    // entries.
    for (UINT nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_FILE16; ++nID)
        EXPECT_EQ(AfxLoadString(nID), "指定のファイルを開く") << nID;
    // Each number appears once, so a look-up cannot find a stale duplicate.
    std::set<UINT> seen;
    // The second member of insert's result is false when the number was there already, so the
    // failure names the repeated one.
    for (const StringResource& s : KestrovaResources().strings) EXPECT_TRUE(seen.insert(s.nID).second) << s.nID;
}

// Rows are compared with the resource by position. Undo, Cut, Copy and Paste have two rows each,
// so the command number alone would not identify a row.
TEST_F(FrameResourcesTest, EachAcceleratorRowMapsToItsKeySequence) {
    struct Row {
        const char* name;
        QKeySequence keys;
        UINT nCommand;
    };
    const Row rows[] = {
        {"Ctrl+N", QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {"Ctrl+O", QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {"Ctrl+Z", QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {"Ctrl+X", QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {"Ctrl+C", QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {"Ctrl+V", QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {"Alt+Backspace", QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {"Shift+Delete", QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {"Ctrl+Insert", QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {"Shift+Insert", QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {"F6", QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {"Shift+F6, last row", QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    const AccelResource* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(pAccel, nullptr);
    // The loop indexes the resource with the table's positions, so unequal lengths have to stop
    // the test first.
    ASSERT_EQ(pAccel->entries.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const AccelEntry& entry = pAccel->entries[i];
        EXPECT_TRUE(entry.fVirt & FVIRTKEY);
        // With 13 rows the right side is true just for i = 12. An end bit set earlier would cut
        // the table short for a reader that stops at it.
        EXPECT_EQ((entry.fVirt & ACCEL_END) != 0, i + 1 == std::size(rows)) << "end bit on the last row only";
        // The flags go in as stored, so for the last row the end bit is still set. The adapter has
        // to ignore that bit and still give Shift+F6.
        EXPECT_EQ(AccelKeySequence(entry.fVirt, entry.key), rows[i].keys);
        EXPECT_EQ(entry.cmd, rows[i].nCommand);
    }
}

// Letters and digits have virtual-key codes equal to their characters, and the function keys run
// on from 0x70, so F24 is 0x70 + 23 = 0x87. An entry the adapter cannot map gives an empty
// sequence, not a wrong key.
TEST(AccelAdapterTest, KeysAndModifiersOutsideTheTable) {
    struct Row {
        const char* name;
        BYTE fVirt;
        WORD key;
        QKeySequence keys;
    };
    const Row rows[] = {
        {"digit", FVIRTKEY | FCONTROL, '5', QKeySequence(Qt::CTRL | Qt::Key_5)},
        {"all three modifiers", FVIRTKEY | FSHIFT | FCONTROL | FALT, 'A',
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_A)},
        {"F1", FVIRTKEY, 0x70, QKeySequence(Qt::Key_F1)},
        {"F24", FVIRTKEY, 0x87, QKeySequence(Qt::Key_F24)},
        {"arrow", FVIRTKEY | FALT, 0x25, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {"character entry, not a virtual key", FCONTROL, 'N', QKeySequence()},
        {"unknown virtual key", FVIRTKEY, 0xE5, QKeySequence()},
        {"numeric-pad key, not used here", FVIRTKEY, 0x6E, QKeySequence()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AccelKeySequence(row.fVirt, row.key), row.keys);
    }
}

// MenuItemText must leave the ampersand where the toolkit finds it and the tab where the toolkit
// splits the item. The mnemonic counts even to the right of the tab, as in the second row, which
// still answers to Alt+N.
TEST(MenuAdapterTest, TextsKeepMnemonicsAndAcceleratorText) {
    struct Row {
        const char* name;
        const char* text;
        QKeySequence mnemonic;
        const char* shownAtRight;
    };
    const Row rows[] = {
        {"pop-up title", "ファイル(&F)", QKeySequence(Qt::ALT | Qt::Key_F), ""},
        {"mnemonic after the accelerator text", "新規作成\tCtrl+N(&N)", QKeySequence(Qt::ALT | Qt::Key_N),
         "Ctrl+N(&N)"},
        {"mnemonic before the dots", "名前を付けて保存(&A)...", QKeySequence(Qt::ALT | Qt::Key_A), ""},
        {"no mnemonic", "最近使ったファイル", QKeySequence(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = platform::MenuItemText(row.text);
        EXPECT_EQ(QKeySequence::mnemonic(text), row.mnemonic);
        const qsizetype nTab = text.indexOf(u'\t');
        // Without a tab indexOf gives -1 and the right-hand part counts as empty. In the second
        // row the tab is at index 4, so the text from index 5 on is the part shown at the right.
        EXPECT_EQ(nTab < 0 ? std::string() : text.mid(nTab + 1).toStdString(), row.shownAtRight);
    }
}

// The index counts from zero, the shown number from one. Ampersands of the path are doubled
// because the toolkit would take a single one for a mnemonic mark, and then Alt+D, not the number,
// might open the entry.
TEST(MenuAdapterTest, RecentFileEntriesAreNumberedAndShowAmpersandsAsWritten) {
    struct Row {
        const char* name;
        int nIndex;
        const char* path;
        const char* text;
    };
    const Row rows[] = {
        {"first", 0, "/home/a/model.kes", "&1 /home/a/model.kes"},
        {"fourth", 3, "/tmp/x", "&4 /tmp/x"},
        {"ampersand in the path", 1, "/tmp/R&D/a&b", "&2 /tmp/R&&D/a&&b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = platform::RecentFileItemText(row.nIndex, row.path);
        EXPECT_EQ(text.toStdString(), row.text);
        // Key codes of the digits are consecutive, so index 3 gives Key_1 + 3 = Key_4. This holds
        // up to index 8, and the rows stay below that.
        EXPECT_EQ(QKeySequence::mnemonic(text), QKeySequence(Qt::ALT | (Qt::Key_1 + row.nIndex)));
    }
}

// One text feeds three functions, which between them take it apart: the name without marks, the
// accelerator from behind the tab, and the mnemonic letter in upper case.
TEST(MenuAdapterTest, ScreenReadersGetNamesWithoutAcceleratorOrMnemonicMarks) {
    struct Row {
        const char* name;
        const char* text;
        const char* accessibleName;
        const char* accelerator;
        const char* mnemonic;
    };
    // Brackets go when they hold an ampersand and a letter, in half or full width, along with a
    // space before them. In "表示 (3D)(&V)" the first pair has no ampersand and stays. A doubled
    // ampersand becomes one and gives no mnemonic.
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
        {"recent-file entry", "&2 R&&D.kes", "2 R&D.kes", "", "2"},
        {"full-width brackets", "終了（&X）", "終了", "", "X"},
        {"brackets that are no mnemonic stay", "表示 (3D)(&V)", "表示 (3D)", "", "V"},
        {"a space before the brackets goes too", "Save (&S)\tCtrl+S", "Save", "Ctrl+S", "S"},
        {"accelerator with two modifiers", "Redo\tCtrl+Shift+Z(&R)", "Redo", "Ctrl+Shift+Z", "R"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(platform::MenuAccessibleName(text).toStdString(), row.accessibleName);
        EXPECT_EQ(platform::MenuAcceleratorText(text).toStdString(), row.accelerator);
        EXPECT_EQ(platform::MenuMnemonic(text).toStdString(), row.mnemonic);
    }
}

// Runs the naming over the real resources rather than samples: first the menu, whose names are
// kept by command number, then the toolbar, which falls back on those names where a tip is
// missing.
TEST_F(FrameResourcesTest, EveryMenuItemAndToolbarButtonOfTheResourcesHasAName) {
    const MenuResource* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    std::map<UINT, std::string> menuNames;
    for (const MenuItemTemplate& item : pMenu->items) {
        // The pop-up flag matters here: a pop-up without a title goes on to the checks and fails
        // there, instead of passing for a separator.
        if (item.wID == 0 && item.text.empty() && !(item.fItemFlags & MF_POPUP)) continue;  // separator
        const std::string strName = platform::MenuAccessibleName(platform::MenuItemText(item.text)).toStdString();
        SCOPED_TRACE(item.text);
        EXPECT_FALSE(strName.empty());
        // Stricter than MenuAccessibleName itself, which keeps brackets that are no mnemonic. A
        // menu text with such brackets added to the resources would fail here.
        EXPECT_EQ(strName.find_first_of("\t&()"), std::string::npos) << strName;
        // Number 0 is no command, so entries that carry it, such as a title without a number, are
        // checked but not stored.
        if (item.wID != 0) menuNames[item.wID] = strName;
    }
    // Indexing a missing number gives an empty string, so an item that has gone from the menu
    // fails here as well.
    EXPECT_EQ(menuNames[ID_EDIT_COPY], "コピー");
    EXPECT_EQ(menuNames[ID_APP_EXIT], "アプリケーションの終了");

    const ToolbarResource* pToolbar = AfxFindToolbar(IDR_MAINFRAME);
    ASSERT_NE(pToolbar, nullptr);
    platform::ToolbarLayout layout;
    ASSERT_TRUE(platform::ParseToolbarResource(pToolbar->words, layout));
    struct Row {
        UINT nID;
        const char* accessibleName;
    };
    // By the tip; Print, without string or menu item, by the framework's name.
    const Row rows[] = {{ID_FILE_NEW, "新規ファイル"}, {ID_FILE_OPEN, "開く"},     {ID_FILE_SAVE, "保存"},
                        {ID_EDIT_CUT, "切り取り"},     {ID_EDIT_COPY, "保存"},     {ID_EDIT_PASTE, "貼り付け"},
                        {ID_FILE_PRINT, "印刷"},       {ID_APP_ABOUT, "バージョン情報"}};
    std::vector<UINT> buttons;
    for (UINT nID : layout.ids) {
        // Separators have no name, and without them the list lines up with the rows below.
        if (nID != ID_SEPARATOR) buttons.push_back(nID);
    }
    ASSERT_EQ(buttons.size(), std::size(rows));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(rows[i].accessibleName);
        EXPECT_EQ(buttons[i], rows[i].nID);
        const platform::CommandString strings = SplitCommandString(AfxLoadString(buttons[i]));
        // For a command without a menu item this lookup adds and returns an empty string, which
        // ButtonAccessibleName takes as no menu name.
        const QString menuName = QString::fromStdString(menuNames[buttons[i]]);
        EXPECT_EQ(platform::ButtonAccessibleName(strings.tip, menuName, buttons[i]).toStdString(),
                  rows[i].accessibleName);
    }
}

// Three sources in order of preference, with the earlier ones emptied row by row. The first row
// gives both texts and must pick the tip. The last shows that an empty name can come back, so a
// caller has to expect it.
TEST(MenuAdapterTest, ButtonsAreNamedByTipElseMenuItemElseTheStandardName) {
    struct Row {
        const char* name;
        const char* tip;
        const char* menuItemName;
        UINT nID;
        const char* expected;
    };
    const Row rows[] = {
        {"the tip first", "保存", "上書き保存", ID_FILE_SAVE, "保存"},
        {"no tip: the menu item", "", "コピー", ID_EDIT_COPY, "コピー"},
        {"neither: the standard command's name", "", "", ID_FILE_PRINT, "印刷"},
        {"an unknown command without texts has none", "", "", 40001, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::ButtonAccessibleName(QString::fromUtf8(row.tip), QString::fromUtf8(row.menuItemName), row.nID)
                      .toStdString(),
                  row.expected);
    }
}

// Widths in characters (code points), so that the cases read plainly; the
// frame measures in pixels of the menu's font.
int CharacterWidth(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// Two steps are tested together: the choice between bare name and path, made by comparing all the
// names in the list, and the shortening of whatever was chosen to the given width.
TEST(MenuAdapterTest, RecentFilesShowTheirNameWhereUniqueElseTheShortenedPath) {
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        // Counted in the unit of the measuring function passed in, here characters. The ellipsis
        // counts as one.
        int nMaxWidth;
        std::vector<std::string> shown;
    };
    // In the deep path "~/projects/…/final/cube.kes" takes 27 of 30, and putting "spring/" back
    // would make 34. In the row with width 24, a third is 8 for the folders and the name is cut to
    // 16: 7 characters, the ellipsis and 8 more. Names keep a single ampersand, as in R&D.kes,
    // since doubling is left to RecentFileItemText.
    const Row rows[] = {
        {"unique names show alone", {"/home/kei/models/cube.kes", "/tmp/R&D.kes", "/srv/a/b/c/d/e/axes.kes"}, 40,
         {"cube.kes", "R&D.kes", "axes.kes"}},
        {"a shared name shows the paths, ~ for home; the unique one its name",
         {"/home/kei/a/model.kes", "/srv/b/model.kes", "/home/kei/other.kes"}, 40,
         {"~/a/model.kes", "/srv/b/model.kes", "other.kes"}},
        {"the same name in different case is another name", {"/x/Model.kes", "/y/model.kes"}, 40,
         {"Model.kes", "model.kes"}},
        {"home only where a whole folder matches", {"/home/keiko/m.kes", "/home/kei/m.kes"}, 40,
         {"/home/keiko/m.kes", "~/m.kes"}},
        {"a file right in the root", {"/m.kes", "/home/kei/m.kes"}, 40, {"/m.kes", "~/m.kes"}},
        {"a deep path loses folders from its middle, ends kept",
         {"/home/kei/projects/kestrova/scenes/2024/spring/final/cube.kes", "/tmp/cube.kes"}, 30,
         {"~/projects/…/final/cube.kes", "/tmp/cube.kes"}},
        {"the same outside home",
         {"/srv/projects/kestrova/scenes/2024/spring/final/cube.kes", "/tmp/cube.kes"}, 30,
         {"/srv/…/spring/final/cube.kes", "/tmp/cube.kes"}},
        {"the folder next to the name stays before the first one",
         {"/home/kei/projects/kestrova/scenes/cube.kes", "/tmp/cube.kes"}, 20, {"~/…/scenes/cube.kes", "/tmp/cube.kes"}},
        {"a long unique name is cut in its middle, its end kept", {"/d/an_extremely_long_file_name_indeed.kes"}, 20,
         {"an_extrem…indeed.kes"}},
        {"a long shared name leaves room for the folders that tell the entries apart",
         {"/a/b/an_extremely_long_file_name.kes", "/c/an_extremely_long_file_name.kes"}, 20,
         {"/a/b/an_extr…ame.kes", "/c/an_extre…name.kes"}},
        {"a long name in a deep folder: the folders keep a third of the room",
         {"/home/kei/projects/kestrova/an_extremely_long_file_name.kes", "/tmp/an_extremely_long_file_name.kes"}, 24,
         {"~/…/an_extr…name.kes", "/tmp/an_extrem…_name.kes"}},
        {"Japanese names count by character", {"/home/kei/設計/立方体モデル.kes", "/home/kei/試作/立方体モデル.kes"}, 40,
         {"~/設計/立方体モデル.kes", "~/試作/立方体モデル.kes"}},
        {"no home folder known", {"/home/kei/a/m.kes", "/home/kei/b/m.kes"}, 40,
         {"/home/kei/a/m.kes", "/home/kei/b/m.kes"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row without a home folder is picked out by its name, so renaming it means changing
        // this line too. The home folder ends in a slash, and "/home/keiko/" does not start with
        // "/home/kei/".
        const QString home = std::string_view(row.name) == "no home folder known" ? QString() : QStringLiteral("/home/kei/");
        const std::vector<QString> shown = platform::RecentFileDisplayNames(row.paths, home, row.nMaxWidth, CharacterWidth);
        std::vector<std::string> texts;
        for (const QString& text : shown) {
            texts.push_back(text.toStdString());
            // Checked apart from the expected text, so that an expectation written too long for
            // its own row is caught as well.
            EXPECT_LE(CharacterWidth(text), row.nMaxWidth) << text.toStdString();
        }
        // Compares whole lists, so the number of entries and their order count too.
        EXPECT_EQ(texts, row.shown);
    }
}

// The menu is a flat list: a pop-up entry opens a group, and the entry with the end flag closes
// it. The loop replays that rule with one flag, which is enough because no pop-up lies within
// another.
TEST_F(FrameResourcesTest, MenuResourceHasFourPopUpsEndingWhereTheyShould) {
    const MenuResource* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    std::vector<std::string> titles;
    int nItems = 0;
    bool bInPopup = false;
    for (const MenuItemTemplate& item : pMenu->items) {
        if (item.fItemFlags & MF_POPUP) {
            EXPECT_FALSE(bInPopup) << "pop-ups are not nested here";
            titles.emplace_back(item.text);
            bInPopup = true;
            // Leaves the title out of the item count. It also keeps an end flag on the title
            // itself, which marks the last pop-up of the bar, from being taken for the end of its
            // items.
            continue;
        }
        ++nItems;
        if (item.fItemFlags & MF_END) bInPopup = false;
    }
    // Still true here would mean that the last pop-up was never closed.
    EXPECT_FALSE(bInPopup);
    EXPECT_EQ(titles, (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"}));
    EXPECT_EQ(nItems, 16) << "items and separators of the four pop-ups";
    EXPECT_TRUE(pMenu->items.back().fItemFlags & MF_END);
}

}  // namespace

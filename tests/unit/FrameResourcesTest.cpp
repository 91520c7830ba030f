// The application's resources as the frame reads them: the toolbar words
// and bitmap, the icons, the string table's prompts and tips, and the
// adapters that turn accelerator rows and menu texts into the toolkit's.
#include <AfxRes.h>
#include <KestrovaResources.h>
#include <Resource.h>
#include <windows/ResourceAdapters.h>
#include <windows/ResourceImages.h>
#include <MenuText.h>
#include <Resources.h>

#include <QKeySequence>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::AccelKeySequence;
using platform::SplitCommandString;

// Checks the path from the program's resource tables to what the toolkit shows: look-ups give
// bytes and texts, and decoders and adapters turn them into images, key sequences, menu texts and
// accessible names. The look-ups read a resource module set for the whole process, so this fixture
// sets it before each test and clears it afterwards. Tests of parsers and adapters that take their
// input directly do without the fixture. The image decoders are tried on the real resources and
// also on cut and foreign bytes, which must give no image.
class FrameResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceModule(&KestrovaResources()); }
    void TearDown() override { AfxSetResourceModule(nullptr); }
};

TEST(ToolbarWordsTest, WellFormedWordsGiveTheirLayout) {
    // Version 1, 16 × 15 images, three items of which the middle one is a
    // separator.
    const WORD words[] = {1, 16, 15, 3, ID_FILE_NEW, ID_SEPARATOR, ID_APP_ABOUT};
    platform::ToolbarLayout layout;
    ASSERT_TRUE(platform::ParseToolbarResource(words, layout));
    EXPECT_EQ(layout.cx, 16);
    EXPECT_EQ(layout.cy, 15);
    // The separator keeps its place in the list, so the positions of the items stay those of the
    // resource.
    EXPECT_EQ(layout.ids, (std::vector<UINT>{ID_FILE_NEW, ID_SEPARATOR, ID_APP_ABOUT}));
}

TEST(ToolbarWordsTest, MalformedWordsAreRefused) {
    struct Row {
        const char* name;
        std::vector<WORD> words;
    };
    // A header is four words: version, width, height and count. The second row stops before the
    // count, and the last one promises three items but brings two, which a parser trusting the
    // count would read past.
    const Row rows[] = {
        {"empty", {}},
        {"header only, cut short", {1, 16, 15}},
        {"version 2", {2, 16, 15, 1, ID_FILE_NEW}},
        {"zero width", {1, 0, 15, 1, ID_FILE_NEW}},
        {"count beyond the words", {1, 16, 15, 3, ID_FILE_NEW, ID_FILE_OPEN}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::ToolbarLayout layout;
        EXPECT_FALSE(platform::ParseToolbarResource(row.words, layout));
    }
}

TEST_F(FrameResourcesTest, ToolbarBitmapIsAStripOfEightImagesOnTheButtonFace) {
    const BinaryResource* pBitmap = AfxFindBitmap(IDR_MAINFRAME);
    ASSERT_NE(pBitmap, nullptr);
    // A 4-bit DIB with a 16-colour palette, as the button strip must be.
    ASSERT_GE(pBitmap->bytes.size(), 54u);
    // The 14-byte file header and the 40-byte info header make the 54 bytes checked above. The bit
    // count lies 14 bytes into the info header, at 14 + 14 = 28, low byte first.
    EXPECT_EQ(pBitmap->bytes[28] | (pBitmap->bytes[29] << 8), 4);
    const QImage strip = platform::DecodeBmp(pBitmap->bytes);
    ASSERT_FALSE(strip.isNull());
    // Eight images of 16 pixels side by side make the width of 128.
    EXPECT_EQ(strip.size(), QSize(128, 15));
    const QRgb face = qRgb(192, 192, 192);
    // Slot n covers the columns 16n to 16n + 15, so slot 2 is read from x = 32 to 47.
    for (int nSlot = 0; nSlot < 8; ++nSlot) {
        SCOPED_TRACE(nSlot);
        int nFace = 0;
        int nInk = 0;
        for (int y = 0; y < 15; ++y) {
            // The conditional picks the counter that is then raised, so the two add up to the 16 ×
            // 15 = 240 pixels of the image.
            for (int x = nSlot * 16; x < nSlot * 16 + 16; ++x) (strip.pixel(x, y) == face ? nFace : nInk)++;
        }
        // Each image is a picture on the face: some of each, neither empty.
        EXPECT_GT(nFace, 30);
        EXPECT_GT(nInk, 30);
        const QImage image = platform::ToolbarImage(strip, nSlot, 16, 15);
        ASSERT_EQ(image.size(), QSize(16, 15));
        // Compares the cut-out image with its part of the strip pixel by pixel: face colour must
        // have become transparent, and all else must keep its colour. The ASSERT forms stop at the
        // first wrong pixel instead of reporting up to 240.
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb source = strip.pixel(nSlot * 16 + x, y);
                const QRgb shown = image.pixel(x, y);
                if (source == face) {
                    ASSERT_EQ(qAlpha(shown), 0) << "face at " << x << "," << y << " must let the button show";
                } else {
                    // The OR sets the alpha byte to 255, so ink is expected fully opaque whatever
                    // alpha the strip's pixel has.
                    ASSERT_EQ(shown, source | 0xFF000000u) << "ink at " << x << "," << y;
                }
            }
        }
    }
    // Slot 8 would begin at x = 128, the first column past the strip.
    EXPECT_TRUE(platform::ToolbarImage(strip, 8, 16, 15).isNull()) << "no ninth image";
}

// Every image of each icon decodes at the size its directory entry gives.
TEST_F(FrameResourcesTest, IconsDecodeEveryImageOfTheirDirectory) {
    struct Row {
        const char* name;
        UINT nID;
    };
    const Row rows[] = {
        {"application icon", IDR_MAINFRAME},
        {"document icon", IDR_KestrovaTYPE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BinaryResource* pIcon = AfxFindIcon(row.nID);
        ASSERT_NE(pIcon, nullptr);
        const auto b = pIcon->bytes;
        ASSERT_GE(b.size(), 6u);
        // An icon file begins with a 6-byte header whose last two bytes hold the number of images,
        // low byte first.
        const int nImages = b[4] | (b[5] << 8);
        ASSERT_GE(nImages, 2) << "at least the small and the large size";
        // Each directory entry takes 16 bytes, so two images need 6 + 32 = 38. Checked before the
        // loop, which reads a byte of every entry.
        ASSERT_GE(b.size(), 6u + 16u * static_cast<std::size_t>(nImages));
        const QList<QImage> images = platform::DecodeIco(b);
        ASSERT_EQ(images.size(), static_cast<qsizetype>(nImages));
        for (qsizetype i = 0; i < images.size(); ++i) {
            const QImage& image = images[i];
            // The first byte of an entry is the image's width. The format writes 256 as 0, so this
            // comparison holds only for icons with sides below 256.
            const int nSide = b[6 + 16 * static_cast<std::size_t>(i)];
            ASSERT_EQ(image.size(), QSize(nSide, nSide));
            // The AND mask leaves the corner clear and the middle drawn.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "image " << i;
            EXPECT_EQ(qAlpha(image.pixel(nSide / 2, nSide / 2)), 255) << "image " << i;
        }
    }
}

// The module is needed for the two look-ups only and is cleared before the decoding, which works
// on the bytes alone.
TEST(ImageDecoderTest, TruncatedOrForeignBytesGiveNoImage) {
    AfxSetResourceModule(&KestrovaResources());
    const auto bmp = AfxFindBitmap(IDR_MAINFRAME)->bytes;
    const auto ico = AfxFindIcon(IDR_MAINFRAME)->bytes;
    AfxSetResourceModule(nullptr);
    const unsigned char notABitmap[] = {'P', 'K', 3, 4, 0, 0, 0, 0};
    EXPECT_TRUE(platform::DecodeBmp(bmp.first(bmp.size() - 1)).isNull()) << "one pixel byte short";
    // The headers end at byte 54 and the 16 palette entries of 4 bytes would reach to 118, so a
    // cut at 60 falls inside the second entry.
    EXPECT_TRUE(platform::DecodeBmp(bmp.first(60)).isNull()) << "palette cut";
    EXPECT_TRUE(platform::DecodeBmp(notABitmap).isNull());
    // One incomplete image makes the whole list empty; the complete ones before it are not
    // returned.
    EXPECT_TRUE(platform::DecodeIco(ico.first(ico.size() - 1)).isEmpty()) << "last image short";
    // Forty bytes hold the 6-byte header and at most two entries of 16 bytes, so no image can be
    // complete.
    EXPECT_TRUE(platform::DecodeIco(ico.first(40)).isEmpty()) << "directory only";
    EXPECT_TRUE(platform::DecodeIco(notABitmap).isEmpty());
}

TEST(CommandStringTest, SplitsIntoPromptAndTipAtTheFirstLineFeed) {
    struct Row {
        const char* name;
        const char* text;
        const char* prompt;
        const char* tip;
    };
    // Only the first line feed divides the text: "a\nb\nc" gives the prompt "a" and the tip
    // "b\nc". Without one there is no tip, and a text that begins with one has an empty prompt.
    const Row rows[] = {
        {"prompt and tip", "新規にファイルを作成\n新規ファイル", "新規にファイルを作成", "新規ファイル"},
        {"prompt only", "指定のファイルを開く", "指定のファイルを開く", ""},
        // A backslash is no line feed: all of it is the prompt.
        {"backslash", "アプリケーションを終了し、ファイルの保存を指示\\終了",
         "アプリケーションを終了し、ファイルの保存を指示\\終了", ""},
        {"tip only", "\n開く", "", "開く"},
        {"a second line feed stays in the tip", "a\nb\nc", "a", "b\nc"},
        {"no string", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::CommandString strings = SplitCommandString(row.text);
        EXPECT_EQ(strings.prompt.toStdString(), row.prompt);
        EXPECT_EQ(strings.tip.toStdString(), row.tip);
    }
}

// Each number appears once, so a look-up cannot find a stale duplicate;
// every recent-file entry the menu can show has the first one's prompt.
TEST_F(FrameResourcesTest, EachNumberAppearsOnceAndEveryRecentFileEntryHasAPrompt) {
    std::set<UINT> seen;
    // The second member of insert's result is false when the number was already in the set, so a
    // repeated one fails and is named.
    for (const StringResource& s : KestrovaResources().strings) EXPECT_TRUE(seen.insert(s.nID).second) << s.nID;
    const std::string_view prompt = AfxLoadString(ID_FILE_MRU_FILE1);
    // Needed before the loop: if all these strings were missing, the empty texts would equal one
    // another and the loop would pass.
    EXPECT_FALSE(prompt.empty());
    for (UINT nID = ID_FILE_MRU_FILE1 + 1; nID <= ID_FILE_MRU_FILE16; ++nID) EXPECT_EQ(AfxLoadString(nID), prompt) << nID;
}

TEST(AccelAdapterTest, KeysAndModifiersOutsideTheTable) {
    struct Row {
        const char* name;
        BYTE fVirt;
        WORD key;
        QKeySequence keys;
    };
    // Only entries with FVIRTKEY are turned into keys; 'N' with FCONTROL alone gives an empty
    // sequence. The function keys run on from 0x70, so F24 is 0x70 + 23 = 0x87. A key that has no
    // counterpart gives an empty sequence too, even if its entry is otherwise well formed.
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

TEST(MenuAdapterTest, TextsKeepMnemonicsAndAcceleratorText) {
    struct Row {
        const char* name;
        const char* text;
        QKeySequence mnemonic;
        const char* shownAtRight;
    };
    // A single ampersand marks the mnemonic and a double one stands for the character itself, so
    // "&2 R&&D.kes" answers to Alt+2 and not to Alt+D. The mnemonic must be found even when it
    // stands after the tab.
    const Row rows[] = {
        {"pop-up title", "ファイル(&F)", QKeySequence(Qt::ALT | Qt::Key_F), ""},
        {"mnemonic after the accelerator text", "新規作成\tCtrl+N(&N)", QKeySequence(Qt::ALT | Qt::Key_N),
         "Ctrl+N(&N)"},
        {"mnemonic before the dots", "名前を付けて保存(&A)...", QKeySequence(Qt::ALT | Qt::Key_A), ""},
        {"no mnemonic", "最近使ったファイル", QKeySequence(), ""},
        {"recent-file entry", "&2 R&&D.kes", QKeySequence(Qt::ALT | Qt::Key_2), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = platform::MenuItemText(row.text);
        EXPECT_EQ(QKeySequence::mnemonic(text), row.mnemonic);
        // Qt shows what follows a tab in a menu text at the right-hand side. Without a tab indexOf
        // gives -1, and the expected text is empty.
        const qsizetype nTab = text.indexOf(u'\t');
        EXPECT_EQ(nTab < 0 ? std::string() : text.mid(nTab + 1).toStdString(), row.shownAtRight);
    }
}

TEST_F(FrameResourcesTest, EveryMenuItemOfTheResourcesHasAName) {
    const MenuResource* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    for (const MenuItemTemplate& item : pMenu->items) {
        // The flag is tested as well because a pop-up title without a text must not pass for a
        // separator; it goes on to the check and fails there.
        if (item.wID == 0 && item.text.empty() && !(item.fItemFlags & MF_POPUP)) continue;  // separator
        const std::string strName = platform::MenuAccessibleName(item.text);
        SCOPED_TRACE(item.text);
        EXPECT_FALSE(strName.empty());
        // The accessible name is spoken, not drawn, so the tab, the ampersand and the brackets
        // around a mnemonic must all be gone from it.
        EXPECT_EQ(strName.find_first_of("\t&()"), std::string::npos) << strName;
    }
}

TEST(MenuAdapterTest, ButtonsAreNamedByTipElseMenuItemElseTheStandardName) {
    struct Row {
        const char* name;
        const char* tip;
        const char* menuItemName;
        UINT nID;
        const char* expected;
    };
    // In the first row the tip and the menu item differ, so the result shows which one won. Each
    // later row takes one more source away, until the last has neither text nor a known command
    // and gets an empty name.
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

// A name that occurs once is shown alone. Entries that share one show their paths, with the home
// folder as ~, and lose middle folders until they fit. In 30 characters
// "~/projects/…/final/cube.kes" takes 27, and keeping "spring/" as well would make 34.
TEST(MenuAdapterTest, RecentFilesShowTheirNameWhereUniqueElseTheShortenedPath) {
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        int nMaxWidth;
        std::vector<std::string> shown;
    };
    // Where the name itself is too long, it is cut in its middle. In the row with width 24, a
    // third, 8, is kept for folders and 16 are left for the name: "an_extr…name.kes" is 7 + 1 + 8.
    // The other entry needs only 5 for "/tmp/", so its name may take 19. In the row with width 20,
    // "/a/b/" takes 5 and leaves 15, while "/c/" takes 3 and leaves 17, so the same name is cut
    // differently in each.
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
        // The row's name is the switch for the empty home folder, so the text here and the one in
        // the table must stay the same. The home folder is passed with its closing slash;
        // "/home/keiko/" must not count as lying below it.
        const QString home = std::string_view(row.name) == "no home folder known" ? QString() : QStringLiteral("/home/kei/");
        const std::vector<QString> shown = platform::RecentFileDisplayNames(row.paths, home, row.nMaxWidth, CharacterWidth);
        std::vector<std::string> texts;
        for (const QString& text : shown) {
            texts.push_back(text.toStdString());
            // Measured with the same function the shortening was given, so an entry even one
            // character over the limit fails.
            EXPECT_LE(CharacterWidth(text), row.nMaxWidth) << text.toStdString();
        }
        // Compares the whole list, so the texts must also come in the order of the paths.
        EXPECT_EQ(texts, row.shown);
    }
}

}  // namespace

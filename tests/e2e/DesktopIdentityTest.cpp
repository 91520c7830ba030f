// What a desktop shell reads from the real binary's main window to tie it
// to the installed desktop entry and to show its icon: the X11 window
// class, which the entry names as StartupWMClass, and the window icon in
// every size up to the theme's largest, drawn as the theme icons are.
#include <E2eSession.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::E2eSession;

// The entry's value for key in [Desktop Entry] ("" when absent).
std::string DesktopEntryValue(const std::string& key) {
    std::ifstream in(KESTROVA_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// Pixels of a PNG as non-premultiplied ARGB words, as the icon property
// holds them; read through ImageMagick so that the test trusts no decoder
// of the application's own.
std::vector<unsigned long> PngPixels(const std::string& path, int nSide) {
    const std::string command = "convert '" + path + "' -depth 8 rgba:-";
    FILE* pPipe = popen(command.c_str(), "r");
    if (pPipe == nullptr) return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(nSide) * nSide * 4);
    const std::size_t nRead = std::fread(bytes.data(), 1, bytes.size(), pPipe);
    pclose(pPipe);
    if (nRead != bytes.size()) return {};
    std::vector<unsigned long> pixels;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const unsigned long a = bytes[i + 3];
        // Clear pixels carry no colour in either.
        pixels.push_back(a == 0 ? 0 : (a << 24) | (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
    }
    return pixels;
}

class DesktopIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Start()) << m_session.Error();
        m_window = m_session.WaitForTopLevel("Kestrova");
        ASSERT_NE(m_window, 0u) << m_session.Error();
    }
    void TearDown() override { m_session.Kill(); }

    E2eSession m_session;
    e2e::WindowId m_window = 0;
};

TEST_F(DesktopIdentityTest, WindowClassIsTheDesktopEntrysStartupClass) {
    const std::string strStartupClass = DesktopEntryValue("StartupWMClass");
    ASSERT_FALSE(strStartupClass.empty()) << "the desktop entry names no StartupWMClass";
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(m_session.XDisplay(), m_window, &hint), 0) << "no WM_CLASS";
    const std::string strInstance = hint.res_name ? hint.res_name : "";
    const std::string strClass = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    // Shells match the class; some fall back to the instance name.
    EXPECT_EQ(strClass, strStartupClass);
    EXPECT_EQ(strInstance, strStartupClass);
}

TEST_F(DesktopIdentityTest, WindowIconOffersTheThemeSizesAsTheThemeDrawsThem) {
    Display* pDisplay = m_session.XDisplay();
    const Atom netWmIcon = XInternAtom(pDisplay, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    ASSERT_EQ(XGetWindowProperty(pDisplay, m_window, netWmIcon, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                                 &nItems, &nAfter, &pData),
              Success);
    ASSERT_NE(pData, nullptr) << "no window icon";
    // Format-32 items come as longs: width, height, then the rows, per image.
    const auto* pWords = reinterpret_cast<const unsigned long*>(pData);
    std::map<int, std::vector<unsigned long>> images;
    for (unsigned long i = 0; i + 2 <= nItems;) {
        const unsigned long w = pWords[i], h = pWords[i + 1];
        if (w != h || w * h > nItems - i - 2) break;
        images[static_cast<int>(w)].assign(pWords + i + 2, pWords + i + 2 + w * h);
        i += 2 + w * h;
    }
    XFree(pData);
    EXPECT_EQ(nAfter, 0u) << "icon property larger than read";

    std::vector<int> sizes;
    for (const auto& [nSide, pixels] : images) sizes.push_back(nSide);
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
    // The sizes beyond the resource icon's own come from the same drawing
    // as the installed theme icons, pixel for pixel.
    for (const int nSide : {64, 128, 256}) {
        SCOPED_TRACE(nSide);
        if (!images.contains(nSide)) continue;
        const std::vector<unsigned long> expected =
            PngPixels(std::string(KESTROVA_THEME_ICONS) + "/kestrova-" + std::to_string(nSide) + ".png", nSide);
        ASSERT_EQ(expected.size(), images[nSide].size()) << "theme icon unreadable";
        // The toolkit keeps pixmaps premultiplied, so a partly clear pixel
        // comes back with its colour rounded: compare premultiplied, to one
        // step.
        std::size_t nDiffering = 0;
        std::string strFirst;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const unsigned long a = images[nSide][i] & 0xFFFFFFFFu, b = expected[i];
            bool bSame = (a >> 24) == (b >> 24);
            for (int nShift = 0; nShift < 24 && bSame; nShift += 8) {
                const long ca = static_cast<long>(((a >> nShift) & 0xFF) * (a >> 24) / 255);
                const long cb = static_cast<long>(((b >> nShift) & 0xFF) * (b >> 24) / 255);
                bSame = ca - cb <= 1 && cb - ca <= 1;
            }
            if (!bSame && nDiffering++ == 0) {
                std::ostringstream first;
                first << "first at (" << i % nSide << ", " << i / nSide << "): 0x" << std::hex << a << " for 0x" << b;
                strFirst = first.str();
            }
        }
        EXPECT_EQ(nDiffering, 0u) << "pixels differ from the theme icon; " << strFirst;
    }
}

}  // namespace

// The picking view driven through the Qt backend's own input path.
#include <KestrovaViewFixture.h>
#include <windows/QtWindow.h>

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <array>
#include <iterator>

namespace {

using namespace kestrovaview;

// Pointer input through the toolkit's own event path (the window system's
// events as the platform layer receives them, in the window's logical
// coordinates) reaches the view in device pixels: at any output scale a
// click picks what the device pixel under it shows, and a drag turns or pans
// exactly as the same drag in messages of device pixels does.
TEST_F(KestrovaViewTest, ToolkitPointerInputActsAtTheDevicePixelUnderIt) {
    QWindow* pWindow = platform::NativeWindowOf(Hwnd());
    ASSERT_NE(pWindow, nullptr);
    const qreal dpr = pWindow->devicePixelRatio();
    // Device pixels to the nearest logical pixel; at a fractional ratio a
    // click lands within a device pixel of the point asked for.
    auto logical = [dpr](int x, int y) { return QPoint(qRound(x / dpr), qRound(y / dpr)); };
    ASSERT_EQ(View().m_nWidth, 800);
    ASSERT_EQ(View().m_nHeight, 600);

    const struct {
        const char* name;
        int x, y;
        Names expected;
        Rgb colour;
    } clicks[] = {
        {"centre: diagonal 14, cyan", 400, 300, Expect({0, L, 14}), CYAN},
        {"face interior: triangle 4, yellow", 430, 310, Expect({0, T, 4}), YELLOW},
        {"corner: vertex 6, magenta", 450, 250, Expect({0, P, 6}), MAGENTA},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        Select(Expect({}));
        const auto d = Dev(click.x, click.y);
        QTest::mouseClick(pWindow, Qt::RightButton, {}, logical(d[0], d[1]));
        EXPECT_EQ(View().Selection(), click.expected);
        Flush();
        EXPECT_TRUE(Frame::Matches(Frame(800, 600).At(d[0], d[1]), click.colour));
    }

    const struct {
        const char* name;
        Qt::MouseButton button;
        UINT nDown, nUp;
    } drags[] = {
        {"left drag turns", Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {"middle drag pans", Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP},
    };
    // Multiples of 30 device pixels: whole logical pixels at ratios 1.25,
    // 1.5 and 2 too.
    const std::array<int, 2> path[] = {{390, 300}, {420, 300}, {450, 270}, {480, 240}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        // The camera the same drag in device-pixel messages gives.
        ASSERT_TRUE(Reopen(800, 600));
        Drag(drag.nDown, drag.nUp, {path[0], path[1], path[2], path[3]});
        const auto expected = ReadMatrix(GL_MODELVIEW_MATRIX);

        ASSERT_TRUE(Reopen(800, 600));
        pWindow = platform::NativeWindowOf(Hwnd());
        const auto before = ReadMatrix(GL_MODELVIEW_MATRIX);
        QTest::mousePress(pWindow, drag.button, {}, logical(path[0][0], path[0][1]));
        for (std::size_t i = 1; i < std::size(path); ++i) QTest::mouseMove(pWindow, logical(path[i][0], path[i][1]));
        QTest::mouseRelease(pWindow, drag.button, {}, logical(path[3][0], path[3][1]));
        EXPECT_EQ(View().m_nTrackMode, CKestrovaView::TRACK_NONE);
        EXPECT_NE(ReadMatrix(GL_MODELVIEW_MATRIX), before);
        EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), expected);
    }
}

}  // namespace

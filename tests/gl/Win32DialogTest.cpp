// The About box on the Win32 backend: made by the system from template 100
// with the template's caption, font and controls, the application's icon in
// its icon control, its layout in the dialog units of its own font, and a
// modal loop that keeps the owner disabled until Enter, Esc, the close box
// or a button ends it with that button's answer.
#include <CDialog.h>
#include <COpenGLBaseView.h>
#include <KestrovaResources.h>
#include <Resource.h>
#include <ViewHarness.h>
#include <Win32Window.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace {

// What the dialog saw while it ran, from inside its modal loop.
struct Seen {
    std::string strCaption;
    LOGFONTW font{};
    bool bIcon = false;
    int nIconWidth = 0;
    RECT okButton{};
    RECT okPlace{};
    RECT okSize{};
    bool bOwnerEnabled = true;
};

class CProbeDialog final : public CDialog {
public:
    CProbeDialog(CWnd* pOwner, std::function<void(HWND)> poke)
        : CDialog(IDD_ABOUTBOX, pOwner), m_poke(std::move(poke)) {}

    BOOL OnInitDialog() override {
        const HWND hDlg = GetSafeHwnd();
        wchar_t szCaption[128] = {};
        ::GetWindowTextW(hDlg, szCaption, 128);
        m_seen.strCaption = platform::win32::Narrow(szCaption);
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hDlg, WM_GETFONT, 0, 0)), sizeof m_seen.font, &m_seen.font);
        if (HWND hIcon = ::GetWindow(hDlg, GW_CHILD)) {
            if (auto hImage = reinterpret_cast<HICON>(::SendMessageW(hIcon, STM_GETICON, 0, 0))) {
                m_seen.bIcon = true;
                ICONINFO info{};
                BITMAP bitmap{};
                if (::GetIconInfo(hImage, &info)) {
                    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
                    m_seen.nIconWidth = bitmap.bmWidth;
                    if (info.hbmColor) ::DeleteObject(info.hbmColor);
                    ::DeleteObject(info.hbmMask);
                }
            }
        }
        const HWND hOk = ::GetDlgItem(hDlg, IDOK);
        ::GetWindowRect(hOk, &m_seen.okButton);
        ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&m_seen.okButton), 2);
        // The dialog manager places a control by its position and its size,
        // each mapped on its own.
        m_seen.okPlace = RECT{178, 7, 178, 7};
        MapDialogRect(&m_seen.okPlace);
        m_seen.okSize = RECT{0, 0, 50, 16};
        MapDialogRect(&m_seen.okSize);
        // Taken by the modal loop once it runs.
        m_poke(hDlg);
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        Note();
        CDialog::OnOK();
    }
    void OnCancel() override {
        Note();
        CDialog::OnCancel();
    }

    Seen m_seen;

private:
    void Note() {
        if (m_pParentWnd != nullptr) m_seen.bOwnerEnabled = ::IsWindowEnabled(m_pParentWnd->GetSafeHwnd()) != FALSE;
    }
    std::function<void(HWND)> m_poke;
};

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceModule(&KestrovaResources());
        ASSERT_TRUE(m_owner.Show(320, 240));
    }

    ViewHarness<COpenGLBaseView> m_owner;
};

TEST_F(Win32DialogTest, TheAboutBoxIsTheTemplatesInItsOwnFontsDialogUnits) {
    CProbeDialog dialog(&m_owner.View(), [](HWND hDlg) { ::PostMessageW(hDlg, WM_KEYDOWN, VK_ESCAPE, 0); });
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    const Seen& seen = dialog.m_seen;
    EXPECT_EQ(seen.strCaption, "バージョン情報 Kestrova");
    EXPECT_STREQ(seen.font.lfFaceName, L"MS UI Gothic");
    // 9 points at the dialog's resolution.
    const int nDpi = static_cast<int>(::GetDpiForWindow(m_owner.View().GetSafeHwnd()));
    EXPECT_EQ(seen.font.lfHeight, -::MulDiv(9, nDpi, 72));
    EXPECT_TRUE(seen.bIcon) << "the application's icon in the icon control";
    EXPECT_EQ(seen.nIconWidth, ::GetSystemMetricsForDpi(SM_CXICON, nDpi));
    // The system laid the button out where the framework's mapping of the
    // same dialog units says, with the base units of the dialog's font.
    EXPECT_EQ(seen.okButton.left, seen.okPlace.left);
    EXPECT_EQ(seen.okButton.top, seen.okPlace.top);
    EXPECT_EQ(seen.okButton.right - seen.okButton.left, seen.okSize.right);
    EXPECT_EQ(seen.okButton.bottom - seen.okButton.top, seen.okSize.bottom);
    EXPECT_GT(seen.okSize.right, 50) << "base units wider than a dialog unit";
}

TEST_F(Win32DialogTest, TheModalLoopEndsWithTheAnswerOfTheKeyOrButtonAndGivesTheOwnerBack) {
    struct Row {
        const char* name;
        std::function<void(HWND)> poke;
        int nResult;
    };
    const Row rows[] = {
        {"Esc", [](HWND hDlg) { ::PostMessageW(hDlg, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"Enter takes the default button", [](HWND hDlg) { ::PostMessageW(hDlg, WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
        {"the close box", [](HWND hDlg) { ::PostMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"the OK button", [](HWND hDlg) { ::PostMessageW(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0); }, IDOK},
    };
    const HWND hOwner = m_owner.View().GetSafeHwnd();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CProbeDialog dialog(&m_owner.View(), row.poke);
        EXPECT_EQ(dialog.DoModal(), row.nResult);
        EXPECT_FALSE(dialog.m_seen.bOwnerEnabled) << "the owner takes no input while the dialog runs";
        EXPECT_TRUE(::IsWindowEnabled(hOwner));
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the dialog's window is gone";
    }
}

// A quit that comes while the dialog runs ends it, cancelled, and is left
// for the loop outside.
TEST_F(Win32DialogTest, AQuitEndsTheDialogAndIsLeftForTheOuterLoop) {
    CProbeDialog dialog(&m_owner.View(), [](HWND) { ::PostQuitMessage(7); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_TRUE(::IsWindowEnabled(m_owner.View().GetSafeHwnd()));
}

}  // namespace

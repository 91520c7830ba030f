// Internal: the native window of a status bar: the common-controls status
// window itself, with a size grip.
#pragma once

#include "Win32Window.h"

#include <string>
#include <vector>

namespace platform::win32 {

class FrameWindow;

class StatusBarWindow final : public SystemWindow<StatusBarHost> {
public:
    StatusBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwStyle) noexcept;
    ~StatusBarWindow() override;
    bool Create();

    void SetVisible(bool bShow) noexcept override;
    UINT Dpi() const noexcept override;

    // An ID_SEPARATOR pane takes a share of the room the others leave; any
    // other is as wide as its id's string in the bar's font with a margin
    // that grows with the dpi, and shows its text centred.
    void SetPanes(const std::vector<UINT>& ids) override;
    int PaneCount() const noexcept override { return static_cast<int>(m_panes.size()); }
    UINT PaneID(int nIndex) const noexcept override;
    void SetPaneText(int nIndex, std::string_view text) override;
    std::string PaneText(int nIndex) const override;
    void SetIndicatorState(int nIndex, bool bOn) override;
    bool IndicatorState(int nIndex) const noexcept;

    // Puts itself along the bottom of the frame at its own height and
    // spreads the panes over its width; the height it took.
    int Place() noexcept;
    void OnDpiChanged();

private:
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    void MeasurePanes();
    void SetParts() noexcept;

    struct Pane {
        UINT nID;
        std::string text;
        int nWidth;  // 0 for a stretching pane
        bool bOn;
    };

    FrameWindow& m_frame;
    UINT m_nID;
    DWORD m_dwStyle;
    std::vector<Pane> m_panes;
    WNDPROC m_pControlProc = nullptr;
};

}  // namespace platform::win32

// Internal: what every native window of the toolkit's backend has in
// common. Each is a toolkit object that is also the framework's native
// window (NativeWindow or one of its roles); this header is where the two meet.
#pragma once

#include "NativeWindow.h"

#include <QString>
#include <QWidget>
#include <QWindow>
#include <string_view>
#include <utility>

namespace platform {

// The toolkit's side of a native window.
class QtWindow {
public:
    // The native window that receives input and is drawn on, if any.
    virtual QWindow* NativeWindow() noexcept = 0;
    // The widget that places this window among others (a frame's main
    // window, a view's container, a bar); null for a top-level view.
    virtual QWidget* Widget() noexcept = 0;

protected:
    ~QtWindow() = default;
};

inline QtWindow* QtWindowOf(HWND hWnd) noexcept { return dynamic_cast<QtWindow*>(FromHandle(hWnd)); }
inline QWidget* WidgetOf(HWND hWnd) noexcept {
    QtWindow* pWindow = QtWindowOf(hWnd);
    return pWindow ? pWindow->Widget() : nullptr;
}
inline QWindow* NativeWindowOf(HWND hWnd) noexcept {
    QtWindow* pWindow = QtWindowOf(hWnd);
    return pWindow ? pWindow->NativeWindow() : nullptr;
}

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Client size in device pixels.
void ClientSizeOf(const QWindow& window, int& cx, int& cy) noexcept;
void ClientSizeOf(const QWidget& widget, int& cx, int& cy) noexcept;

// Shows or hides a window as ShowWindow does: a top-level widget is shown
// and activated, else the native window, else the widget.
void ShowNativeWindow(QtWindow& window, bool bShow) noexcept;

// UpdateWindow for a window whose widget is pWidget: a top-level widget
// just shown is waited for until the window system has put it (and the
// native windows inside it) on screen, at most kFirstShowWaitMs; then paint runs.
// Whatever is queued meanwhile is handled, and may destroy the window:
// false then, and nothing of it was touched afterwards.
bool PaintWhenOnScreen(NativeWindow* pWindow, QWidget* pWidget) noexcept;

// Whether the window system shows pWindow's contents now. Where native child
// windows are never exposed of their own (Wayland subsurfaces), a visible
// child counts as shown while its top-level window is exposed.
bool IsOnScreen(const QWindow* pWindow) noexcept;

// How long painting a just-shown window "now" waits for the window system
// to put it on screen; a window that takes longer paints with its expose.
inline constexpr int kFirstShowWaitMs = 1000;

// A widget that is a native window in role THost (NativeWindow or one derived
// from it): the boilerplate every such adapter shares. TWidget's
// constructor gets the arguments after the window object.
template <class TWidget, class THost = NativeWindow>
class WidgetWindow : public TWidget, public THost, public QtWindow {
public:
    template <class... TArgs>
    explicit WidgetWindow(CWnd* pWnd, TArgs&&... args) : TWidget(std::forward<TArgs>(args)...), THost(pWnd) {}

    QWindow* NativeWindow() noexcept override { return nullptr; }
    QWidget* Widget() noexcept override { return this; }

    void SetTitle(std::string_view title) override { this->setWindowTitle(ToQString(title)); }
    void SetVisible(bool bShow) noexcept override { ShowNativeWindow(*this, bShow); }
    bool IsVisible() const noexcept override { return !this->isHidden(); }
    void ClientSize(int& cx, int& cy) const noexcept override { ClientSizeOf(static_cast<const QWidget&>(*this), cx, cy); }
    void RequestPaint(bool) noexcept override { this->update(); }
    bool PaintIfPending() noexcept override {
        this->repaint();
        return true;
    }
    bool PaintNow() noexcept override { return PaintWhenOnScreen(this, this); }
    void SetAccessibleName(std::string_view name) override { this->setAccessibleName(ToQString(name)); }
    void SetAccessibleDescription(std::string_view description) override {
        this->setAccessibleDescription(ToQString(description));
    }
    void Activate() noexcept override { this->window()->activateWindow(); }
};

}  // namespace platform

// Internal: the native window of a dialog built from its template. Only
// platform sources (and tests of them) include this header.
#pragma once

#include "Resources.h"
#include "WindowHost.h"

#include <QDialog>
#include <QFont>

namespace platform {

// Horizontal and vertical base units, in pixels, of a dialog font: the
// average width of the Latin letters and the character height.
struct DialogBaseUnits {
    int cx;
    int cy;
};

// The font a template names, or an installed Japanese UI font of the same
// kind (proportional) when the system does not have it.
QFont DialogFont(const DialogTemplate& dlgTemplate);
DialogBaseUnits BaseUnitsOf(const QFont& font);
// Dialog units to pixels, rounded to nearest.
QRect MapDialogUnits(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept;

class DialogWindow final : public QDialog, public HWND__ {
public:
    DialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, QWidget* pOwner);
    ~DialogWindow() override;

    QWindow* NativeWindow() noexcept override { return windowHandle(); }
    QWidget* Widget() noexcept override { return this; }
    void ClientSize(int& cx, int& cy) noexcept override;
    void RequestPaint(bool) noexcept override { update(); }
    bool PaintIfPending() noexcept override {
        repaint();
        return true;
    }

    // Ends the modal loop without asking the dialog object again.
    void Finish(int nResult) { QDialog::done(nResult); }

    const DialogBaseUnits m_units;

protected:
    // Escape and the close box come here: they are the Cancel command.
    void reject() override;
};

}  // namespace platform

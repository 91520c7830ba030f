// Internal: the native window of a dialog built from its template. Only
// platform sources (and tests of them) include this header.
#pragma once

#include "windows/QtWindow.h"
#include "Resources.h"

#include <QDialog>
#include <QFont>

namespace platform {

// The font a template names, or an installed Japanese UI font of the same
// kind (proportional) when the system does not have it.
QFont DialogFont(const DialogTemplate& dlgTemplate);
DialogBaseUnits BaseUnitsOf(const QFont& font);
// Dialog units to pixels (MapDialogUnits) as a toolkit rectangle.
QRect MapDialogUnitsToRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept;

class DialogWindow final : public WidgetWindow<QDialog, DialogHost> {
public:
    DialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, QWidget* pOwner);

    QWindow* NativeWindow() noexcept override { return windowHandle(); }

    int RunModal() override;
    // Ends the modal loop without asking the dialog object again.
    void EndModal(int nResult) override { QDialog::done(nResult); }
    DialogBaseUnits BaseUnits() const noexcept override { return m_units; }

    const DialogBaseUnits m_units;

protected:
    // Escape and the close box come here: they are the Cancel command.
    void reject() override;
};

}  // namespace platform

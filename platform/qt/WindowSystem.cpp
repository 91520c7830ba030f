#include "WindowSystem.h"

#include <QGuiApplication>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtGui/qguiapplication_platform.h>
#else
// Qt 6.4 has no public way to the Wayland connection (the native interface
// QNativeInterface::QWaylandApplication comes with 6.5); its platform native
// interface, a toolkit-private header, is the only one. This file alone
// sees that header (CMakeLists.txt), and only for those versions. Without
// it the lock panes stay blank on Wayland:
// WaylandNestedTest.LockIndicatorPanesFollowTheCompositorsLockState fails.
#include <qpa/qplatformnativeinterface.h>
#endif

namespace platform {

WindowSystem CurrentWindowSystem() noexcept {
    static WindowSystem s_system = WindowSystem::Other;
    static bool s_bDecided = false;
    if (qGuiApp == nullptr) return WindowSystem::Other;
    if (s_bDecided) return s_system;
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb")) s_system = WindowSystem::X11;
    else if (name.startsWith(QLatin1String("wayland"))) s_system = WindowSystem::Wayland;
    else if (name == QLatin1String("offscreen") || name == QLatin1String("minimal")) s_system = WindowSystem::Offscreen;
    s_bDecided = true;
    return s_system;
}

wl_display* ToolkitWaylandDisplay() noexcept {
    if (CurrentWindowSystem() != WindowSystem::Wayland) return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#if QT_CONFIG(wayland)
    auto* pWayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return pWayland ? pWayland->display() : nullptr;
#else
    return nullptr;
#endif
#else
    QPlatformNativeInterface* pNative = QGuiApplication::platformNativeInterface();
    return pNative ? static_cast<wl_display*>(pNative->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                   : nullptr;
#endif
}

}  // namespace platform

// Internal: the one kind of OpenGL the platform asks the toolkit for.
#pragma once

#include <QSurfaceFormat>

namespace platform {

// Desktop OpenGL with the legacy pipeline, which the views draw with
// (immediate mode, selection mode) and which OpenGL ES and core profiles
// lack; on EGL platforms the toolkit would otherwise pick OpenGL ES. Every
// default, surface and context goes through here, so that no two of them
// can come to ask for different kinds.
inline QSurfaceFormat LegacyDesktopGL(QSurfaceFormat format) {
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

}  // namespace platform

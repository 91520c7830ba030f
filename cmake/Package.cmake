# The Debian package, made by `cpack -G DEB` in the build directory (or
# scripts/package.sh): kestrova_<version>-<revision>_<arch>.deb with
# everything that install() lays out under /usr.
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "Kestrova developers")
set(CPACK_PACKAGE_CONTACT "Kestrova developers <dev@kestrova.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D model viewer with trackball and picking, in Japanese")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# The Debian revision is the one the Debian changelog's top entry gives, as
# for any Debian package; its upstream part has to be this version.
set(DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/data/changelog.Debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEBIAN_CHANGELOG})
file(STRINGS ${DEBIAN_CHANGELOG} DEBIAN_CHANGELOG_TOP LIMIT_COUNT 1)
string(REPLACE "." "\\." VERSION_PATTERN ${PROJECT_VERSION})
if(NOT DEBIAN_CHANGELOG_TOP MATCHES "^kestrova \\(${VERSION_PATTERN}-([0-9A-Za-z.+~]+)\\) ")
    message(FATAL_ERROR "${DEBIAN_CHANGELOG}: the top entry is not one for kestrova ${PROJECT_VERSION}-<revision>: "
        "${DEBIAN_CHANGELOG_TOP}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: a Japanese font for the interface, Qt's own
# Japanese texts for its dialogs, and the Wayland platform plug-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
# The extended description, below the summary; "." is an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestrova shows a small 3D model, a cube with three coloured coordinate
axes, in an OpenGL view. A left drag turns it with a virtual trackball, a
middle drag pans and the mouse wheel zooms; a right click picks the vertex,
edge or face under the cursor, which is then drawn highlighted.
.
Its user interface is Japanese: menus, toolbar, status bar, the About box
and the standard file commands with a list of recent files.")

include(CPack)

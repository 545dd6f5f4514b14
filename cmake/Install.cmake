# Install layout (FHS / freedesktop): the program in bin/, its window runtime in lib/hoplark/, its
# resources in share/hoplark/, the menu entry, the icon theme sizes and the AppStream metadata where
# desktops and software centres look for them.
# CPack turns the same layout into a .deb whose dependencies dpkg-shlibdeps reads from the linked libraries.
include(GNUInstallDirs)

set(HOPLARK_APP_ID com.hoplark.game)
set(HOPLARK_ICON_SIZES 16 24 32 48 64 128 256 512)

install(TARGETS hoplark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS hoplark_desktop LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/hoplark)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoplark)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/${HOPLARK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/${HOPLARK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS HOPLARK_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/Textures/App/hoplark_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${HOPLARK_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoplark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestro")
set(CPACK_PACKAGE_CONTACT "Hop Lark maintainers <games@hoplark.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-thumb arcade climber between two walls")
set(CPACK_PACKAGE_DESCRIPTION "Every tap throws the character up and sideways between two walls: dodge the lines of obstacles that come in waves, chain the coins and dress up in characters bought with coins.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_mixer loads when sound opens (not linked), so the shared-library scan does not find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6)")
# Fonts and the GL driver are loaded at run time, so no linked library names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://hoplark.example/")
include(CPack)

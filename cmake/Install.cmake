# Install layout (FHS / freedesktop): the program in bin/ (Debian: games/), its window runtime in
# lib/hoplark/ (Debian: lib/games/hoplark/), its resources in share/hoplark/ (Debian: share/games/hoplark/);
# the menu entry, the icon theme sizes, the AppStream metadata, the manual page and the documents under
# share/ whatever the data folder is, since that is where desktops, software centres and man look.
# CPack turns the same layout into a .deb whose dependencies dpkg-shlibdeps reads from the linked libraries.
set(HOPLARK_APP_ID com.hoplark.game)
set(HOPLARK_ICON_SIZES 16 24 32 48 64 128 256 512)
set(HOPLARK_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)
# Who answers for the package and where the game lives on the web; a release build names the real ones.
set(HOPLARK_MAINTAINER "Kestro <games@hoplark.example>" CACHE STRING "The package's maintainer, NAME <ADDRESS>")
set(HOPLARK_HOMEPAGE "https://hoplark.example/" CACHE STRING "The game's web page")

install(TARGETS hoplark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS hoplark_desktop LIBRARY DESTINATION ${HOPLARK_INSTALL_MODULEDIR})
# The fonts' licences go into the copyright file below, so the resources carry no second copy.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoplark
        PATTERN "LICENSE-*" EXCLUDE)
install(FILES ${HOPLARK_PACKAGING}/${HOPLARK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${HOPLARK_PACKAGING}/${HOPLARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size IN LISTS HOPLARK_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/Textures/App/hoplark_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${HOPLARK_APP_ID}.png)
endforeach()

# The copyright file: the game's notice, then the fonts' licences in full.
set(HOPLARK_VERSION ${PROJECT_VERSION})
set(HOPLARK_FONT_DIR ${CMAKE_INSTALL_DATADIR}/hoplark/Fonts)
configure_file(${HOPLARK_PACKAGING}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
foreach(licence IN ITEMS DejaVu NotoSansCJK)
  file(READ ${PROJECT_SOURCE_DIR}/resources/Fonts/LICENSE-${licence}.txt text)
  file(APPEND ${PROJECT_BINARY_DIR}/packaging/copyright
       "-------------------------------------------------------------------------------\n${text}\n")
endforeach()

# The manual page and the changelog, compressed the way Debian wants them (no name or time in the header).
set(hoplark_gz)
foreach(doc IN ITEMS hoplark.6 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/${doc}.gz
    COMMAND gzip -9n -c ${HOPLARK_PACKAGING}/${doc} > ${PROJECT_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${HOPLARK_PACKAGING}/${doc} VERBATIM)
  list(APPEND hoplark_gz ${PROJECT_BINARY_DIR}/packaging/${doc}.gz)
endforeach()
add_custom_target(hoplark_docs ALL DEPENDS ${hoplark_gz})
install(FILES ${PROJECT_BINARY_DIR}/packaging/hoplark.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoplark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestro")
set(CPACK_PACKAGE_CONTACT "${HOPLARK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-thumb arcade climber between two walls")
# The long description below the summary; CPack indents the lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Every tap throws the character up and sideways between two walls. Dodge
the lines of static, moving and rotating obstacles that come in waves,
chain the coins and dress up in characters bought with coins.

Two ways to play (tap left or right, or one-tap zigzag from wall to wall),
daily challenges and rewards, keyboard, mouse, touch and game controllers.
The game shows adverts and sells coins.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's games section wants the program in games/: a build in the other layout is filed under misc.
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_mixer loads when sound opens (not linked), so the shared-library scan does not find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6)")
# Fonts and the GL driver are loaded at run time, so no linked library names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HOPLARK_HOMEPAGE}")
include(CPack)

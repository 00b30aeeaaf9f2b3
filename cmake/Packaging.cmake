# Installation layout and the Debian package.

install(FILES resources/miditest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The man page, compressed as Debian keeps man pages.
set(man_page ${PROJECT_BINARY_DIR}/miditest.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/miditest.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/miditest.1
  COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The window icons, converted to PNG for the hicolor icon theme: the 16, 32 and 48 pixel
# images, and the 32 pixel one enlarged pixel for pixel to 64 and 128 for high-resolution
# screens; with the scalable picture for every other size.
add_executable(xpmtopng cmake/xpmtopng.cpp)
target_link_libraries(xpmtopng PRIVATE Qt6::Gui)
set(icon_sizes 16 32 48 64 128)
set(icon_images 16 32 48 32 32)
foreach(size image IN ZIP_LISTS icon_sizes icon_images)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/miditest.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND xpmtopng ${PROJECT_SOURCE_DIR}/resources/mainicon${image}.xpm ${png} ${size}
    DEPENDS xpmtopng ${PROJECT_SOURCE_DIR}/resources/mainicon${image}.xpm
    COMMENT "Making the ${size}x${size} icon")
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES resources/mainicon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME miditest.svg)
add_custom_target(icons ALL DEPENDS ${icon_pngs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME miditest)
set(CPACK_PACKAGE_CONTACT "MIDI Test maintainers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop console for testing MIDI output")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Qt, FluidSynth and ALSA libraries come from dpkg-shlibdeps; Qt's X11 platform plugin is
# loaded at run time, so it is named here, with the General MIDI soundfont.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, timgm6mb-soundfont | sf2-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "alsa-utils")
include(CPack)

# The desktop entry as desktop environments read it.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid COMMAND ${DESKTOP_FILE_VALIDATE} --warn-kde ${PROJECT_SOURCE_DIR}/resources/miditest.desktop)
endif()

# Installation layout and the Debian package.

# The release. Its version is the project's; its date and maintainer are set here once and reach
# the package, its changelog and copyright, the AppStream release and the man page.
set(MIDITEST_RELEASE_DATE 2026-12-16)
set(MIDITEST_MAINTAINER "MIDI Test maintainers <maintainers@example.org>")
# The AppStream component id, in reverse-DNS form, and the home page under the same domain.
set(MIDITEST_APP_ID org.example.miditest)
set(MIDITEST_HOMEPAGE https://miditest.example.org/)
# The long description, paragraph by paragraph, in lines short enough for a Debian control file.
set(MIDITEST_DESCRIPTION_PARAGRAPHS
  "MIDI Test opens one small window in which you compose a three-byte MIDI
short message in hexadecimal and send it, play and stop a test note on
channel 1, and reset the output. Every MIDI call's result code is shown
with a one-line explanation, and failed calls are kept in an on-screen
error list. A hexadecimal/decimal converter and a MIDI reference are at
hand."
  "Messages play on a built-in software synthesizer (FluidSynth with a
General MIDI soundfont). While the program's ALSA sequencer port has
subscribers, messages go to them instead, so it also drives MIDI gear.")

set(release_dir ${PROJECT_BINARY_DIR}/release)
string(REGEX REPLACE " *<.*" "" MIDITEST_MAINTAINER_NAME "${MIDITEST_MAINTAINER}")
string(REGEX REPLACE ".*<(.*)>.*" "\\1" MIDITEST_MAINTAINER_EMAIL "${MIDITEST_MAINTAINER}")

# The release date as the changelog and the man page write it.
function(miditest_release_date format out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d ${MIDITEST_RELEASE_DATE} ${format}
                  OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
miditest_release_date("+%a, %d %b %Y 12:00:00 +0000" MIDITEST_RELEASE_TIME)
miditest_release_date("+%B %Y" MIDITEST_RELEASE_MONTH)

# miditest_gzip(SOURCE OUTPUT): the file compressed as Debian keeps man pages and changelogs.
function(miditest_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()

install(FILES resources/miditest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The man page.
configure_file(resources/miditest.1.in ${release_dir}/miditest.1 @ONLY)
miditest_gzip(${release_dir}/miditest.1 ${release_dir}/miditest.1.gz)
install(FILES ${release_dir}/miditest.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog and the machine-readable copyright file; the licence text is LICENSE's.
configure_file(resources/changelog.in ${release_dir}/changelog @ONLY)
miditest_gzip(${release_dir}/changelog ${release_dir}/changelog.gz)
file(READ LICENSE license)
string(REGEX MATCH "^Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(MIDITEST_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " MIDITEST_LICENSE_TEXT " ${license}")
configure_file(resources/copyright.in ${release_dir}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
install(FILES ${release_dir}/changelog.gz ${release_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(release_documents ALL DEPENDS ${release_dir}/miditest.1.gz ${release_dir}/changelog.gz)

# The AppStream metadata that software centres list the program by.
# Its categories are the desktop entry's.
file(READ resources/miditest.desktop desktop_entry)
string(REGEX MATCH "\nCategories=([^\n]*)" categories "${desktop_entry}")
string(REGEX REPLACE ";$" "" categories "${CMAKE_MATCH_1}")
list(TRANSFORM categories REPLACE "(.+)" "    <category>\\1</category>")
list(JOIN categories "\n" MIDITEST_METAINFO_CATEGORIES)
list(JOIN MIDITEST_DESCRIPTION_PARAGRAPHS "</p>\n<p>" MIDITEST_METAINFO_DESCRIPTION)
set(MIDITEST_METAINFO_DESCRIPTION "<p>${MIDITEST_METAINFO_DESCRIPTION}</p>")
set(MIDITEST_METAINFO ${release_dir}/${MIDITEST_APP_ID}.metainfo.xml)
configure_file(resources/miditest.metainfo.xml.in ${MIDITEST_METAINFO} @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS resources/miditest.desktop)
install(FILES ${MIDITEST_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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

# The Debian package: everything installed above, as `cpack` in the build folder makes it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MIDITEST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
list(JOIN MIDITEST_DESCRIPTION_PARAGRAPHS "\n\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
find_program(DPKG dpkg)
if(DPKG)
  execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(MIDITEST_DEB ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package of a library the program loads at run time, at least at the version built
# against ("libfluidsynth3 (>= 2.3.1)"), for the package's dependencies.
function(miditest_library_package variable libdir soname version)
  execute_process(COMMAND dpkg-query -S ${libdir}/${soname} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)")
    message(FATAL_ERROR "No package holds ${libdir}/${soname}, which the program loads")
  endif()
  set(${variable} "${CMAKE_MATCH_1} (>= ${version})" PARENT_SCOPE)
endfunction()

# The libraries the program links come from dpkg-shlibdeps: Qt's and ALSA. Qt's X11 platform
# plugin, FluidSynth and the client libraries of PipeWire and PulseAudio that the synthesizer
# plays through are loaded at run time, so they are named here, with the General MIDI
# soundfont. JACK's client library is loaded only where a JACK server runs, whose package
# brings it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, timgm6mb-soundfont | sf2-soundfont-gm")
if(DPKG)
  miditest_library_package(fluidsynth_package ${FLUIDSYNTH_LIBDIR} ${FLUIDSYNTH_SONAME} ${FLUIDSYNTH_VERSION})
  miditest_library_package(pipewire_package ${PIPEWIRE_LIBDIR} ${PIPEWIRE_SONAME} ${PIPEWIRE_VERSION})
  miditest_library_package(pulse_package ${PULSE_LIBDIR} ${PULSE_SONAME} ${PULSE_VERSION})
  string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "${fluidsynth_package}, ${pipewire_package}, ${pulse_package}, ")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "alsa-utils")
include(CPack)

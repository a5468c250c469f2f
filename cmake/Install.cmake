# The installation. `cmake --install <build> --prefix P` lays the suite out under P the Linux way:
#   P/bin/                      the programs and the help viewer
#   P/lib/orbelle/              the platform libraries, the COM servers and the libraries loaded by name
#   P/share/orbelle/            the programs' data (profiles, help files)
#   P/share/applications, icons/hicolor, mime/packages, metainfo: the desktop's entries
#   P/etc/orbelle/              the machine-wide registry hives (/etc/orbelle/ for the prefix /usr)
# The hives are written at install time: every installed server registered by its file name alone
# (found beside the platform libraries, so a moved installation still starts) and the installer's
# values, with the programs named relative to the running program and no language, so that the
# first start takes it from the locale. `cpack -G DEB` packs the same layout under /usr.

set(ORBELLE_INSTALL_DATADIR share/orbelle)

# What no helper installs: the libraries loaded by name and the help viewer.
install(TARGETS QivPanecastApp QivSystemAudioControl LIBRARY DESTINATION ${ORBELLE_INSTALL_LIBDIR})
install(TARGETS orbelle_help RUNTIME DESTINATION bin)

# The programs' data: Capstow's output profiles, Panecast's capture profiles, the help files.
file(GLOB _panecast_profiles CONFIGURE_DEPENDS ${ORBELLE_ROOT}/panecast/profiles/*.xml)
install(FILES ${ORBELLE_ROOT}/resources/profiles/captureprofiles.xml ${_panecast_profiles}
        DESTINATION ${ORBELLE_INSTALL_DATADIR}/profiles)
file(GLOB _help_programs LIST_DIRECTORIES true RELATIVE ${ORBELLE_ROOT}/resources/help
     ${ORBELLE_ROOT}/resources/help/*)
set(_help_files ${CMAKE_BINARY_DIR}/bin/capstow.chm)
foreach(_program IN LISTS _help_programs)
    if(IS_DIRECTORY ${ORBELLE_ROOT}/resources/help/${_program})
        list(APPEND _help_files ${CMAKE_BINARY_DIR}/bin/${_program}.chm)
    endif()
endforeach()
install(FILES ${_help_files} DESTINATION ${ORBELLE_INSTALL_DATADIR})
# Panecast's click sounds, synthesised at build time beside the program.
install(FILES ${CMAKE_BINARY_DIR}/bin/ClickDown.wav ${CMAKE_BINARY_DIR}/bin/ClickUp.wav
        DESTINATION ${ORBELLE_INSTALL_DATADIR})

# The desktop's entries: the menu entries, the icons (drawn at build time), the project files'
# MIME type and the AppStream metadata.
set(_desktop ${ORBELLE_ROOT}/resources/desktop)
set(ORBELLE_DESKTOP_PROGRAMS Cutlane Capstow Panecast Platterly)
set(_icon_sizes 16 24 32 48 64 128 256)
set(_icons)
foreach(_program IN LISTS ORBELLE_DESKTOP_PROGRAMS)
    foreach(_size IN LISTS _icon_sizes)
        list(APPEND _icons ${CMAKE_BINARY_DIR}/icons/${_size}x${_size}/apps/com.orbelle.${_program}.png)
    endforeach()
    install(FILES ${_desktop}/com.orbelle.${_program}.desktop DESTINATION share/applications)
    configure_file(${_desktop}/com.orbelle.${_program}.metainfo.xml
                   ${CMAKE_BINARY_DIR}/metainfo/com.orbelle.${_program}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/metainfo/com.orbelle.${_program}.metainfo.xml DESTINATION share/metainfo)
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${_icons}
    COMMAND Python3::Interpreter ${_desktop}/make-icons.py ${CMAKE_BINARY_DIR}/icons
    DEPENDS ${_desktop}/make-icons.py
    COMMENT "Drawing the programs' icons"
    VERBATIM)
add_custom_target(desktop_icons ALL DEPENDS ${_icons})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${_desktop}/com.orbelle.Cutlane.mime.xml DESTINATION share/mime/packages
        RENAME com.orbelle.Cutlane.xml)

# The package's documents: the copyright file, the change log and the manual pages of the
# programs and the help viewer (section 1), the last two compressed as Debian keeps them (gzip -9n: no name, no time stamp).
set(_package ${ORBELLE_ROOT}/resources/package)
configure_file(${_package}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
set(_docs_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/changelog -c > ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
    COMMENT "Compressing the change log")
foreach(_program IN LISTS ORBELLE_DESKTOP_PROGRAMS ITEMS orbelle-help)
    set(_page ${CMAKE_BINARY_DIR}/man/man1/${_program}.1.gz)
    add_custom_command(OUTPUT ${_page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/man1
        COMMAND gzip -9nf ${_package}/${_program}.1 -c > ${_page}
        DEPENDS ${_package}/${_program}.1
        COMMENT "Compressing the manual page of ${_program}")
    list(APPEND _docs_gz ${_page})
endforeach()
add_custom_target(package_docs ALL DEPENDS ${_docs_gz})
install(FILES ${_package}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION share/doc/orbelle)
install(DIRECTORY ${CMAKE_BINARY_DIR}/man/ DESTINATION share/man)

# The machine-wide hives, written into the installation.
get_property(_servers GLOBAL PROPERTY ORBELLE_INSTALLED_SERVERS)
set(_server_files)
foreach(_server IN LISTS _servers)
    list(APPEND _server_files "$<TARGET_FILE_NAME:${_server}>")
endforeach()
install(CODE "
    set(ORBELLE_REGSVR \"$<TARGET_FILE:regsvr>\")
    set(ORBELLE_REGSEED \"$<TARGET_FILE:regseed>\")
    set(ORBELLE_INSTALLER_VALUES \"${ORBELLE_ROOT}/resources/registry/installer.reg\")
    set(ORBELLE_SERVER_FILES \"${_server_files}\")
    set(ORBELLE_INSTALL_LIBDIR \"${ORBELLE_INSTALL_LIBDIR}\")
    include(\"${ORBELLE_ROOT}/cmake/InstallRegistry.cmake\")
")

# The Debian package: the same layout under /usr, the hives in /etc/orbelle as configuration
# files. Its dependencies are the run-time packages of scripts/setup and the packages of the
# libraries the suite links (dpkg-shlibdeps).
file(READ ${ORBELLE_ROOT}/scripts/setup _setup)
string(REGEX MATCH "\nruntime=\\(([^)]*)\\)" _runtime "${_setup}")
string(REGEX REPLACE "[ \t\r\n]+" ";" _runtime "${CMAKE_MATCH_1}")
list(FILTER _runtime EXCLUDE REGEX "^$")
if(NOT _runtime)
    message(FATAL_ERROR "scripts/setup lists no run-time packages (runtime=(...))")
endif()
list(JOIN _runtime ", " _runtime_depends)
file(WRITE ${CMAKE_BINARY_DIR}/deb/conffiles "/etc/orbelle/HKEY_CLASSES_ROOT.reg\n/etc/orbelle/HKEY_LOCAL_MACHINE.reg\n")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbelle)
set(CPACK_PACKAGE_VENDOR Orbelle)
set(CPACK_PACKAGE_CONTACT "Orbelle <support@orbelle.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video editor, capture, screen recorder and disc burner")
set(CPACK_PACKAGE_DESCRIPTION "The Orbelle media suite: the video editor Cutlane, the capture program
Capstow, the screen recorder Panecast and the disc burner Platterly.")
# Installed with the prefix /usr into the package's staging folder (DESTDIR): the hives then go to
# its etc/orbelle, the programs' /etc/orbelle.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.orbelle.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_runtime_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${ORBELLE_ROOT}/cmake/DebWithoutLdconfig.cmake)
include(CPack)

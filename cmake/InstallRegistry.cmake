# Run by `cmake --install` (cmake/Install.cmake sets the ORBELLE_* variables): writes the
# installation's machine-wide hives. Every installed server is registered by its file name alone,
# then the installer's values are merged in with each "PathToExe" naming the program by its file
# name (found beside the running program) and without "CurLang" (the language then comes from the
# user's locale).
set(_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(_hives "$ENV{DESTDIR}/etc/orbelle")
else()
    set(_hives "${_prefix}/etc/orbelle")
endif()
set(_libraries "${_prefix}/${ORBELLE_INSTALL_LIBDIR}")
file(MAKE_DIRECTORY "${_hives}")
foreach(_hive HKEY_CLASSES_ROOT HKEY_LOCAL_MACHINE)
    file(REMOVE "${_hives}/${_hive}.reg")
endforeach()
set(_servers)
foreach(_server IN LISTS ORBELLE_SERVER_FILES)
    list(APPEND _servers "${_libraries}/${_server}")
endforeach()
message(STATUS "Registering ${CMAKE_INSTALL_PREFIX}/${ORBELLE_INSTALL_LIBDIR} in ${_hives}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=ORBELLE_REGISTRY_DIR
            "${ORBELLE_REGSVR}" --registry-dir "${_hives}" --relative-to "${_libraries}" ${_servers}
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _errors)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "The servers could not be registered:\n${_errors}")
endif()

file(STRINGS "${ORBELLE_INSTALLER_VALUES}" _lines)
set(_seeded "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^\"CurLang\"=")
        continue()
    endif()
    string(REPLACE "@ORBELLE_BIN_DIR@/" "" _line "${_line}")
    string(APPEND _seeded "${_line}\n")
endforeach()
file(WRITE "${_hives}/installer.reg.new" "${_seeded}")
execute_process(COMMAND "${ORBELLE_REGSEED}" --folder "${_hives}/installer.reg.new" "${_hives}"
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _errors)
file(REMOVE "${_hives}/installer.reg.new" "${_hives}/HKEY_CURRENT_USER.reg")
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "The installer's values could not be written:\n${_errors}")
endif()
# The writers' lock files are not part of the installation: readers read without them.
foreach(_hive HKEY_CLASSES_ROOT HKEY_LOCAL_MACHINE)
    file(CHMOD "${_hives}/${_hive}.reg" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(REMOVE "${_hives}/${_hive}.reg.lock")
endforeach()

# Run by CPack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS): CPack adds maintainer
# scripts that only call ldconfig whenever a package holds shared objects below /usr/lib, but the
# suite's libraries live in /usr/lib/orbelle/, outside the linker's search path, and dpkg runs
# ldconfig by its own trigger anyway. The package is unpacked, those scripts dropped, and packed
# again with dpkg-deb (owners root, as CPack made them).
find_program(_dpkg_deb dpkg-deb REQUIRED)
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _deb MATCHES "\\.deb$")
        continue()
    endif()
    set(_tree "${_deb}.tree")
    file(REMOVE_RECURSE "${_tree}")
    execute_process(COMMAND ${_dpkg_deb} -R "${_deb}" "${_tree}" COMMAND_ERROR_IS_FATAL ANY)
    set(_dropped FALSE)
    foreach(_script postinst postrm)
        set(_file "${_tree}/DEBIAN/${_script}")
        if(EXISTS "${_file}")
            file(STRINGS "${_file}" _lines)
            list(FILTER _lines EXCLUDE REGEX "^(#.*|[ \t]*|set -e|exit 0|.*ldconfig.*|fi|then|if .*)$")
            if(NOT _lines)
                file(REMOVE "${_file}")
                set(_dropped TRUE)
            endif()
        endif()
    endforeach()
    if(_dropped)
        execute_process(COMMAND ${_dpkg_deb} --root-owner-group -Zxz --build "${_tree}" "${_deb}"
                        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${_tree}")
endforeach()

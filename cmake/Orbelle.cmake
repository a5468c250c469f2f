# Helpers shared by every folder's CMakeLists.txt.
#
#   orbelle_platform_library(NAME <target> ALIAS <Orbelle::X> SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
#       a shared library of platform/ (one copy of its state per process)
#   orbelle_library(NAME <target> ALIAS <Orbelle::X> SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
#       a static library of the system's own code
#   orbelle_com_server(NAME <target> SOURCES ... [LIBS ...] [NO_INSTALL])
#       a COM server module, registered into the build tree's registry after each build and, unless
#       NO_INSTALL (a test's server), installed and registered with the suite
#   orbelle_program(NAME <exe> SOURCES ... LIBS ... [COMPONENTS ...] [DESCRIPTION <text>])
#       a program of the suite (bin/<exe>) with its version record, built after the components it
#       creates
#   orbelle_tests(NAME <target> LABEL <label> SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT <s>])
#       the folder's GoogleTest executable; each of its cases is a CTest test, run in a fresh HOME
#       and registry
#   orbelle_bench(NAME <target> SOURCES ... [LIBS ...])
#   orbelle_fuzz(NAME <target> SOURCES ... [LIBS ...])
#   orbelle_version_record(TARGET <target> [PRODUCT ...] [DESCRIPTION ...] [VERSION ...] [COMMENTS ...])
#       the version record that GetFileVersionInfoW reads back from the built binary

set(ORBELLE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
include(GoogleTest)

# orbelle_version_record(TARGET <target> [PRODUCT <name>] [DESCRIPTION <text>] [VERSION <a.b.c.d>]
#                        [COMMENTS <text>])
#   the version record of a binary (program name, version, company, copyright), read back by
#   GetFileVersionInfoW. It is a generated source holding the record in the ELF section
#   ".orbelle_version" (TARGET is an executable, a shared or a module library). Calling it again
#   for the same target changes the texts. The servers, platform libraries and test executables
#   get one from their helpers below; programs get theirs from orbelle_program.
set(ORBELLE_COMPANY "Orbelle")
set(ORBELLE_COPYRIGHT "Copyright (C) 2026 Orbelle")

function(_orbelle_c_text out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(orbelle_version_record)
    cmake_parse_arguments(A "" "TARGET;PRODUCT;DESCRIPTION;VERSION;COMMENTS" "" ${ARGN})
    if(NOT A_TARGET)
        message(FATAL_ERROR "orbelle_version_record: TARGET is required")
    endif()
    if(NOT A_PRODUCT)
        set(A_PRODUCT ${A_TARGET})
    endif()
    if(NOT A_DESCRIPTION)
        set(A_DESCRIPTION ${A_PRODUCT})
    endif()
    if(NOT A_VERSION)
        set(A_VERSION "${PROJECT_VERSION}")
        string(REGEX MATCHALL "[0-9]+" _parts "${A_VERSION}")
        list(LENGTH _parts _count)
        while(_count LESS 4)
            string(APPEND A_VERSION ".0")
            math(EXPR _count "${_count} + 1")
        endwhile()
    endif()
    foreach(field PRODUCT DESCRIPTION VERSION COMMENTS)
        _orbelle_c_text(_text "${A_${field}}")
        set_property(TARGET ${A_TARGET} PROPERTY ORBELLE_VERSION_${field} "${_text}")
    endforeach()
    get_target_property(_done ${A_TARGET} ORBELLE_VERSION_SOURCE)
    if(_done)
        return()
    endif()
    _orbelle_c_text(_company "${ORBELLE_COMPANY}")
    _orbelle_c_text(_copyright "${ORBELLE_COPYRIGHT}")
    set(_source ${CMAKE_BINARY_DIR}/version-records/${A_TARGET}.cpp)
    set(_p "$<TARGET_PROPERTY:${A_TARGET},ORBELLE_VERSION_")
    file(GENERATE OUTPUT ${_source} CONTENT
"// The version record of ${A_TARGET}, written by orbelle_version_record; read back by
// GetFileVersionInfoW from the section \".orbelle_version\".
__attribute__((section(\".orbelle_version\"), used, aligned(1))) static const char orbelleVersionRecord[] =
    \"ORBVER1\" \"\\0\"
    \"ProductName\" \"\\0\" \"${_p}PRODUCT>\" \"\\0\"
    \"FileDescription\" \"\\0\" \"${_p}DESCRIPTION>\" \"\\0\"
    \"FileVersion\" \"\\0\" \"${_p}VERSION>\" \"\\0\"
    \"ProductVersion\" \"\\0\" \"${_p}VERSION>\" \"\\0\"
    \"CompanyName\" \"\\0\" \"${_company}\" \"\\0\"
    \"LegalCopyright\" \"\\0\" \"${_copyright}\" \"\\0\"
    \"InternalName\" \"\\0\" \"${A_TARGET}\" \"\\0\"
    \"OriginalFileName\" \"\\0\" \"$<TARGET_FILE_NAME:${A_TARGET}>\" \"\\0\"
    \"Comments\" \"\\0\" \"${_p}COMMENTS>\" \"\\0\"
    \"\";
")
    target_sources(${A_TARGET} PRIVATE ${_source})
    set_property(TARGET ${A_TARGET} PROPERTY ORBELLE_VERSION_SOURCE ${_source})
endfunction()

function(_orbelle_common target)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${ORBELLE_ROOT}>)
endfunction()

function(orbelle_platform_library)
    cmake_parse_arguments(A "" "NAME;ALIAS" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${A_NAME} SHARED ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
    target_compile_definitions(${A_NAME} PRIVATE ORBELLE_BUILDING_PLATFORM)
    orbelle_version_record(TARGET ${A_NAME})
    install(TARGETS ${A_NAME} LIBRARY DESTINATION ${ORBELLE_INSTALL_LIBDIR})
    if(A_ALIAS)
        add_library(${A_ALIAS} ALIAS ${A_NAME})
    endif()
endfunction()

function(orbelle_library)
    cmake_parse_arguments(A "" "NAME;ALIAS" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${A_NAME} STATIC ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
    if(A_ALIAS)
        add_library(${A_ALIAS} ALIAS ${A_NAME})
    endif()
endfunction()

# A module that calls no C library function itself (its code all in our libraries and Qt) still
# names libc among its needs: the linker's --as-needed would drop it, and a shared object that
# does not name libc loses the C library's symbol versions.
function(orbelle_link_libc target)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
endfunction()

# Every server built registers itself into the build tree's registry, so tests and scripts/run
# create it by class identifier. Registration goes through tools/regsvr, as an installer would.
function(orbelle_com_server)
    cmake_parse_arguments(A "NO_INSTALL" "NAME;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
    add_library(${A_NAME} MODULE ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE Orbelle::Com Orbelle::Win ${A_LIBS})
    orbelle_link_libc(${A_NAME})
    if(A_OUTPUT_NAME)
        set_target_properties(${A_NAME} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
    endif()
    set_target_properties(${A_NAME} PROPERTIES PREFIX "")
    if(A_OUTPUT_NAME)
        orbelle_version_record(TARGET ${A_NAME} PRODUCT ${A_OUTPUT_NAME})
    else()
        orbelle_version_record(TARGET ${A_NAME})
    endif()
    add_custom_command(TARGET ${A_NAME} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env ORBELLE_REGISTRY_DIR=${ORBELLE_REGISTRY_DIR_BUILD}
                $<TARGET_FILE:regsvr> $<TARGET_FILE:${A_NAME}>
        COMMENT "Registering ${A_NAME}"
        VERBATIM)
    add_dependencies(${A_NAME} regsvr)
    if(NOT A_NO_INSTALL)
        install(TARGETS ${A_NAME} LIBRARY DESTINATION ${ORBELLE_INSTALL_LIBDIR})
        set_property(GLOBAL APPEND PROPERTY ORBELLE_INSTALLED_SERVERS ${A_NAME})
    endif()
endfunction()

# A program: its entry function and registry key (SOURCES) over its libraries (LIBS), in bin/ with
# its version record (DESCRIPTION, the program's name unless given). COMPONENTS are the targets it
# loads at run time (COM servers created by class identifier, libraries imported by name): they
# are built, and the servers registered, before the program.
function(orbelle_program)
    cmake_parse_arguments(A "" "NAME;DESCRIPTION" "SOURCES;LIBS;COMPONENTS" ${ARGN})
    if(NOT A_NAME OR NOT A_SOURCES)
        message(FATAL_ERROR "orbelle_program: NAME and SOURCES are required")
    endif()
    if(NOT A_DESCRIPTION)
        set(A_DESCRIPTION ${A_NAME})
    endif()
    add_executable(${A_NAME} ${A_SOURCES})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
    if(A_COMPONENTS)
        add_dependencies(${A_NAME} ${A_COMPONENTS})
    endif()
    _orbelle_common(${A_NAME})
    orbelle_version_record(TARGET ${A_NAME} DESCRIPTION "${A_DESCRIPTION}")
    install(TARGETS ${A_NAME} RUNTIME DESTINATION bin)
endfunction()

function(orbelle_tests)
    if(NOT ORBELLE_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
    add_executable(${A_NAME} ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} Orbelle::TestSupport GTest::gtest GTest::gtest_main
                                            GTest::gmock Threads::Threads)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
    # The test sources are four fifths of what the build compiles and are built far more often
    # than they are stepped through: in the optimised build types they are compiled at -O1 with
    # line tables only (-g1: backtraces and breakpoints by line still work), which takes less than
    # half the time of -O2 -g. The code under test keeps the build type's flags; a Debug build
    # compiles the tests as it compiles everything else.
    target_compile_options(${A_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1 -g1>)
    orbelle_version_record(TARGET ${A_NAME} DESCRIPTION "${A_NAME} tests")
    target_compile_definitions(${A_NAME} PRIVATE
        ORBELLE_SOURCE_DIR="${ORBELLE_ROOT}"
        ORBELLE_BUILD_DIR="${CMAKE_BINARY_DIR}")
    if(A_DEPENDS)
        add_dependencies(${A_NAME} ${A_DEPENDS})
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 900)
    endif()
    # Every case is a test of its own (`ctest -R Suite.Case`), listed from the executable when CTest
    # runs and each run through the launcher, which gives it a fresh HOME, registry and temp folder.
    set_target_properties(${A_NAME} PROPERTIES
        CROSSCOMPILING_EMULATOR "${ORBELLE_ROOT}/cmake/run-test.sh;${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${A_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT})
endfunction()

function(orbelle_bench)
    if(NOT ORBELLE_BENCH)
        return()
    endif()
    cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${A_NAME} ${A_SOURCES} ${ORBELLE_ROOT}/tools/bench/Offscreen.cpp)
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} Orbelle::TestSupport benchmark::benchmark Threads::Threads)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
    target_compile_definitions(${A_NAME} PRIVATE ORBELLE_SOURCE_DIR="${ORBELLE_ROOT}"
                                                 ORBELLE_BUILD_DIR="${CMAKE_BINARY_DIR}")
endfunction()

function(orbelle_fuzz)
    cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
    # Every target starts from seeds in fuzz/corpus/<NAME>/ beside its sources, where
    # scripts/fuzz looks for them; the test build checks they are there.
    if(ORBELLE_TESTS)
        add_test(NAME fuzz_seeds_${A_NAME}
                 COMMAND ${ORBELLE_ROOT}/cmake/check-fuzz-seeds.sh ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus ${A_NAME})
        set_tests_properties(fuzz_seeds_${A_NAME} PROPERTIES LABELS layout)
    endif()
    if(NOT ORBELLE_FUZZ)
        return()
    endif()
    add_executable(${A_NAME} ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
endfunction()

# Sanitizers for the fuzz build apply to everything it compiles, so the libraries under test are
# instrumented too.
if(ORBELLE_FUZZ)
    # fuzzer-no-link gives libFuzzer coverage of the libraries under test, not only of the target.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

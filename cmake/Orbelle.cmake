# Helpers shared by every folder's CMakeLists.txt.
#
#   orbelle_platform_library(NAME <target> ALIAS <Orbelle::X> SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
#       a shared library of platform/ (one copy of its state per process)
#   orbelle_library(NAME <target> ALIAS <Orbelle::X> SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
#       a static library of the system's own code
#   orbelle_com_server(NAME <target> SOURCES ... [LIBS ...])
#       a COM server module, registered into the build tree's registry after each build
#   orbelle_tests(NAME <target> LABEL <label> SOURCES ... [LIBS ...] [DEPENDS ...])
#       the folder's GoogleTest executable, run by CTest in a fresh HOME and registry
#   orbelle_bench(NAME <target> SOURCES ... [LIBS ...])
#   orbelle_fuzz(NAME <target> SOURCES ... [LIBS ...])

set(ORBELLE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(_orbelle_common target)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${ORBELLE_ROOT}>)
endfunction()

function(orbelle_platform_library)
    cmake_parse_arguments(A "" "NAME;ALIAS" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${A_NAME} SHARED ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
    target_compile_definitions(${A_NAME} PRIVATE ORBELLE_BUILDING_PLATFORM)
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

# Every server built registers itself into the build tree's registry, so tests and scripts/run
# create it by class identifier. Registration goes through tools/regsvr, as an installer would.
function(orbelle_com_server)
    cmake_parse_arguments(A "" "NAME;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
    add_library(${A_NAME} MODULE ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE Orbelle::Com Orbelle::Win ${A_LIBS})
    if(A_OUTPUT_NAME)
        set_target_properties(${A_NAME} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
    endif()
    set_target_properties(${A_NAME} PROPERTIES PREFIX "")
    add_custom_command(TARGET ${A_NAME} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env ORBELLE_REGISTRY_DIR=${ORBELLE_REGISTRY_DIR_BUILD}
                $<TARGET_FILE:regsvr> $<TARGET_FILE:${A_NAME}>
        COMMENT "Registering ${A_NAME}"
        VERBATIM)
    add_dependencies(${A_NAME} regsvr)
endfunction()

function(orbelle_tests)
    if(NOT ORBELLE_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
    add_executable(${A_NAME} ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                            Threads::Threads)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
    target_compile_definitions(${A_NAME} PRIVATE
        ORBELLE_SOURCE_DIR="${ORBELLE_ROOT}"
        ORBELLE_BUILD_DIR="${CMAKE_BINARY_DIR}")
    if(A_DEPENDS)
        add_dependencies(${A_NAME} ${A_DEPENDS})
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 900)
    endif()
    add_test(NAME ${A_NAME}
             COMMAND ${ORBELLE_ROOT}/cmake/run-test.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:${A_NAME}>)
    set_tests_properties(${A_NAME} PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT})
endfunction()

function(orbelle_bench)
    if(NOT ORBELLE_BENCH)
        return()
    endif()
    cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${A_NAME} ${A_SOURCES})
    _orbelle_common(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
    target_compile_definitions(${A_NAME} PRIVATE ORBELLE_SOURCE_DIR="${ORBELLE_ROOT}"
                                                 ORBELLE_BUILD_DIR="${CMAKE_BINARY_DIR}")
endfunction()

function(orbelle_fuzz)
    if(NOT ORBELLE_FUZZ)
        return()
    endif()
    cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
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
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

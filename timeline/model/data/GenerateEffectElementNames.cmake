# Turns the effect catalogue's data file into the C++ rows that EffectElementNames.cpp
# includes. Run as: cmake -DINPUT=<effects.tsv> -DOUTPUT=<file.inc> -P GenerateEffectElementNames.cmake
#
# Each line of the data file is "<id><TAB><element name>"; empty lines and lines that begin
# with "#" are passed over. The build fails on a malformed line, a repeated id or a repeated
# name, so a damaged table never reaches the program.

cmake_minimum_required(VERSION 3.25)

if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "GenerateEffectElementNames: INPUT and OUTPUT are required")
endif()

file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(ids "")
set(names "")
set(rows "")
set(count 0)
set(lineNumber 0)
foreach(line IN LISTS lines)
    math(EXPR lineNumber "${lineNumber} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(NOT line MATCHES "^(-?[0-9]+)\t([A-Za-z0-9_-]+)$")
        message(FATAL_ERROR "${INPUT}:${lineNumber}: expected \"<id><TAB><name>\" with a name of letters, digits, '-' and '_': ${line}")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(id GREATER 2147483647 OR id LESS -2147483648)
        message(FATAL_ERROR "${INPUT}:${lineNumber}: id ${id} does not fit 32 bits")
    endif()
    if(id IN_LIST ids)
        message(FATAL_ERROR "${INPUT}:${lineNumber}: id ${id} occurs twice")
    endif()
    if(name IN_LIST names)
        message(FATAL_ERROR "${INPUT}:${lineNumber}: name ${name} occurs twice")
    endif()
    list(APPEND ids "${id}")
    list(APPEND names "${name}")
    string(APPEND rows "    {${id}, u\"${name}\"},\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${INPUT}: no rows")
endif()

get_filename_component(inputName "${INPUT}" NAME)
set(content "// Generated from ${inputName} by GenerateEffectElementNames.cmake; do not edit.\n// ${count} rows of (effect id, element name).\n${rows}")
# Rewrite only on change, so an unchanged table does not rebuild its users.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL content)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${content}")

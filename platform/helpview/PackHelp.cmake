# Packs the pages of one program's help (SOURCE, a folder of .htm files and subfolders) into the
# help file OUTPUT that the help viewer reads:
#
#   ORBELLE-HELP 1 <title>\n
#   then for each page: <byte count> <name>\n<the page's bytes>\n
#
# Names are paths below SOURCE with '/' ("qiv-cutlane/index.htm"); the title is the <title> of
# index.htm. The file appears whole under its name (written beside it, then renamed).
file(GLOB_RECURSE pages RELATIVE ${SOURCE} ${SOURCE}/*.htm)
list(SORT pages)
set(title "Help")
if(EXISTS ${SOURCE}/index.htm)
    file(READ ${SOURCE}/index.htm index)
    if(index MATCHES "<title>([^<]*)</title>")
        set(title "${CMAKE_MATCH_1}")
    endif()
endif()
set(scratch ${OUTPUT}.part)
file(WRITE ${scratch} "ORBELLE-HELP 1 ${title}\n")
foreach(page IN LISTS pages)
    file(SIZE ${SOURCE}/${page} size)
    file(READ ${SOURCE}/${page} content)
    file(APPEND ${scratch} "${size} ${page}\n${content}\n")
endforeach()
file(RENAME ${scratch} ${OUTPUT})

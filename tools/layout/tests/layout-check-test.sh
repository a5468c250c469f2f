#!/usr/bin/env bash
# Plants breaches of one layout rule in small fixture trees and expects layout-check to name
# each by file and line, and to pass the same trees without them.
#
#   layout-check-test.sh <check> <layout-check> [<c++ compiler>]
set -uo pipefail

check="$1"
tool="$2"
cxx="${3:-c++}"
work="$(mktemp -d "${TMPDIR:-/tmp}/layout-check-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# plant <tree> <path> <text>: writes one file of a fixture tree.
plant()
{
    mkdir -p "$(dirname "$1/$2")"
    printf '%s\n' "$3" >"$1/$2"
}

# expect <status> <expected lines file> <command...>: the command's exit status and standard
# output, line for line.
expect()
{
    local status="$1" expected="$2"
    shift 2
    local out="$work/out" rc=0
    "$@" >"$out" 2>"$work/err" || rc=$?
    if [ "$rc" -ne "$status" ]; then
        fail "$* exited $rc, expected $status; stderr: $(cat "$work/err")"
    fi
    if ! diff -u "$expected" "$out" >"$work/diff"; then
        fail "$* printed other lines than expected:"
        cat "$work/diff" >&2
    fi
}

lines()
{
    printf '%s\n' "$@" >"$work/expected"
    echo "$work/expected"
}

none()
{
    : >"$work/expected"
    echo "$work/expected"
}

case "$check" in
includes)
    tree="$work/includes"
    plant "$tree" platform/win/WinKernel.h '#pragma once
#include "platform/win/WinTypes.h"
#include <string>'
    plant "$tree" platform/win/WinTypes.h '#pragma once'
    plant "$tree" platform/com/ComPtr.h '#pragma once
#include "platform/win/WinTypes.h"'
    plant "$tree" components/shared/CFile.h '#pragma once
#include "platform/com/ComPtr.h"'
    plant "$tree" components/swf/Movie.cpp '#include "components/swf/Movie.h"
#include "components/shared/CFile.h"
#include "LocalHelper.h"'
    plant "$tree" components/swf/Movie.h '#pragma once'
    plant "$tree" components/imageseq/Reader.cpp '#include "components/imageseq/Reader.h"'
    plant "$tree" components/imageseq/Reader.h '#pragma once'
    plant "$tree" timeline/model/Clip.cpp '#include "foundation/Base.h"'
    plant "$tree" foundation/Base.h '#pragma once'
    plant "$tree" foundation/tests/BaseTest.cpp '#include "platform/testing/Fixtures.h"
#include "foundation/Base.h"'
    plant "$tree" platform/testing/Fixtures.h '#pragma once
#include "platform/win/WinTypes.h"'
    plant "$tree" platform/win/tests/KernelTest.cpp '#include "platform/testing/Fixtures.h"'
    plant "$tree" tools/regsvr/regsvr.cpp '#include "timeline/model/Clip.h"'
    expect 0 "$(none)" "$tool" includes "$tree"

    # An upward include inside the platform, one from the model into the programs' layers, a
    # server reaching into another server, test support outside tests, a folder outside the order.
    plant "$tree" platform/win/WinKernel.h '#pragma once
#include "platform/win/WinTypes.h"

#include "platform/com/ComPtr.h"'
    plant "$tree" timeline/model/Clip.cpp '#include "foundation/Base.h"
  #  include "capture/Scheduler.h"'
    plant "$tree" capture/Scheduler.h '#pragma once'
    plant "$tree" components/swf/Movie.cpp '#include "components/swf/Movie.h"
#include "components/shared/CFile.h"
#include "components/imageseq/Reader.h"'
    plant "$tree" foundation/Base.h '#pragma once
#include "platform/testing/Fixtures.h"'
    plant "$tree" newfolder/Thing.cpp '#include "platform/win/WinTypes.h"'
    expect 1 "$(lines \
        'components/swf/Movie.cpp:3: includes "components/imageseq/Reader.h" of components/imageseq from its peer components/swf: a component server includes only components/shared and its own folder' \
        'foundation/Base.h:2: includes "platform/testing/Fixtures.h": platform/testing is for tests only' \
        'newfolder/Thing.cpp:1: folder has no place in the layer order (tools/layout/layers.txt)' \
        'platform/win/WinKernel.h:4: includes "platform/com/ComPtr.h" of the higher layer platform/com from platform/win: includes point only down the layer order' \
        'timeline/model/Clip.cpp:2: includes "capture/Scheduler.h" of the higher layer capture from timeline/model: includes point only down the layer order')" \
        "$tool" includes "$tree"

    # The rules come from the layer file: one "allow" line excuses exactly its include.
    rules="$work/layers.txt"
    cp "$(dirname "$tool")/layers.txt" "$rules"
    echo 'allow ^components/swf/ ^components/imageseq/Reader\.h$ fixture' >>"$rules"
    rm -r "$tree/newfolder"
    expect 1 "$(lines \
        'foundation/Base.h:2: includes "platform/testing/Fixtures.h": platform/testing is for tests only' \
        'platform/win/WinKernel.h:4: includes "platform/com/ComPtr.h" of the higher layer platform/com from platform/win: includes point only down the layer order' \
        'timeline/model/Clip.cpp:2: includes "capture/Scheduler.h" of the higher layer capture from timeline/model: includes point only down the layer order')" \
        env LAYOUT_LAYERS="$rules" "$tool" includes "$tree"

    # The programs: each includes its own folders (the editor's transitions and disc-menu editor
    # are its own) and the shared ones, whatever their layers.
    tree="$work/programs"
    plant "$tree" shell/TFormAbout.h '#pragma once'
    plant "$tree" capture/Scheduler.h '#pragma once'
    plant "$tree" cutlane/transitions/Catalogue.h '#pragma once'
    plant "$tree" cutlane/TMainForm.h '#pragma once
#include "cutlane/transitions/Catalogue.h"
#include "shell/TFormAbout.h"'
    plant "$tree" discmenu/editor/Frame.cpp '#include "cutlane/TMainForm.h"'
    plant "$tree" capstow/TCapstowMainForm.h '#pragma once
#include "capture/Scheduler.h"
#include "shell/TFormAbout.h"'
    plant "$tree" programs/cutlane/Hooks.h '#pragma once
#include "cutlane/TMainForm.h"'
    plant "$tree" programs/capstow/CapstowMain.cpp '#include "capstow/TCapstowMainForm.h"'
    plant "$tree" panecast/tests/MainWindowTest.cpp '#include "shell/TFormAbout.h"'
    expect 0 "$(none)" "$tool" includes "$tree"

    # The editor's library reaching up into its program, the capture program's window reaching
    # down into the editor, a test of the screen recorder into the capture program's window, one
    # program's folder of programs/ into another's.
    plant "$tree" cutlane/TMainForm.h '#pragma once
#include "cutlane/transitions/Catalogue.h"
#include "programs/cutlane/Hooks.h"'
    plant "$tree" capstow/TCapstowMainForm.h '#pragma once
#include "capture/Scheduler.h"
#include "cutlane/TMainForm.h"
#include "shell/TFormAbout.h"'
    plant "$tree" panecast/tests/MainWindowTest.cpp '#include "shell/TFormAbout.h"
#include "capstow/TCapstowMainForm.h"'
    plant "$tree" programs/capstow/CapstowMain.cpp '#include "capstow/TCapstowMainForm.h"
#include "programs/cutlane/Hooks.h"'
    expect 1 "$(lines \
        'capstow/TCapstowMainForm.h:3: includes "cutlane/TMainForm.h" of the program cutlane from the program capstow: a program includes only its own folders and the shared ones' \
        'cutlane/TMainForm.h:3: includes "programs/cutlane/Hooks.h" of the higher layer programs/cutlane from cutlane: includes point only down the layer order' \
        'panecast/tests/MainWindowTest.cpp:2: includes "capstow/TCapstowMainForm.h" of the program capstow from the program panecast: a program includes only its own folders and the shared ones' \
        'programs/capstow/CapstowMain.cpp:2: includes "programs/cutlane/Hooks.h" of the program cutlane from the program capstow: a program includes only its own folders and the shared ones')" \
        "$tool" includes "$tree"
    ;;

libraries)
    tree="$work/libraries"
    plant "$tree" platform/vcl/Forms.cpp '#include <QWidget>
#include <QtGui/QImage>'
    plant "$tree" suite/QivFrameKit3/Frame.cpp '#include <libavcodec/avcodec.h>'
    plant "$tree" tools/skingen/skingen.cpp '#include <QPainter>'
    plant "$tree" foundation/xml/bench/XmlBench.cpp '#include <libxml/parser.h>'
    plant "$tree" components/imageseq/CApngWriter.cpp '#include <zlib.h>
#include <vector>'
    expect 0 "$(none)" "$tool" libraries "$tree"

    # Qt in the model, FFmpeg in a server, libcurl in a test, XCB in a program, a benchmark that
    # uses Qt rather than its libxml2 reference.
    plant "$tree" timeline/model/Clip.cpp '#include "timeline/model/Clip.h"
#include <QString>
#include <vector>'
    plant "$tree" components/hwdecode/Decoder.cpp '#include <libswscale/swscale.h>'
    plant "$tree" foundation/tests/HttpTest.cpp '#include <curl/curl.h>'
    plant "$tree" panecast/Grabber.cpp '#include <xcb/xcb.h>
#include <libudev.h>
#include <pulse/simple.h>'
    plant "$tree" foundation/xml/bench/XmlBench.cpp '#include <libxml/parser.h>
#include <qglobal.h>'
    expect 1 "$(lines \
        'components/hwdecode/Decoder.cpp:1: includes <libswscale/swscale.h> (FFmpeg) outside platform/ and suite/' \
        'foundation/tests/HttpTest.cpp:1: includes <curl/curl.h> (libcurl) outside platform/ and suite/' \
        'foundation/xml/bench/XmlBench.cpp:2: includes <qglobal.h> (Qt) outside platform/ and suite/' \
        'panecast/Grabber.cpp:1: includes <xcb/xcb.h> (XCB) outside platform/ and suite/' \
        'panecast/Grabber.cpp:2: includes <libudev.h> (udev) outside platform/ and suite/' \
        'panecast/Grabber.cpp:3: includes <pulse/simple.h> (PulseAudio) outside platform/ and suite/' \
        'timeline/model/Clip.cpp:2: includes <QString> (Qt) outside platform/ and suite/')" \
        "$tool" libraries "$tree"
    ;;

posix)
    tree="$work/posix"
    plant "$tree" foundation/Files.cpp '#include "foundation/Files.h"
#include <cstdio>
#include <string.h>
#include <filesystem>
#include <zlib.h>
#include <platform/win/WinTypes.h>'
    plant "$tree" foundation/tests/FilesTest.cpp '#include <unistd.h>
#include <sys/stat.h>'
    plant "$tree" platform/win/WinFile.cpp '#include <fcntl.h>'
    plant "$tree" suite/QivClipIO3/Io.cpp '#include <dirent.h>'
    plant "$tree" tools/regsvr/regsvr.cpp '#include <dlfcn.h>'
    plant "$tree" capture/bench/SchedulerBench.cpp '#include <pthread.h>'
    expect 0 "$(none)" "$tool" posix "$tree"

    plant "$tree" foundation/Files.cpp '#include "foundation/Files.h"
#include <cstdio>
#include <unistd.h>
#include <sys/stat.h>
#include <filesystem>'
    plant "$tree" components/shared/Thread.cpp '#include <pthread.h>
#include <signal.h>
#include <csignal>'
    plant "$tree" capture/Devices.cpp '#include <linux/videodev2.h>'
    expect 1 "$(lines \
        'capture/Devices.cpp:1: includes <linux/videodev2.h>, which is not a C or C++ standard header: the system'"'"'s code reaches the platform through platform/' \
        'components/shared/Thread.cpp:1: includes the POSIX header <pthread.h>: the system'"'"'s code reaches the platform through platform/' \
        'components/shared/Thread.cpp:2: includes the POSIX header <signal.h>: the system'"'"'s code reaches the platform through platform/' \
        'foundation/Files.cpp:3: includes the POSIX header <unistd.h>: the system'"'"'s code reaches the platform through platform/' \
        'foundation/Files.cpp:4: includes the POSIX header <sys/stat.h>: the system'"'"'s code reaches the platform through platform/')" \
        "$tool" posix "$tree"
    ;;

format)
    tree="$work/format"
    source_root="$(cd "$(dirname "$tool")/../.." && pwd)"
    mkdir -p "$tree"
    cp "$source_root/.clang-format" "$tree/"
    plant "$tree" foundation/Good.cpp 'namespace Foundation {

int Twice(int value)
{
    return value * 2;
}

} // namespace Foundation'
    plant "$tree" foundation/Good.h '#pragma once

int Twice(int value);'
    expect 0 "$(none)" "$tool" format "$tree"

    # A two-space indent on line 5 and a missing space on line 8; the header is untouched.
    plant "$tree" foundation/Good.cpp 'namespace Foundation {

int Twice(int value)
{
  return value * 2;
}

int Thrice(int value){ return value * 3; }

} // namespace Foundation'
    expect 1 "$(lines \
        'foundation/Good.cpp:5: not formatted as .clang-format asks (clang-format --dry-run)' \
        'foundation/Good.cpp:8: not formatted as .clang-format asks (clang-format --dry-run)')" \
        "$tool" format "$tree"
    ;;

ctors)
    src="$work/ctors"
    mkdir -p "$src"
    # A global object with a constructor, a constructor function, and the sound way: state in a
    # function-local static, constructed on first use.
    printf '%s\n' '#include <string>' \
        'std::string& Name();' \
        'struct Holder' \
        '{' \
        '    Holder() { Name() = "set"; }' \
        '};' \
        'static Holder holder;' \
        'std::string& Name() { static std::string name; return name; }' >"$src/GlobalObject.cpp"
    printf '%s\n' 'int counter;' \
        '__attribute__((constructor)) void Count() { ++counter; }' >"$src/ConstructorFunction.cpp"
    printf '%s\n' '#include <string>' \
        'std::string& Name() { static std::string name("set"); return name; }' >"$src/LocalStatic.cpp"
    for unit in GlobalObject ConstructorFunction LocalStatic; do
        "$cxx" -std=c++20 -g -O1 -fPIC -shared -o "$src/lib$unit.so" "$src/$unit.cpp" ||
            { fail "cannot build lib$unit.so"; exit 1; }
    done

    expect 0 "$(none)" "$tool" ctors "$src/libLocalStatic.so"
    expect 1 "$(lines \
        "$src/GlobalObject.cpp:8: global constructor _GLOBAL__sub_I_GlobalObject.cpp in libGlobalObject.so (.init_array): the platform keeps its state in function-local statics" \
        "$src/ConstructorFunction.cpp:2: global constructor Count() in libConstructorFunction.so (.init_array): the platform keeps its state in function-local statics")" \
        "$tool" ctors "$src/libLocalStatic.so" "$src/libGlobalObject.so" "$src/libConstructorFunction.so"

    # A function kept on purpose is named in the load-time list and no longer reported.
    printf 'allow libConstructorFunction.so _Z5Countv fixture\n' >"$work/load-time.txt"
    expect 0 "$(none)" env LAYOUT_LOAD_TIME="$work/load-time.txt" "$tool" ctors "$src/libConstructorFunction.so"
    expect 2 "$(none)" "$tool" ctors "$src/GlobalObject.cpp"
    ;;

*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "layout-check $check: fixtures behave"

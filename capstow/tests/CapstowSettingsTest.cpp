// What Capstow takes from its command line and settings: the switches, the stored language and
// the output path's fallbacks.

#include "capstow/CapstowSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(CapstowSettingsTest, CommandLineSwitchesMatchExactlyAndWithCase)
{
    // Each row parses one argument list. A switch counts when the whole argument equals it, so
    // "-logging" and "-LOG" leave startLog false. The close caption is trimmed, a blank one is the
    // same as none, and the last of several wins. The two deinterlacing switches give 1 and 2, but
    // together they fall back to 0, the value without either.
    const struct
    {
        std::vector<UnicodeString> arguments;
        bool startLog;
        UnicodeString closeCaption;
        int deinterlaceMode;
    } cases[] = {
        {{}, false, u"", 0},
        {{u"-log"}, true, u"", 0},
        {{u"-d"}, true, u"", 0},
        {{u"-D"}, false, u"", 0},
        {{u"-LOG"}, false, u"", 0},
        {{u"-logging"}, false, u"", 0},
        {{u"-buttonclose:"}, false, u"", 0},
        {{u"-buttonclose:   "}, false, u"", 0},
        {{u"-buttonclose:  Back to Cutlane  "}, false, u"Back to Cutlane", 0},
        {{u"-buttonclose:First", u"-buttonclose:Second"}, false, u"Second", 0},
        {{u"-ButtonClose:Back"}, false, u"", 0},
        {{u"-usedeinterlacing"}, false, u"", 1},
        {{u"-donotusedeinterlacing"}, false, u"", 2},
        {{u"-usedeinterlacing", u"-donotusedeinterlacing"}, false, u"", 0},
        {{u"-filename", u"clip.avi", u"-log"}, true, u"", 0},
    };
    for (const auto& c : cases) {
        const CapstowOptions options = ParseCapstowCommandLine(c.arguments);
        // The label for a failing row; the first row has no arguments, so element 0 must not be
        // read there.
        const UnicodeString first = c.arguments.empty() ? UnicodeString() : c.arguments[0];
        EXPECT_EQ(options.startLog, c.startLog) << first;
        EXPECT_EQ(options.closeCaption, c.closeCaption) << first;
        EXPECT_EQ(options.deinterlaceMode, c.deinterlaceMode) << first;
    }
    // An empty command line shows the defaults: autoStartPreview is the one flag here that starts
    // out true, and its switch clears it.
    const CapstowOptions none = ParseCapstowCommandLine({});
    EXPECT_FALSE(none.noActions || none.doNotMute || none.doNotSyncAudio || none.resampleAudio);
    EXPECT_TRUE(none.autoStartPreview);
    const CapstowOptions all = ParseCapstowCommandLine(
        {u"-noactions", u"-donotmute", u"-donotautostartpreview", u"-donotsyncaudio", u"-resampleaudio"});
    EXPECT_TRUE(all.noActions && all.doNotMute && all.doNotSyncAudio && all.resampleAudio);
    EXPECT_FALSE(all.autoStartPreview);
}

TEST(CapstowSettingsTest, StoredLanguageOutOfRangeSelectsTheFirst)
{
    // The stored number counts from 0 and the language from 1, so with 13 languages 12 gives 13,
    // while 13 is already out of range and gives 1. The last row is the smallest int, written as a
    // subtraction because 2147483648 does not fit an int.
    const struct
    {
        int curLang;
        int language;
    } cases[] = {{0, 1}, {5, 6}, {12, 13}, {13, 1}, {40, 1}, {-1, 1}, {-2147483647 - 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CapstowLanguageOf(c.curLang, 13), c.language) << c.curLang;
    }
}

TEST(CapstowSettingsTest, StoredNamesUsedAsFileNamesStayInTheirFolder)
{
    // Dots inside or at the start of a longer name are allowed; just the complete names "." and
    // ".." are refused below.
    for (const char16_t* name : {u"clip.avi", u"my clip..avi", u"..clip"}) {
        EXPECT_TRUE(IsBareFileName(name)) << UnicodeString(name);
    }
    // The backslash is refused as a separator too, although a POSIX file system would take it as
    // part of a name.
    for (const char16_t* name : {u"", u".", u"..", u"../clip.avi", u"a/b.avi", u"a\\b.avi", u"/etc/passwd"}) {
        EXPECT_FALSE(IsBareFileName(name)) << UnicodeString(name);
    }
}

TEST(CapstowSettingsTest, TheSharedMemoryNameMustBeBare)
{
    // The last switch wins, as with the close caption. A name with a separator, or one that is
    // "..", yields an empty name and not a shortened one.
    const struct
    {
        std::vector<UnicodeString> arguments;
        const char16_t* name;
    } cases[] = {
        {{u"-sharememory:CutlaneHandBack"}, u"CutlaneHandBack"},
        {{u"-sharememory:first", u"-sharememory:second"}, u"second"},
        {{u"-sharememory:../../tmp/x"}, u""},
        {{u"-sharememory:a/b"}, u""},
        {{u"-sharememory:.."}, u""},
        {{u"-sharememory:"}, u""},
        {{u"-ShareMemory:name"}, u""},
        {{}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CapstowShareMemoryName(c.arguments), UnicodeString(c.name));
    }
}

TEST(CapstowSettingsTest, OutputPathFallsBackThroughTheShellFolders)
{
    const std::set<std::u16string> existing = {u"/data/capture", u"/home/me/Videos/", u"/home/me/"};
    // Folders are compared as exact text, so the trailing slash matters: "/data/capture" exists in
    // this set, "/data/capture/" does not.
    const auto exists = [&](const UnicodeString& folder) { return existing.count(folder.c_str()) > 0; };
    const struct
    {
        UnicodeString folder;
        UnicodeString file;
        // Tried in order once the stored folder fails: with "/home/me/gone/" missing, the next
        // entry "/home/me/" is taken. When no candidate exists, as in the row with empty folders,
        // the result is "/".
        std::vector<UnicodeString> fallbacks;
        UnicodeString path;
    } cases[] = {
        {u"/data/capture", u"clip.avi", {u"/home/me/Videos/"}, u"/data/capture/clip.avi"},
        {u"/data/capture", u"", {}, u"/data/capture/"},
        // A stored folder that is gone: "My Video" without the stored name.
        {u"/data/gone", u"clip.avi", {u"/home/me/Videos/", u"/home/me/"}, u"/home/me/Videos/"},
        {u"/data/gone", u"clip.avi", {u"/home/me/gone/", u"/home/me/"}, u"/home/me/"},
        {u"", u"clip.avi", {u"", u""}, u"/"},
        // A stored name that would leave its folder is dropped.
        {u"/data/capture", u"../../etc/clip.avi", {}, u"/data/capture/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CapstowOutputPath(c.folder, c.file, c.fallbacks, exists), c.path)
            << c.folder << " " << c.file;
    }
}

} // namespace

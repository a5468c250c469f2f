/*
 * Turns command line arguments and stored settings into values the window can use directly. The
 * functions keep no state and replace unusable input with a default instead of raising; the check
 * for a bare name serves both the shared memory name and the output file name.
 */
#include "capstow/CapstowSettings.h"

#include "platform/vcl/SysUtils.h"

namespace {

bool StartsWith(const UnicodeString& text, const char16_t* prefix)
{
    // SubString counts from 1. The length test comes first, so a text shorter than the prefix
    // never matches.
    const UnicodeString p(prefix);
    return text.Length() >= p.Length() && text.SubString(1, p.Length()) == p;
}

} // namespace

CapstowOptions ParseCapstowCommandLine(const std::vector<UnicodeString>& arguments)
{
    CapstowOptions options;
    bool useDeinterlacing = false;
    bool doNotUseDeinterlacing = false;
    for (const UnicodeString& argument : arguments) {
        if (argument == u"-d" || argument == u"-log") {
            options.startLog = true;
        } else if (argument == u"-noactions") {
            options.noActions = true;
        } else if (StartsWith(argument, u"-buttonclose:")) {
            // The prefix has 13 characters, so the caption starts at 14: "-buttonclose:Back" has
            // 17 and yields the last 4, "Back".
            options.closeCaption = argument.SubString(14, argument.Length() - 13).Trim();
        } else if (argument == u"-donotmute") {
            options.doNotMute = true;
        } else if (argument == u"-donotautostartpreview") {
            options.autoStartPreview = false;
        } else if (argument == u"-usedeinterlacing") {
            useDeinterlacing = true;
        } else if (argument == u"-donotusedeinterlacing") {
            doNotUseDeinterlacing = true;
        } else if (argument == u"-donotsyncaudio") {
            options.doNotSyncAudio = true;
        } else if (argument == u"-resampleaudio") {
            options.resampleAudio = true;
        }
    }
    // Both switches are only noted in the loop, so their order does not matter; given together
    // they cancel out and the mode stays 0.
    if (useDeinterlacing != doNotUseDeinterlacing) {
        options.deinterlaceMode = useDeinterlacing ? 1 : 2;
    }
    return options;
}

int CapstowLanguageOf(int curLang, int count)
{
    // With 3 languages, 0 to 2 give 1 to 3, while 3 and -1 give 1. A count of 0 also gives 1.
    return curLang >= 0 && curLang < count ? curLang + 1 : 1;
}

bool IsBareFileName(const UnicodeString& name)
{
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (int i = 1; i <= name.Length(); ++i) {
        if (name[i] == u'/' || name[i] == u'\\') {
            return false;
        }
    }
    return true;
}

UnicodeString CapstowShareMemoryName(const std::vector<UnicodeString>& arguments)
{
    UnicodeString name;
    for (const UnicodeString& argument : arguments) {
        if (StartsWith(argument, u"-sharememory:")) {
            name = argument.SubString(14, argument.Length() - 13);
        }
    }
    // The check follows the loop, so an unusable last name gives an empty result even if an
    // earlier argument held a good one.
    return IsBareFileName(name) ? name : UnicodeString();
}

UnicodeString CapstowOutputPath(const UnicodeString& folder, const UnicodeString& fileName,
                                const std::vector<UnicodeString>& fallbackFolders,
                                const std::function<bool(const UnicodeString&)>& folderExists)
{
    UnicodeString chosenFolder = folder;
    UnicodeString chosenName = IsBareFileName(fileName) ? fileName : UnicodeString();
    if (!folderExists(chosenFolder)) {
        // The stored name belonged to the missing folder, so it is not carried into a fallback.
        chosenName = UnicodeString();
        chosenFolder = UnicodeString();
        for (const UnicodeString& fallback : fallbackFolders) {
            if (folderExists(fallback)) {
                chosenFolder = fallback;
                break;
            }
        }
    }
    // The name is appended directly and needs the delimiter before it. With the name dropped, the
    // result is the folder alone, ending in its delimiter.
    return IncludeTrailingPathDelimiter(chosenFolder) + chosenName;
}

#include "platterly/BurnArguments.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

std::vector<TBurnJob>* BurnJobs = nullptr;
bool BurnNoWait = false;
UnicodeString BurnPreselectedDrive;

namespace {

// The mask "*<delimiter><Name><delimiter>", compared without case: Path ends with the folder Name.
bool EndsWithFolder(const UnicodeString& Path, const UnicodeString& Name)
{
    const UnicodeString tail = PathDelim + Name + PathDelim;
    return Path.Length() >= tail.Length() &&
           SameText(Path.SubString(Path.Length() - tail.Length() + 1, tail.Length()), tail);
}

void AddJob(const UnicodeString& Path, int Kind)
{
    BurnJobs->push_back(TBurnJob{Path, Kind});
}

} // namespace

bool HasSubfolderNoCase(const UnicodeString& Folder, const UnicodeString& Name)
{
    if (DirectoryExists(Folder + Name)) {
        return true;
    }
    TSearchRec found;
    bool match = false;
    if (FindFirst(Folder + u"*", faDirectory, found) == 0) {
        do {
            match = (found.Attr & faDirectory) != 0 && SameText(found.Name, Name);
        } while (!match && FindNext(found) == 0);
        FindClose(found);
    }
    return match;
}

void ParseBurnArguments(const std::vector<UnicodeString>& Arguments, int First)
{
    int kind = BurnKindData;
    for (size_t i = First < 0 ? 0 : static_cast<size_t>(First); i < Arguments.size(); ++i) {
        UnicodeString s = Arguments[i];
        const UnicodeString low = LowerCase(s);
        if (low == u"vcd" || low == u"svcd") {
            kind = BurnKindData;
            continue;
        }
        if (low == u"dvd") {
            kind = BurnKindDVDVideo;
            continue;
        }
        if (low == u"bd") {
            kind = BurnKindBluRay;
            continue;
        }
        // Once set, "nowait" is no word any more and goes on as a path.
        if (!BurnNoWait) {
            if (low == u"nowait") {
                BurnNoWait = true;
                continue;
            }
            if (s.Length() >= 2 && s[2] == u':' && LowerCase(s.SubString(3, s.Length() - 2)) == u"nowait") {
                BurnNoWait = true;
                BurnPreselectedDrive = UpperCase(s.SubString(1, 1));
                continue;
            }
        }
        // An empty argument would otherwise become the root folder.
        if (s.IsEmpty()) {
            continue;
        }
        if (FileExists(s)) {
            AddJob(s, kind);
            continue;
        }
        s = IncludeTrailingPathDelimiter(s);
        if (!DirectoryExists(s)) {
            continue;
        }
        if (EndsWithFolder(s, u"VIDEO_TS") || EndsWithFolder(s, u"AUDIO_TS")) {
            // The parent folder, with its delimiter.
            s = s.SubString(1, s.Length() - 9);
        } else if (EndsWithFolder(s, u"BDMV")) {
            AddJob(s.SubString(1, s.Length() - 1), BurnKindBluRay);
            continue;
        }
        if (HasSubfolderNoCase(s, u"VIDEO_TS")) {
            AddJob(s, BurnKindDVDVideo);
        } else if (HasSubfolderNoCase(s, u"BDMV")) {
            AddJob(s, BurnKindBluRay);
        } else {
            AddJob(s, BurnKindData);
        }
    }
}

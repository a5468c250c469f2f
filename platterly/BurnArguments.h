#pragma once

// The burner's command line: the files and folders to burn, each as one argument, the kind words
// "vcd", "svcd", "dvd" and "bd" that set the kind of the files after them, and "nowait" (or a
// drive letter, a colon and "nowait") for a burn that starts by itself. The entry function turns
// the arguments into the process-wide job list that the burner window works through.

#include "platform/vcl/UnicodeString.h"

#include <vector>

// Job kinds, kept beside each job's path. The two further data kinds are loaded with a scratch
// folder for the writer; the command line does not produce them.
constexpr int BurnKindDVDVideo = 0;
constexpr int BurnKindData = 1;
constexpr int BurnKindDataScratch = 2;
constexpr int BurnKindDataScratchAlt = 3;
constexpr int BurnKindBluRay = 4;

struct TBurnJob
{
    // As it stood on the command line (relative paths stay relative); folders end with the path
    // delimiter, except a folder named "BDMV" itself.
    UnicodeString Path;
    int Kind = BurnKindData;
};

// The ordered jobs; created and freed by the entry function, read by the burner window.
extern std::vector<TBurnJob>* BurnJobs;
// The first job starts by itself and a disc that is not empty is erased without asking.
extern bool BurnNoWait;
// The drive chosen first: one upper-case letter, or empty.
extern UnicodeString BurnPreselectedDrive;

// Adds a job for each of Arguments[First] .. the last argument to BurnJobs (which must exist) and
// sets the no-wait flag and the preselected drive; arguments that are neither a word, an existing
// file nor an existing folder are dropped without a message.
void ParseBurnArguments(const std::vector<UnicodeString>& Arguments, int First);

// The folder Folder (ending with the path delimiter) holds a subfolder of that name, in any case of
// letters: a disc structure written in lower case ("bdmv", "video_ts") is found as well.
bool HasSubfolderNoCase(const UnicodeString& Folder, const UnicodeString& Name);

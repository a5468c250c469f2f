#pragma once

// The record a caller fills to have a timeline converted by the suite's conversion component
// (XMLBuilder::BuildConverterJobXML). The caller owns it and everything it points to; the
// format objects are counted references the caller holds.

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinTypes.h"

#include <string>

struct IQivMediaFormat;

namespace TimeLineEditing {

class ChapterList;
class TimeLine;

class ConverterJob
{
public:
    TimeLineEditing::TimeLine* TimeLine = nullptr;
    IQivMediaFormat* VideoFormat = nullptr;
    IQivMediaFormat* AudioFormat = nullptr;
    std::u16string Destination;
    int ThreadType = 0;
    int ThreadPriority = 0;
    // The component's output file type code.
    int FileType = 0;
    int TitlesetNumber = 0;
    // 0 or less: no limit.
    double MaxFileSize = 0.0;
    // XML text of further destination parameters; may be empty.
    std::u16string AdditionalParams;
    std::u16string TempFolder;
    BYTE SwfLoop = 0;
    BYTE LoopVideo = 0;
    ChapterList* Chapters = nullptr;
};

} // namespace TimeLineEditing

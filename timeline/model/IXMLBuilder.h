#pragma once

// Turns the model into the render-job XML that the suite's recut and conversion component
// takes. Every entry point writes the job text into a caller-owned BSTR (the old text is freed
// and replaced) and answers true when the text was produced; a null object or a null out gives
// false at once, and a build with a failed step gives false, both leaving out as it was, so a
// caller never gets a partial job. Builds never change the model.

#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

namespace TimeLineEditing {

class BaseLine;
class BaseSourceLineObject;
class ConverterJob;
class Recutter;
class TimeLine;

class IXMLBuilder
{
public:
    virtual ~IXMLBuilder() = default;
    // The job of one clip: its source element and the destination format.
    virtual bool BuildClipXML(BaseSourceLineObject* clip, BSTR* out) = 0;
    // The job of a main source line: its clips, gap fillers and transitions.
    virtual bool BuildLineXML(BaseLine* line, BSTR* out) = 0;
    // The job of the whole timeline, deleted stretches cut out.
    virtual bool BuildTimeLineXML(TimeLine* timeline, BSTR* out) = 0;
    // The conversion job, rooted "VideoConverter".
    virtual bool BuildConverterJobXML(ConverterJob* job, BSTR* out) = 0;
    // The recut job, rooted "Cutlane".
    virtual bool BuildRecutJobXML(Recutter* recutter, BSTR* out) = 0;
    // Writes the last job built to a file; the document wrapper's result.
    virtual bool Save(const WCHAR* path) = 0;
};

} // namespace TimeLineEditing

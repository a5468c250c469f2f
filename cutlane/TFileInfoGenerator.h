#pragma once

// What the editor tells the user about a video source: the two information lines of the file
// list (video, then audio), the name of an audio track as the import dialog lists it (language
// and codec), and the accessors of a source's formats and a clip's video source. Everything is
// read from the suite's components through the source's file in the global video files cache.

#include "platform/com/ComPtr.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/VideoSource.h"

#include <memory>

// One row of the file list: the source's file name and its lines (video first, then audio).
struct VideoFileInfo
{
    UnicodeString Name;
    std::unique_ptr<TStringList> Lines = std::make_unique<TStringList>();
};

class TFileInfoGenerator : public TDataModule
{
public:
    explicit TFileInfoGenerator(TComponent* AOwner);

    // A new record (the caller's): the file name and the video and audio lines; empty name and
    // lines without a source.
    VideoFileInfo* Generate(TimeLineEditing::VideoSource* source);
    // "<codec>, <W>x<H>[ <AX>:<AY>], <rate> fps"; empty without a video format. The ratio is shown
    // for the standard anamorphic sizes only.
    UnicodeString VideoLine(TimeLineEditing::VideoSource* source);
    // "<codec>, <rate> Hz, <n> channels"; empty without an audio format.
    UnicodeString AudioLine(TimeLineEditing::VideoSource* source);

    TsiLang* siLang1 = nullptr;
};

// The formats of the source's selected tracks; null without a source or format.
Com::ComPtr<IQivVideoFormat> GetVideoFormat(TimeLineEditing::Source* source);
Com::ComPtr<IQivAudioFormat> GetAudioFormat(TimeLineEditing::Source* source);
// The audio track's language (and " - ") and codec name, as the file's settings give them for
// the source's video track; empty without a source, settings or format.
UnicodeString GetAudioTrackName(TimeLineEditing::VideoSource* source, int track);
// The clip's source as a video source; null when the object is no clip or its source no video.
TimeLineEditing::VideoSource* GetVideoSource(TimeLineEditing::BaseLineObject* object);
// A frame rate to the nearest thousandth in its shortest form ("25", "29.97", "23.976").
UnicodeString FrameRateText(double rate);

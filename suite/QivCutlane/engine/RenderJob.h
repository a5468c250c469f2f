#pragma once

// What the renderer takes from a render-job document: the destination, the output formats,
// the main stream's sources in play order with the cross-fades between them, the mixed audio
// sources and the picture-in-picture overlays. Elements the renderer does not act on are not
// kept here; reading passes over them.

#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivCutlane/engine/SourceReader.h"

#include <string>
#include <string_view>
#include <vector>

namespace MsXml {
class MarkupTree;
} // namespace MsXml

namespace Qiv {

// One element of a stream's play list: a media file (video, audio or still picture) or a
// generated colour.
struct RenderSource
{
    enum class Kind
    {
        Media,
        Picture,
        Color
    };
    Kind kind = Kind::Color;
    std::u16string filePath;
    int videoTrack = 0; // -1: no picture taken from the file
    int audioTrack = 0; // -1: no sound taken from the file (also a muted clip)
    double startMs = 0; // media time of the first frame
    double endMs = 0;   // media time of the end; the play length is (end - start) / speed
    double speed = 1;
    unsigned color = 0;     // Color sources: 0x00BBGGRR
    double durationMs = 0;  // Picture and Color sources
    double crossFadeMs = 0; // overlap with the element before it (0: none)
    // How the picture is fitted into the frame ("ResizeType", "CropScale", "CorrectAspectX/Y",
    // a picture's "CropLeft/Top/Width/Height" and "BackColor", "Stabilize" with its
    // "StabilizeSettings"; the subpicture track "SPTrack" in its "SubPictureSetting").
    PicturePlacement placement;
    // The transition into this element (its "VideoCompose"): its id and attributes, which
    // RenderTransition draws.
    int transitionId = 0;
    EffectElement transition;
    // The element's own chains ("InitialVideoTransforms" then "VideoTransforms";
    // "AudioTransforms"), timed on its own axis from 0.
    std::vector<EffectElement> videoEffects;
    std::vector<EffectElement> audioEffects;

    double LengthMs() const;

    bool operator==(const RenderSource&) const = default;
};

struct RenderVideoFormat
{
    std::string formatClass; // "FormatClass": the profile's codec, as "CQivH264VideoFormat"
    int width = 0;
    int height = 0;
    double frameRate = 0;
    long long bitrate = 0;

    bool operator==(const RenderVideoFormat&) const = default;
};

struct RenderAudioFormat
{
    int sampleRate = 0;
    int channels = 0;
    long long bitrate = 0;

    bool operator==(const RenderAudioFormat&) const = default;
};

// A point of a volume envelope: time in ms from the start of its source, gain (1 = unchanged).
struct RenderGainPoint
{
    double timeMs = 0;
    double gain = 1;

    bool operator==(const RenderGainPoint&) const = default;
};

struct RenderAudioOverlay
{
    double startMs = 0; // output time where it begins
    double durationMs = 0;
    double gain = 1; // "Amplify" 0 mutes
    std::u16string filePath;
    int audioTrack = 0;
    double playOffsetMs = 0; // media time of its first sample
    double speed = 1;
    std::vector<RenderGainPoint> envelope; // empty: constant gain
    std::vector<EffectElement> effects;    // its own chain, timed from its start

    bool operator==(const RenderAudioOverlay&) const = default;
};

struct RenderVideoOverlay
{
    double startMs = 0;
    double endMs = 0;
    int opacity = 255; // 0..255
    int width = 0;     // overlay picture size in output pixels (0: a quarter of the output)
    int height = 0;
    bool hasCenter = false;
    int centerX = 0;
    int centerY = 0;
    double fadeInMs = 0;  // opacity rises from 0 over this long after the start
    double fadeOutMs = 0; // and falls to 0 over this long before the end
    // Motion, times in ms from the overlay's start: the centre follows a cubic Bezier path
    // (pathTimes.size() on-curve points with two control points between each pair, as x, y
    // pairs), the picture's size is scaled by the (time, factor) pairs of scale.
    std::vector<double> pathTimes;
    std::vector<double> pathPoints;
    std::vector<RenderGainPoint> scale;
    // Chroma key ("ChromokeySetting"): pixels near the colour (0x00BBGGRR) within the threshold
    // (0..255) are left out, with a soft edge over edgesSmooth more.
    bool chromaKey = false;
    unsigned keyColor = 0;
    int keyThreshold = 0;
    int keyEdges = 0;
    std::vector<RenderSource> sources;

    bool operator==(const RenderVideoOverlay&) const = default;
};

struct RenderJob
{
    std::u16string destination;
    int fileType = 0;
    bool suppressReencoding = false; // "SuppressReencoding": copy the source's packets where it can
    RenderVideoFormat video;
    RenderAudioFormat audio;
    bool audioOnly = false;
    std::vector<RenderSource> mainSources;
    double mainGain = 1; // "AudioTransform-Amplify" of the main stream
    std::vector<RenderAudioOverlay> audioOverlays;
    double audioOverlaysGain = 1;
    std::vector<RenderVideoOverlay> videoOverlays;
    // Chains on the output time axis: the main stream's picture ("SingleSource"'s
    // "VideoTransforms") and sound ("AudioTransforms"), the composed picture after the overlays
    // ("MultiSource"'s "VideoTransforms") and the mixed sound ("AudioOverlays"'s).
    std::vector<EffectElement> mainVideoEffects;
    std::vector<EffectElement> mainAudioEffects;
    std::vector<EffectElement> composedVideoEffects;
    std::vector<EffectElement> mixAudioEffects;
    // The DVD title's chapter starts ("DVDParam"'s "Chapters", "TimeStamp"), in ms of output
    // time, in the document's order.
    std::vector<double> dvdChaptersMs;

    // Total output length: the main stream's, or the end of the last mixed sound when longer.
    double DurationMs() const;

    bool operator==(const RenderJob&) const = default;
};

// Reads a job document rooted "Cutlane" or "VideoConverter" (or a bare "MultiSource" /
// "AudioOverlays" description, which then has no destination). On failure answers false with
// a readable reason in error.
bool ReadRenderJob(const std::u16string& xml, RenderJob& job, std::u16string& error);
// The same from the tree the document's text xml was written from, without parsing the text: the
// same job and answer as reading xml. A tree holding copied markup, or a text naming characters
// that no XML document holds, is read through its text.
bool ReadRenderJob(const MsXml::MarkupTree& tree, std::u16string_view xml, RenderJob& job,
                   std::u16string& error);

} // namespace Qiv

#pragma once

// The rendering core of the effect elements a transform chain holds ("VideoTransforms",
// "InitialVideoTransforms", "AudioTransforms", a "transforms" command list): each picture effect
// ("ImageTransform-*", the drawn ones of "ImagePaint-*") and each sound effect
// ("AudioTransform-*") with the attributes its element carries, run on FFmpeg's filters where one
// does the job and on our own per-pixel code for the rest. The recut, the XML video source, the
// transition previews and the image-processing object all render through it, so a preview shows
// what the file will hold.
//
// Timing: an element's "timeline" child (begin, end, fadein, fadeout in ms on the chain's own time
// axis) limits it to [begin, end); over the fade-in and fade-out the effect's result is mixed with
// the picture before it (sound: the gain of the effect's part). Without a "timeline" an effect is
// always on at full strength.
//
// Masks: an "ImageCopy" from 0 to 10 opens a group, an "ImageCopy" from 10 to 0 closes it with its
// shape ("mask-type" 2..7, "metric", "mask-points"): the effects between them show inside the shape
// (types 3, 5, 7) or outside it (2, 4, 6), the picture before them elsewhere. An "ImageClear" of 10
// ends the group.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace Qiv {

struct EffectTiming
{
    bool timed = false;
    double beginMs = 0;
    double endMs = 0;
    double fadeInMs = 0;
    double fadeOutMs = 0;

    // 0 (off) to 1 (full) at t.
    double StrengthAt(double t) const;

    bool operator==(const EffectTiming&) const = default;
};

// One element of a chain as the document holds it.
struct EffectElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
    EffectTiming timing;

    // The attribute as a number; fallback when absent or not a number.
    double Number(const char* key, double fallback) const;
    std::string Text(const char* key, const std::string& fallback = {}) const;

    bool operator==(const EffectElement&) const = default;
};

// The pictures the process keeps under text keys (the image-processing component's memory
// storage), which "ImagePaint-DrawImageFromStorage" draws: the lookup fills in a BGRA picture
// (4 bytes a pixel, rows of width * 4) for a key, or answers false. Set by whoever keeps them;
// none at first.
using StoredPictures =
    std::function<bool(const std::string& key, int& width, int& height, std::vector<uint8_t>& bgra)>;
void SetStoredPictures(StoredPictures lookup);

// Where each character of a text laid along an ellipse goes: the ellipse of centre (cx, cy) and
// radii rx, ry, starting at startDegrees (clockwise from the x axis, y growing downwards), each
// character's base line origin at its point of the ellipse, turned by degrees (clockwise) so the
// letters stand outside the curve, the next one an advance further along it. The menus' drawings
// and the effect chains lay round texts out with it.
struct GlyphPlace
{
    double x = 0, y = 0, degrees = 0;
};
std::vector<GlyphPlace> PlaceOnEllipse(double cx, double cy, double rx, double ry, double startDegrees,
                                       const std::vector<double>& advances);

// Whether the name is one the core renders (picture or sound).
bool IsVideoEffect(const std::string& name);
bool IsAudioEffect(const std::string& name);

// A chain of picture effects, kept between frames (filter graphs are made once and reused while
// an effect's settings stay the same).
class VideoEffectChain
{
public:
    explicit VideoEffectChain(std::vector<EffectElement> elements);
    ~VideoEffectChain();
    VideoEffectChain(const VideoEffectChain&) = delete;
    VideoEffectChain& operator=(const VideoEffectChain&) = delete;

    // True when no element of the chain is rendered (unknown ones are passed over).
    bool Empty() const;

    // Renders the chain at t (ms on the chain's axis) on frame, a YUV 4:2:0 or BGRA picture.
    // frame is replaced by the result (a new reference; the picture handed in is not written),
    // of the same size and format. False with a reason when a step fails; frame is then the
    // picture before that step.
    bool Apply(AVFrame*& frame, double t, std::u16string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The transition into the next element (its "VideoCompose" element: "effectid" and the rest) at
// progress 0..1, drawn over canvas, which holds the picture it leaves; next is the picture it
// comes to, of canvas's size and format. The "effectid" names the movement (Transitions.h) and
// "randomnumber" seeds its random orders; an id the library does not know is drawn as the cross-fade.
void RenderTransition(const EffectElement& transition, const AVFrame* next, AVFrame* canvas, double progress);

// A chain of sound effects over a stream of interleaved float samples, run block by block; its
// filters keep their state from block to block, so blocks must come in order.
class AudioEffectChain
{
public:
    AudioEffectChain(std::vector<EffectElement> elements, int sampleRate, int channels);
    ~AudioEffectChain();
    AudioEffectChain(const AudioEffectChain&) = delete;
    AudioEffectChain& operator=(const AudioEffectChain&) = delete;

    bool Empty() const;

    // Renders samples (interleaved, channels of the chain) that begin at t ms, in place: the
    // block keeps its length, unless the chain holds a time stretch ("AudioTransform-TimeStretch",
    // which plays the whole stream at its tempo with the pitch kept) and InputFrames was asked
    // for this block: then the block becomes the length asked for (without that question the
    // stretch leaves the sound as it is). A filter that holds sound back (a look-ahead) gives
    // silence for the part it has not yet handed out.
    bool Apply(std::vector<float>& samples, double t, std::u16string& error);

    // How fast the chain plays its sound (1 without a time stretch).
    double Tempo() const;
    // The frames of input the next Apply needs to hand out outFrames frames (outFrames without a
    // time stretch); the rounding of each block is made good in the next.
    int InputFrames(int outFrames);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Qiv

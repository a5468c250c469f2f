#pragma once

// Decodes one media file from a given media time on, handing out pictures already scaled to
// the output size (YUV 4:2:0) and sound already resampled to the output rate and channel count
// (interleaved float), both on the output's time axis (speed applied). Reads forward only, from
// the start time or from a later time given when it is opened.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;
struct SwrContext;

namespace Qiv {

class PictureSubtitles;
struct SubtitlePlace;

// How a source's picture is fitted into the output frame.
struct PicturePlacement
{
    // 1: stretched over the whole frame; 2: as large as it fits with its shape kept, cropScale
    // (0..100) going from the whole picture with borders (0) to a frame filled without borders
    // (100); 0: at its own size, centred. A picture larger than the frame is cut at its edges.
    int resizeType = 1;
    int cropScale = 0;
    // The picture's shape on screen, aspectX:aspectY, when both are above 0; otherwise its
    // pixels' own.
    int aspectX = 0;
    int aspectY = 0;
    // A part of the decoded picture, in its pixels, taken before fitting (when both sizes are
    // above 0).
    int cropLeft = 0;
    int cropTop = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    unsigned background = 0; // 0x00BBGGRR: the frame around a picture that does not fill it
    // Stabilization of shaking pictures ("vidstab" in two passes where FFmpeg has it, else
    // "deshake"): zoom > 1 hides the moving borders, level 0..1 how much motion is smoothed.
    bool stabilize = false;
    double stabilizeZoom = 1.05;
    double stabilizeLevel = 0.5;

    // The file's subpicture track drawn over the picture (its subpictureTrack-th subtitle
    // stream; -1: none), text tracks in this style: font, size in output pixels (0: a twentieth
    // of the frame's height), colours 0xAARRGGBB with alpha 0..255 over them, contour width.
    int subpictureTrack = -1;
    std::string fontName = "Arial";
    int fontSize = 0;
    unsigned fontColor = 0xFFFFFFFF;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool top = false;
    int alpha = 255;
    bool contour = true;
    int contourWidth = 1;
    unsigned contourColor = 0xFF000000;

    bool operator==(const PicturePlacement&) const = default;
};

class SourceReader
{
public:
    struct Settings
    {
        std::u16string filePath;
        int videoTrack = 0; // -1: no picture
        int audioTrack = 0; // -1: no sound
        // The file's stream numbers of the tracks, where whoever opened the file knows them;
        // -1: the track is the videoTrack-th (audioTrack-th) stream of its kind.
        int videoStream = -1;
        int audioStream = -1;
        double startMs = 0;
        double speed = 1;
        double endMs = -1; // media time of the end of what is played (-1: the file's end)
        // Where reading begins, in output ms after startMs: the file is sought to the key frame
        // before it and the pictures before it are decoded and passed over, so that PictureAt
        // gives what reading from startMs would. The sound is read from a little earlier.
        double fromMs = 0;
        // Samples per channel at the start of the sound (from startMs) that are passed over: the
        // first handed out is the one reading from startMs would hand out after them.
        long long skipSamples = 0;
        int width = 0; // 0: no picture wanted
        int height = 0;
        PicturePlacement placement;
        int sampleRate = 0; // 0: no sound wanted
        int channels = 0;
        // A file without the wanted tracks opens (and gives no picture and silence) rather
        // than failing.
        bool allowMissingTracks = false;
    };

    SourceReader();
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // False with a reason unless the path names a regular file: opening a pipe or a device
    // could block where no stop reaches it.
    static bool IsReadableFile(const std::u16string& path, std::u16string& error);

    // Opens the file through the file protocol only; reading gives up when *abort turns true.
    // False with a reason when the file cannot be read or has none of the wanted tracks.
    bool Open(const Settings& settings, const std::atomic<bool>* abort, std::u16string& error);

    // The picture shown at localMs after the start: the last decoded frame not later than it;
    // null while the file has no picture (or none yet). Decoding errors end the stream.
    const AVFrame* PictureAt(double localMs);

    // Appends the next count samples per channel; silence where the file has no more sound.
    void ReadSound(int count, std::vector<float>& out);

    bool HasPicture() const { return video_ != nullptr; }

private:
    bool ReadMore();
    double SoundAhead() const; // ms of sound decoded and not yet handed out
    void TakeVideoFrames();
    // The subpicture track drawn over a fitted picture (of the decoded one's time stamp), where
    // place says the decoded picture lies.
    AVFrame* WithSubtitles(AVFrame* picture, int64_t pts, const SubtitlePlace& place);
    // Stabilizes (when asked), fits and keeps one decoded picture; nullptr flushes the
    // stabilizer at the end.
    void TakePicture(AVFrame* decoded);
    void Place(AVFrame* decoded);
    // The first pass of a two-pass stabilization: the motion of the pictures from the reading
    // start to the source's end, into motionFile_. False when it cannot be found.
    bool DetectMotion(double seekMs);
    void TakeAudioFrames();
    void AddSound(const AVFrame* decoded);

    Settings settings_;
    const std::atomic<bool>* abort_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    double originMs_ = 0; // the file's start time, subtracted from every time stamp
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    struct Graph;
    std::unique_ptr<Graph> stabilizer_;
    std::string stabilizeFilters_;     // the stabilizer's filters, made on the first picture
    std::string motionFile_;           // the motion found by DetectMotion; removed with the reader
    std::unique_ptr<Graph> subtitles_; // draws the subpicture track over the fitted pictures
    std::unique_ptr<PictureSubtitles> pictureSubtitles_; // or, for a track of pictures, this
    bool subtitlesTried_ = false;
    AVFrame* decoded_ = nullptr;
    struct Picture
    {
        double localMs;
        AVFrame* frame;
    };
    std::deque<Picture> pictures_;
    AVFrame* current_ = nullptr;
    std::vector<float> sound_; // interleaved, not yet handed out
    size_t soundRead_ = 0;
    bool soundStarted_ = false;
    bool eof_ = false;
};

// Colour value 0x00BBGGRR as Y, Cb, Cr (studio range).
void ColorYuv(unsigned color, uint8_t& y, uint8_t& u, uint8_t& v);
// Fills a YUV 4:2:0 picture with a colour value 0x00BBGGRR.
void FillPicture(AVFrame* frame, unsigned color);

// Called before a media file is opened: may fill in the stream numbers from the track numbers,
// or refuse the file with a reason.
using SourceResolver = std::function<bool(SourceReader::Settings& source, std::u16string& error)>;

} // namespace Qiv

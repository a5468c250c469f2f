#pragma once

// Decodes one media file from a given media time on, handing out pictures already scaled to
// the output size (YUV 4:2:0) and sound already resampled to the output rate and channel count
// (interleaved float), both on the output's time axis (speed applied). Reads forward only, from
// the start time or from a later time given when it is opened.

#include <atomic>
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
        // Where reading begins, in output ms after startMs: the file is sought to the key frame
        // before it and the pictures before it are decoded and passed over, so that PictureAt
        // gives what reading from startMs would. The sound is read from a little earlier.
        double fromMs = 0;
        // Samples per channel at the start of the sound (from startMs) that are passed over: the
        // first handed out is the one reading from startMs would hand out after them.
        long long skipSamples = 0;
        int width = 0; // 0: no picture wanted
        int height = 0;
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

// Called before a media file is opened: may fill in the stream numbers from the track numbers,
// or refuse the file with a reason.
using SourceResolver = std::function<bool(SourceReader::Settings& source, std::u16string& error)>;

} // namespace Qiv

#pragma once

// A picture subtitle track of a media file (the bitmap subtitles of DVDs, "dvd_subtitle", and of
// Blu-ray discs, "hdmv_pgs_subtitle", or any other FFmpeg decodes to pictures), read beside the
// reader of the file's picture and sound and drawn over its pictures: each subtitle's rectangles
// in their palette's colours, from its start to its end (or to the next subtitle, for those that
// give no end, as a Blu-ray track clears its pictures with an empty one).

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Qiv {

// Where the file's whole picture (videoW x videoH) lies in the picture drawn on: its part
// srcX, srcY, srcW, srcH shown in the rectangle x, y, w, h.
struct SubtitlePlace
{
    int videoW = 0, videoH = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

class PictureSubtitles
{
public:
    PictureSubtitles();
    ~PictureSubtitles();
    PictureSubtitles(const PictureSubtitles&) = delete;
    PictureSubtitles& operator=(const PictureSubtitles&) = delete;

    // Whether the track-th subtitle stream of the open file is one of pictures.
    static bool IsPictureTrack(AVFormatContext* format, int track);

    // Opens the track-th subtitle stream of the file (through the file protocol only), read from
    // a little before fromMs (media time, of the file's own start originMs). False when it
    // cannot be read or decoded.
    bool Open(const std::string& path, int track, double originMs, double fromMs,
              const std::atomic<bool>* abort);

    // Draws the subtitle shown at mediaMs over a YUV 4:2:0 picture (made writable first), with
    // opacity alpha 0..255.
    void Draw(AVFrame* picture, double mediaMs, const SubtitlePlace& place, int alpha);

private:
    struct Shown;
    bool ReadUntil(double mediaMs);
    void Decode(AVPacket* packet);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
    double originMs_ = 0;
    bool eof_ = false;
    std::deque<std::unique_ptr<Shown>> shown_;
};

} // namespace Qiv

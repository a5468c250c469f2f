#pragma once

// Decodes the first video stream of a file into 32-bit BGRA pictures, top row first, one frame
// after the other, with seeking to a time; keeps the file's chapters as libavformat reads them.
// One caller at a time.

#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class FrameFileReader
{
public:
    // A chapter of the opened file: its start and length in milliseconds (0 for one that ends
    // before it starts) and its "title" tag.
    struct Chapter
    {
        double startMs = 0;
        double durationMs = 0;
        std::u16string title;
    };

    FrameFileReader() = default;
    ~FrameFileReader();
    FrameFileReader(const FrameFileReader&) = delete;
    FrameFileReader& operator=(const FrameFileReader&) = delete;

    // False with a reason when the path names no regular file or has no decodable video.
    bool Open(const std::u16string& path, std::u16string& error);
    void Close();
    bool IsOpen() const { return format_ != nullptr; }

    // The next picture into pixels (width x height x 4 bytes); false at the end or on an error.
    bool Next(std::vector<unsigned char>& pixels, double& timeMs, double& durationMs);
    bool Seek(double timeMs);

    int Width() const { return width_; }
    int Height() const { return height_; }
    double DurationMs() const { return durationMs_; }
    double CurrentMs() const { return currentMs_; }
    // In the container's order; empty without an opened file. Chapters with a time base that is
    // no positive fraction, or that start before the file, are left out.
    const std::vector<Chapter>& Chapters() const { return chapters_; }

private:
    bool Decode();
    void ReadChapters();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int stream_ = -1;
    int width_ = 0;
    int height_ = 0;
    double timeBase_ = 0;
    double frameMs_ = 40;
    double durationMs_ = 0;
    double currentMs_ = 0;
    double skipBeforeMs_ = -1;
    bool drained_ = false;
    std::vector<Chapter> chapters_;
};

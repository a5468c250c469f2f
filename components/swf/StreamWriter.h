#pragma once

// Writes pushed video frames and sound into an uncompressed SWF movie while they arrive: one
// H.263 video stream, optionally one MP3 streaming sound, one movie frame per video frame.
// Single-threaded: the owner calls it from one thread. No exception leaves it; a writing error
// closes the file and is kept as LastError().

#include "components/swf/FSMovie2.h"
#include "components/swf/StreamAudioEncoder.h"
#include "components/swf/StreamVideoEncoder.h"

#include <memory>
#include <string>
#include <vector>

namespace Core::Reelmint {

class StreamWriter
{
public:
    // Coded frames held in memory before a flush writes them.
    static constexpr size_t kFlushFrames = 5000;

    StreamWriter() = default;
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void SetVideoFormat(int width, int height, int bitrate, double frameRate);
    void SetAudioFormat(int bitrate, int sampleRate, int channels);
    void SetStopAtBegin(bool value) { stopAtBegin_ = value; }
    void SetStopAtEnd(bool value) { stopAtEnd_ = value; }

    // Closes an open file, then creates `fileName`; false when the writer is not open afterwards.
    bool CreateVideoFile(const std::u16string& fileName);
    // Finishes an open file; false when a writing error of this file was recorded (the file
    // is then left out and an existing one of that name is kept).
    bool CloseFile();
    void WriteVideo(IUnknown* video);
    void WriteAudio(IUnknown* audio);

    bool IsOpen() const { return open_; }
    // The text of the last writing error of this writer; empty when there was none.
    const std::string& LastError() const { return lastError_; }

private:
    void QueueCoded(IUnknown* coded);
    void Flush(bool final, bool end);
    void AddDefinitions(int frames);
    void AddButton();
    void AddStopAction();
    void AddLoopAction();
    // Runs a step that writes; a writing error closes the file and is recorded.
    template <class F> void Guarded(F step);

    bool open_ = false;
    bool stopAtBegin_ = false;
    bool stopAtEnd_ = false;
    std::u16string fileName_;
    std::unique_ptr<FSMovie2> movie_;
    int videoId_ = 0;
    int width_ = 0;
    int height_ = 0;
    int videoBitrate_ = 0;
    double frameRate_ = 0.0;
    // The picture size and rate of the open file, so the header written again at the close has
    // the length of the first one whatever the caller sets meanwhile.
    int fileWidth_ = 0;
    int fileHeight_ = 0;
    double fileFrameRate_ = 0.0;
    StreamVideoEncoder videoEncoder_;
    int audioBitrate_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    StreamAudioEncoder audioEncoder_;
    int nextVideoFrameNumber_ = 0;
    std::vector<std::unique_ptr<transform::FSVideoFrame>> pendingFrames_;
    bool firstFrameWritten_ = false;
    int frameCounter_ = 0;
    std::string lastError_;
};

} // namespace Core::Reelmint

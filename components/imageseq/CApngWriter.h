#pragma once

// Writes pushed frames as an animated PNG. One frame is kept pending, because the dispose
// operation written for a frame depends on the frame that follows it. Each frame is reduced to
// the rectangle that changed (unchanged pixels made transparent where that is cheaper), and its
// rows are compressed twice (unfiltered with the default strategy, adaptively filtered with the
// filtered strategy); the smaller result is written.
//
// A frame's compressed data depends only on its prepared region, so the compression of several
// frames runs on a small pool of worker threads while this thread chooses the regions; the
// chunks are written strictly in frame order, so the file's bytes do not depend on the number of
// workers. At most a few frames are in flight.
//
// Errors of the file writer propagate as the integer 1 out of AddFrame and Finish (out of the
// call that writes the frame, which may be a later AddFrame than the one that followed it).

#include "components/imageseq/CBufferedFileWriter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CApngWriter
{
public:
    // workers: the threads that compress frames; 0 compresses on the calling thread, a negative
    // count takes min(4, cores - 1), fewer for frames so large that their buffers would weigh.
    explicit CApngWriter(int workers = -1);
    ~CApngWriter();
    CApngWriter(const CApngWriter&) = delete;
    CApngWriter& operator=(const CApngWriter&) = delete;

    // False when the file cannot be created; the previous file is released first.
    bool Create(int width, int height, int loopCount, bool alpha, bool grayscale,
                const std::u16string& fileName);
    // buffer: height rows of width x 4 bytes (blue, green, red, alpha), top row first; converted
    // in place. A buffer smaller than that throws 1.
    void AddFrame(uint8_t* buffer, int64_t size, uint32_t delayNumerator, uint32_t delayDenominator);
    // Writes the last frame, the trailer chunks and the frame count, and puts the file in the
    // place of its name, which until then (and when the writer is released without Finish)
    // keeps the file it had.
    void Finish();
    bool IsOpen() const { return file_ != nullptr; }

private:
    struct Choice
    {
        int x = 0, y = 0, width = 1, height = 1;
        uint64_t cost = 1;
        uint8_t blend = 0;
    };
    enum Reference
    {
        ReferencePending,
        ReferenceCanvas,
        ReferencePendingCleared,
    };

    void Release();
    void WriteChunk(const char* type, const uint8_t* data, uint32_t length, bool sequenced);
    void ConvertRows(uint8_t* buffer) const;
    Choice Evaluate(const uint8_t* frame, Reference reference) const;
    void WritePending(uint8_t dispose);
    void PrepareRegion(uint8_t dispose);
    size_t RowStride() const { return size_t(width_) * 4; }

    // One frame handed to the compression: its region rows packed, its frame control fields,
    // and once done, the chosen compressed stream with its zlib header already shrunk.
    struct Job;
    // A compressing thread's streams and row buffers.
    struct Encoder;
    void Encode(Encoder& encoder, Job& job) const;
    void WriteJob(Job& job);
    // Writes the finished frames at the front of the queue; with `keep`, waits until at most
    // that many remain in flight.
    void WriteDone(size_t keep);
    void WorkerLoop(std::unique_ptr<Encoder> encoder);
    void StopWorkers();

    std::unique_ptr<NFileWriter::CBufferedFileWriter> file_;
    int width_ = 0;
    int height_ = 0;
    int loopCount_ = 0;
    uint8_t colorType_ = 2;
    int samples_ = 3;

    struct Deflater;
    // Chooses each row's filter and compresses the filtered rows into the stream.
    void FilterRegion(Encoder& encoder, const Job& job, Deflater& filtered) const;
    uint64_t outputBound_ = 0;
    std::unique_ptr<Encoder> inlineEncoder_;

    int requestedWorkers_ = -1;
    size_t maxInFlight_ = 0;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable jobDone_;
    bool stopping_ = false;
    std::deque<std::shared_ptr<Job>> queued_;
    std::deque<std::shared_ptr<Job>> inFlight_;

    std::vector<uint8_t> pending_;
    std::vector<uint8_t> canvas_;
    int pendingX_ = 0, pendingY_ = 0, pendingWidth_ = 0, pendingHeight_ = 0;
    uint8_t pendingBlend_ = 0;
    uint32_t pendingNum_ = 0, pendingDen_ = 0;

    int framesCounted_ = 0;
    int dataFramesWritten_ = 0;
    uint32_t sequence_ = 0;
};

#pragma once

// One opened capture device and what flows from it: the device's streams read through
// libavdevice on a reader thread (its sound from the same input, or from the sound back end),
// the latest picture decoded for the preview, and, while a file is written, every packet
// queued through the asynchronous buffer to a writer thread that muxes it as delivered.
//
// The file ends exactly where StopFile is called: the reader writes the packets whose time lies
// before that moment and no further, so a file is as long as the capture ran, to within one
// frame. When the device fails or goes away the file is finished with what was captured and
// `failed` runs once (on the reader thread).

#include "suite/QivDxGrab4/CaptureDeviceTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DxCapture {

struct GraphSettings
{
    CaptureDeviceInfo device;
    int output = 0;
    int input = 0;
    int standard = -1;
    int sampleRate = 44100;
    int channels = 2;
    std::string soundDevice; // the sound back end's capture device (empty: its default)
};

struct PreviewPicture
{
    std::vector<uint8_t> bgra; // top-down rows of width * 4 bytes
    int width = 0;
    int height = 0;
    uint64_t serial = 0; // counts decoded pictures
};

struct GraphEvents
{
    std::function<void()> picture;                  // a new preview picture is there
    std::function<void(const std::string&)> failed; // the device failed or went away
    std::function<bool()> present;                  // false once the device was removed
};

class CaptureGraph
{
public:
    explicit CaptureGraph(GraphEvents events);
    ~CaptureGraph();
    CaptureGraph(const CaptureGraph&) = delete;
    CaptureGraph& operator=(const CaptureGraph&) = delete;

    // Opens the device and starts reading; false with a reason.
    bool Open(const GraphSettings& settings, std::string& error);
    // Finishes a file being written and closes the device.
    void Close();
    bool IsOpen() const;

    void SetPreview(bool on);
    // Starts writing `path` (UTF-8; a name of no known file type is an AVI file); native: the
    // packets as the device delivers them, else decoded and handed to the video-file component to encode. The
    // buffer (an IQivDeferredBuffer, may be null: packets are then written by the reader) is
    // the queue between reader and writer.
    // deinterlace: encoded pictures are deinterlaced first.
    // videoFile: the video-file component's IVideoFile3Writer, which encodes and writes the file
    // when it is not native (its settings set beforehand).
    bool StartFile(const std::string& path, bool native, bool deinterlace, void* deferredBuffer,
                   void* videoFile, std::string& error);
    // Cuts the file at this moment and finishes it; false with a reason when the file could not
    // be finished properly.
    bool StopFile(std::string& error);
    bool Writing() const;

    bool LatestPicture(PreviewPicture& picture) const;
    // What the open device delivers: picture size, rate and FFmpeg's codec name.
    bool DeliveredFormat(int& width, int& height, double& frameRate, std::string& codec) const;
    int64_t FileSize() const;
    int64_t WrittenFrames() const;
    int64_t DroppedFrames() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace DxCapture

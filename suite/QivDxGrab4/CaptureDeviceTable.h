#pragma once

// The capture devices the control lists: what each one offers (outputs, video inputs, analog
// standards, sound) and how libavdevice opens it. They come from three places:
//
//   - V4L2 nodes (/dev/video*) that capture video, asked through their ioctls (V4L2Device.h);
//     a node with analog standards on an input is an AV input, any other a web camera;
//   - DV camcorders on IEEE 1394 (/dev/fw1 and up: node 0 is the machine's own controller),
//     opened through FFmpeg's iec61883 input;
//   - the virtual device, FFmpeg's lavfi test picture and tone, for tests and users without a
//     camera, captured through the same path as a real device.
//
// The scripted table (ORBELLE_CAPTURE_DEVICES) replaces all three for tests. Its lines, "#" for
// comments, each device starting with "device <name>" and followed by its own lines:
//
//   type 1|2|4                the device type (default 2)
//   output <fourcc> <w>x<h> <fps>   one output; fourcc YUY2, I420, RGB3 (uncompressed) or a
//                             compressed code (MJPG, MPG2, dvsd ...); the first is selected
//   input <name>              a video input (default: one named "Camera")
//   standard <name>           an analog standard; "current-standard <index>" the one in use
//   audio tone|none|sound     the test tone in the device (default), no sound, or the sound
//                             back end's default capture device
//   busy                      starting it fails: the device is in use
//   error <code> <text>       queued for GetLastError when it starts (several lines: in order)
//   cassette                  (DV) a tape is in; the transport answers as a tape deck
//   operation <reads>         a slow device: after each start, stop, mode change or settings
//                             change, `operation` (80) reads 1 for the next <reads> reads
//
// Scripted devices deliver the lavfi test picture in the chosen output's size and rate.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DxCapture {

struct OutputFormat
{
    std::string name;       // as listed: "YUYV 4:2:2 640x480 30 fps"
    uint32_t fourcc = 0;    // the format's FourCC; 0 for uncompressed pictures
    uint32_t pixelCode = 0; // the device's own code (V4L2 pixel format, or the table's FourCC)
    LONG colorSpace = 0;    // the frame component's colour-space code of uncompressed pictures
    std::string codecName;  // "Uncompressed", "Motion JPEG" ...
    int width = 0;
    int height = 0;
    double frameRate = 0;
    LONG bitrate = 0; // bits per second as delivered
    // How libavdevice asks for it: the v4l2 "input_format" (rawvideo pixel format name or codec
    // name); the lavfi pixel format for scripted devices.
    std::string avFormatName;
};

enum class SoundSource
{
    None,
    Tone,   // the lavfi tone, in the device's own stream
    Backend // a capture device of the sound back end
};

struct CaptureDeviceInfo
{
    std::string key; // unique while the device is there: its node path or table name
    std::string name;
    LONG type = 2;
    std::string avFormat; // "v4l2", "iec61883", "lavfi"
    std::string avUrl;
    std::vector<OutputFormat> outputs;
    std::vector<std::string> inputs;
    int currentInput = 0;
    std::vector<std::string> standards;
    int currentStandard = -1;
    SoundSource sound = SoundSource::Tone;
    bool busy = false;
    std::vector<std::pair<LONG, std::string>> errors;
    bool cassette = false;
    LONG operationReads = 0; // scripted: reads of `operation` that stay busy after each call
    bool scripted = false;
};

// The devices of the given type bits. The scripted table when ORBELLE_CAPTURE_DEVICES is set
// (a table that cannot be read gives no devices and the reason in `note`); otherwise V4L2, DV
// and the virtual device. Nodes that cannot be asked are left out, their reasons in `note`.
std::vector<CaptureDeviceInfo> DetectCaptureDevices(LONG types, std::string& note);

// Reads a scripted table; false with a reason (naming the line) when it cannot be read.
bool ReadDeviceTable(const std::string& path, std::vector<CaptureDeviceInfo>& devices, std::string& error);

// The file of the scripted table, or empty.
std::string DeviceTablePath();

CaptureDeviceInfo VirtualDevice();

// The lavfi graph that stands in for a scripted or virtual device's output.
std::string TestSourceGraph(const OutputFormat& output, SoundSource sound, int sampleRate, int channels);

} // namespace DxCapture

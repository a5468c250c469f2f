#pragma once

// Helpers of the component's tests: outside tools started from an argument vector, a scratch
// folder, pictures made as media frame objects, and the component's object driven as a caller
// drives it.

#include "components/imageseq/Stillreel3.h"

#include "platform/com/Com.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TestMedia {

// Runs a program (searched in PATH) with its arguments; returns its exit code and its standard
// output (standard error is dropped).
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

// A fresh folder under TMPDIR, removed when the process ends.
std::string ScratchFolder();

std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);

std::u16string U16(const std::string& text);

// Decodes every frame of a file with the ffmpeg command into 32-bit BGRA frames (no frame
// rate conversion).
std::vector<std::vector<uint8_t>> DecodeWithFfmpeg(const std::string& path, int width, int height);

using PixelFunction = std::function<uint32_t(int x, int y)>; // 0xAARRGGBB
std::vector<uint8_t> MakePixels(int width, int height, const PixelFunction& pixel);

Com::ComPtr<IQivUncompressedVideoFrame> MakeFrame(int width, int height, const std::vector<uint8_t>& bgra,
                                                  double duration);

Com::ComPtr<IImageVideoFile4> CreateObject();

// Writes frames through the object: fileType 1 GIF, 2 animated PNG. colorSpace 64 keeps alpha.
HRESULT WriteVideo(const std::string& path, int fileType, int width, int height,
                   const std::vector<std::vector<uint8_t>>& frames, const std::vector<double>& durations,
                   int loopCount = 0, bool grayscale = false, LONG colorSpace = 0);

struct ReadFrame
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    double timeStamp = 0;
    double duration = 0;
};
// Opens the file through the object and reads every frame; the open result in *openResult.
std::vector<ReadFrame> ReadVideo(const std::string& path, HRESULT* openResult = nullptr,
                                 int maxFrames = 100000);
ReadFrame ToReadFrame(IUnknown* frame);

// The description of the thread's error object (cleared).
std::u16string LastErrorDescription();

} // namespace TestMedia

#pragma once

// What the recording tests need around a take: a window that changes colour with every frame to
// record, and the checks of the saved file read back with ffprobe and ffmpeg (its video stream,
// its sound as mono samples with their tone, one decoded frame against the window's colours).

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ScreenRecTests {

// A borderless window whose colour changes fifteen times a second, as a 15-frame take's frames do.
class TColourWindow : public TForm
{
public:
    static constexpr TColor Colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00};
    TColourWindow(int left, int top, int width, int height) : TForm(nullptr), timer_(nullptr)
    {
        SetBorderStyle(bsNone);
        SetBounds(left, top, width, height);
        SetColor(Colours[0]);
        timer_.SetInterval(1000 / 15);
        timer_.SetOnTimer([this](TObject*) {
            index_ = (index_ + 1) % 5;
            SetColor(Colours[index_]);
        });
        Show();
    }

private:
    TTimer timer_;
    int index_ = 0;
};

inline std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frequency of a mono 16-bit sound from its zero crossings.
inline double Frequency(const std::vector<int16_t>& samples, int rate)
{
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return samples.empty() ? 0 : double(crossings) / 2.0 / (double(samples.size()) / rate);
}

// The take's video stream as ffprobe counts it; ok false (with the reason in error) when it could
// not be read.
struct ProbedVideo
{
    bool ok = false;
    std::string error;
    std::string codec;
    int width = 0, height = 0, frames = 0;
    double rate = 0;
};

inline ProbedVideo ProbeVideo(const std::string& file)
{
    ProbedVideo v;
    const auto probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
         "stream=codec_name,width,height,avg_frame_rate,nb_read_frames", "-of", "csv=p=0", file});
    char codec[32] = {};
    int num = 0, den = 1;
    if (probe.exitCode != 0 || std::sscanf(probe.out.c_str(), "%31[^,],%d,%d,%d/%d,%d", codec, &v.width,
                                           &v.height, &num, &den, &v.frames) != 6) {
        v.error = probe.err + probe.out;
        return v;
    }
    v.ok = true;
    v.codec = codec;
    v.rate = den != 0 ? double(num) / den : 0;
    return v;
}

// The take's sound as 44.1 kHz mono samples, decoded through rawFile; empty when there is none.
inline std::vector<int16_t> MonoSound(const std::string& file, const std::string& rawFile)
{
    const auto decoded = TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", file, "-map", "0:a",
                                               "-ac", "1", "-ar", "44100", "-f", "s16le", rawFile});
    if (decoded.exitCode != 0) {
        return {};
    }
    const std::vector<char> bytes = ReadAll(rawFile);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Frame n of the take as RGB bytes, decoded through rawFile; empty when it cannot be decoded.
inline std::vector<char> FrameRgb(const std::string& file, int n, const std::string& rawFile)
{
    const auto frame = TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", file, "-vf",
                                             "select=eq(n\\," + std::to_string(n) + ")", "-vframes", "1",
                                             "-f", "rawvideo", "-pix_fmt", "rgb24", rawFile});
    return frame.exitCode == 0 ? ReadAll(rawFile) : std::vector<char>();
}

// Which of the colour window's colours the pixel (x, y) of an RGB picture width pixels wide shows,
// or -1 for none.
inline int ColourIndexAt(const std::vector<char>& rgb, int width, int x, int y)
{
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
    for (int i = 0; i < 5; ++i) {
        const auto c = static_cast<uint32_t>(TColourWindow::Colours[i]);
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        if (std::abs(p[0] - r) < 48 && std::abs(p[1] - g) < 48 && std::abs(p[2] - b) < 48) {
            return i;
        }
    }
    return -1;
}

// Checks that frame n of the take, width x height, shows the colour window's colours at its
// centre and near its four corners.
inline void ExpectColourWindowFrame(const std::string& file, int n, int width, int height,
                                    const std::string& rawFile)
{
    const std::vector<char> rgb = FrameRgb(file, n, rawFile);
    ASSERT_EQ(size_t(width) * height * 3, rgb.size()) << "frame " << n;
    EXPECT_GE(ColourIndexAt(rgb, width, width / 2, height / 2), 0) << "the centre shows a window colour";
    for (const auto& [x, y] :
         {std::pair{10, 10}, {width - 11, 10}, {10, height - 11}, {width - 11, height - 11}}) {
        EXPECT_GE(ColourIndexAt(rgb, width, x, y), 0) << x << "," << y;
    }
}

} // namespace ScreenRecTests

#pragma once

// What the player tests share: clips made with ffmpeg, a timeline holding one of them and its
// render description, pictures read back from the player and from ffmpeg, and their difference.

#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComBstr.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PlayerTest {

// A grey ramp that moves ten levels a frame, so that every picture differs from its neighbours
// everywhere, with a 440 Hz tone, at the player's default output size and rate (pictures compare
// one to one); coded without loss.
inline std::string RampClip()
{
    return TestSupport::CachedMedia(
        {"-f", "lavfi", "-i",
         "color=c=gray:s=320x240:r=25:d=3,format=yuv420p,geq=lum='mod(2*X+10*N,256)':cb=128:cr=128", "-f",
         "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-qp",
         "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"},
        "ramp-320x240-3s.mp4");
}

// testsrc (colour bars, a moving block, a frame counter) with a 440 Hz tone: what a person
// looks at in screenshots.
inline std::string Clip(int width = 320, int height = 240, double seconds = 3)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string length = Platform::Utf16ToUtf8(Platform::FormatDouble(seconds));
    const std::string name = "clip-" + size + "-" + length + ".mp4";
    return TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25:duration=" + length, "-f", "lavfi", "-i",
         "sine=frequency=440:duration=" + length, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest"},
        name);
}

// A timeline whose main line holds the whole clip, opened through the global files cache.
class ClipTimeLine
{
public:
    explicit ClipTimeLine(const std::string& clip)
    {
        HRESULT hr = E_FAIL;
        auto* source = TimeLineEditing::VideoSource::Create(Platform::Utf8ToUtf16(clip).c_str(), hr, 0);
        EXPECT_NE(source, nullptr) << clip;
        if (source) {
            auto* object = new TimeLineEditing::SourceLineObject(source, true);
            EXPECT_TRUE(timeLine.GetSourceLine()->AppendObject(object));
        }
    }
    // The render description of the whole timeline.
    UnicodeString Xml()
    {
        Com::Bstr text;
        EXPECT_EQ(timeLine.ExportXml(text.Out(), nullptr), S_OK);
        return UnicodeString(text.Get());
    }

    TimeLineEditing::Init init;
    TimeLineEditing::TimeLine timeLine;
};

// The picture as blue, green, red bytes, top row first.
inline std::vector<unsigned char> Pixels(TBitmap* bitmap)
{
    std::vector<unsigned char> out;
    if (!bitmap) {
        return out;
    }
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) {
            const TColor c = bitmap->Canvas()->Pixels(x, y);
            out.push_back(static_cast<unsigned char>((c >> 16) & 0xff));
            out.push_back(static_cast<unsigned char>((c >> 8) & 0xff));
            out.push_back(static_cast<unsigned char>(c & 0xff));
        }
    }
    return out;
}

// The frame ffmpeg shows at a time (its accurate seek), as blue, green, red bytes.
inline std::vector<unsigned char> FfmpegPicture(const std::string& clip, double ms)
{
    const TestSupport::ToolResult result = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-ss", Platform::Utf16ToUtf8(Platform::FormatDouble(ms / 1000.0)), "-i",
         clip, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    return std::vector<unsigned char>(result.out.begin(), result.out.end());
}

// Mean absolute difference per byte; 1e9 when the sizes differ.
inline double Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

} // namespace PlayerTest

#pragma once

// Clips with known scene cuts for the tests of the scene detector and of its users, made with the
// ffmpeg command once per test process (through the media cache), and the XML description that
// plays one of them at 160x120, 25 pictures per second.

#include "platform/testing/MediaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SceneClips {

inline constexpr double kFrameMs = 40.0; // 25 pictures per second

// Red, the test pattern, colour bars and blue, 1.2 s each: cuts at 1200, 2400 and 3600 ms, 4800 ms
// long.
inline std::string FourStretches()
{
    std::vector<std::string> args;
    for (const char* source : {"color=c=red:", "testsrc=", "smptebars=", "color=c=blue:"}) {
        args.insert(args.end(), {"-f", "lavfi", "-i", std::string(source) + "s=160x120:r=25:d=1.2"});
    }
    args.insert(args.end(), {"-filter_complex", "[0][1][2][3]concat=n=4:v=1:a=0", "-c:v", "mpeg4", "-q:v",
                             "2", "-pix_fmt", "yuv420p"});
    std::string error;
    const std::string clip = TestSupport::CachedMedia(args, "four-stretches.avi", &error);
    EXPECT_FALSE(clip.empty()) << error;
    return clip;
}

// Green, 2000 ms long: no cut.
inline std::string OneColour()
{
    std::string error;
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "color=c=green:s=160x120:r=25:d=2", "-c:v", "mpeg4",
                                  "-q:v", "2", "-pix_fmt", "yuv420p"},
                                 "one-colour.avi", &error);
    EXPECT_FALSE(clip.empty()) << error;
    return clip;
}

// The description of the first lengthMs of the clip.
inline std::string Description(const std::string& clip, int lengthMs)
{
    return "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
           "\" VideoTrack=\"0\" AudioTrack=\"-1\" StartTime=\"0\" EndTime=\"" + std::to_string(lengthMs) +
           "\" Speed=\"1\"/></VideoSources><DestinationFormat><VideoFormat Width=\"160\" Height=\"120\" "
           "FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" Channels=\"2\"/></DestinationFormat>"
           "</SingleSource></MultiSource>";
}

} // namespace SceneClips

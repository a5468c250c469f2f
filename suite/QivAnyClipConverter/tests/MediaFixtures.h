#pragma once

// Media files made for the tests with the ffmpeg command, once per test process, in the process's
// scratch folder (through the shared media cache), and what ffprobe says about them.

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace MediaFixtures {

// The standard output of a tool run from its argument vector (standard error is dropped).
inline std::string ToolOutput(const std::vector<std::string>& argv)
{
    return TestSupport::RunTool(argv).out;
}

// The mean absolute difference of two pictures of the same size (1e9 when they are not).
inline double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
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

// The mean of a picture's values (-1 for none).
inline double Mean(const std::vector<unsigned char>& a)
{
    double sum = 0;
    for (unsigned char v : a) {
        sum += v;
    }
    return a.empty() ? -1 : sum / static_cast<double>(a.size());
}

// This process's folder for made files; the fixtures are made in it too.
inline std::filesystem::path Folder()
{
    static const TestSupport::ScratchFolder folder("media-fixtures");
    return folder.Path();
}

// The fixtures by name: "mp4" (H.264 64x48 at 25 fps and AAC, 1 s), "wav" (PCM, 0.5 s), "png"
// (40x30), "twoaudio" (H.264 with two AAC tracks tagged "eng" and "ger"), "audioonly" (AAC in
// MP4), "silent" (H.264 without audio), "programs" (MPEG transport stream with two programs of
// one video and one audio stream each).
inline std::string Path(const std::string& name)
{
    static const std::map<std::string, std::vector<std::string>> commands = {
        {"mp4",
         {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
          "-c:a", "aac", "-shortest"}},
        {"wav",
         {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=22050", "-c:a", "pcm_s16le"}},
        {"png", {"-f", "lavfi", "-i", "testsrc=size=40x30:rate=1", "-frames:v", "1"}},
        {"twoaudio",
         {"-f",
          "lavfi",
          "-i",
          "testsrc=size=64x48:rate=25:duration=1",
          "-f",
          "lavfi",
          "-i",
          "sine=frequency=440:duration=1",
          "-f",
          "lavfi",
          "-i",
          "sine=frequency=880:duration=1",
          "-map",
          "0",
          "-map",
          "1",
          "-map",
          "2",
          "-c:v",
          "libx264",
          "-preset",
          "ultrafast",
          "-pix_fmt",
          "yuv420p",
          "-c:a",
          "aac",
          "-metadata:s:a:0",
          "language=eng",
          "-metadata:s:a:1",
          "language=ger",
          "-shortest"}},
        {"audioonly", {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.8", "-c:a", "aac"}},
        {"silent",
         {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.6", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p"}},
        {"programs", {"-f",       "lavfi",
                      "-i",       "testsrc=size=64x48:rate=25:duration=1",
                      "-f",       "lavfi",
                      "-i",       "testsrc2=size=32x24:rate=25:duration=1",
                      "-f",       "lavfi",
                      "-i",       "sine=frequency=440:duration=1",
                      "-f",       "lavfi",
                      "-i",       "sine=frequency=660:duration=1",
                      "-map",     "0",
                      "-map",     "1",
                      "-map",     "2",
                      "-map",     "3",
                      "-c:v",     "mpeg2video",
                      "-c:a",     "mp2",
                      "-program", "title=One:st=0:st=2",
                      "-program", "title=Two:st=1:st=3"}},
    };
    static const std::map<std::string, std::string> extensions = {
        {"mp4", ".mp4"},       {"wav", ".wav"},    {"png", ".png"},     {"twoaudio", ".mp4"},
        {"audioonly", ".m4a"}, {"silent", ".mp4"}, {"programs", ".ts"},
    };
    std::filesystem::path file = Folder() / (name + extensions.at(name));
    std::string error;
    if (!std::filesystem::exists(file)) {
        TestSupport::MakeMedia(commands.at(name), file.string(), &error);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "ffmpeg did not make " << file << ": " << error;
    return file.string();
}

inline std::u16string Path16(const std::string& name)
{
    return Platform::Utf8ToUtf16(Path(name));
}

struct ProbedStreamInfo
{
    std::string type; // "video", "audio"
    double durationMs = 0;
};

// The streams as ffprobe lists them, in stream order.
inline std::vector<ProbedStreamInfo> Streams(const std::string& path)
{
    std::vector<ProbedStreamInfo> streams;
    std::string output = ToolOutput(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0", path});
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? output.size() : end + 1;
        size_t comma = line.find(',');
        if (line.empty()) {
            continue;
        }
        ProbedStreamInfo info;
        info.type = line.substr(0, comma);
        if (comma != std::string::npos && line.substr(comma + 1) != "N/A") {
            info.durationMs = std::atof(line.c_str() + comma + 1) * 1000.0;
        }
        streams.push_back(info);
    }
    return streams;
}

inline int Count(const std::vector<ProbedStreamInfo>& streams, const std::string& type)
{
    int count = 0;
    for (const ProbedStreamInfo& s : streams) {
        count += s.type == type ? 1 : 0;
    }
    return count;
}

inline double FirstDuration(const std::vector<ProbedStreamInfo>& streams, const std::string& type)
{
    for (const ProbedStreamInfo& s : streams) {
        if (s.type == type) {
            return s.durationMs;
        }
    }
    return -1;
}

} // namespace MediaFixtures

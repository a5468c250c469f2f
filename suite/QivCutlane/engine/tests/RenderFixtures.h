#pragma once

// Clips made for the tests with the ffmpeg command, job documents written by hand, a run of
// the engine that waits for its end, and what ffprobe and ffmpeg read back from the results.

#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"
#include "suite/QivCutlane/engine/RenderEngine.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace RenderFixtures {

using MediaFixtures::Mean;
using MediaFixtures::MeanDifference;
using MediaFixtures::ToolOutput;

// This process's folder for clips and results.
inline std::filesystem::path Folder()
{
    static const TestSupport::ScratchFolder folder("render-fixtures");
    return folder.Path();
}

// Clips by name, 160x120 at 25 fps: "a" (testsrc with a 440 Hz tone, 3 s), "b" (testsrc2
// with an 880 Hz tone, 3 s), "tone" (a 660 Hz tone alone, 3 s), "png" (a still picture).
inline std::string Clip(const std::string& name)
{
    static const std::map<std::string, std::vector<std::string>> commands = {
        {"a",
         {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
          "sine=frequency=440:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt",
          "yuv420p", "-c:a", "aac", "-shortest"}},
        {"b",
         {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
          "sine=frequency=880:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt",
          "yuv420p", "-c:a", "aac", "-shortest"}},
        {"tone", {"-f", "lavfi", "-i", "sine=frequency=660:duration=3", "-c:a", "pcm_s16le"}},
        {"png", {"-f", "lavfi", "-i", "smptebars=size=160x120:rate=1", "-frames:v", "1"}},
    };
    static const std::map<std::string, std::string> extensions = {
        {"a", ".mp4"}, {"b", ".mp4"}, {"tone", ".wav"}, {"png", ".png"}};
    std::filesystem::path file = Folder() / (name + extensions.at(name));
    std::string error;
    if (!std::filesystem::exists(file)) {
        TestSupport::MakeMedia(commands.at(name), file.string(), &error);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "ffmpeg did not make " << file << ": " << error;
    return file.string();
}

inline std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline std::string VideoSource(const std::string& file, double start, double end, double speed = 1,
                               int audioTrack = 0)
{
    return "<VideoSource FilePath=\"" + Escape(file) + "\" AudioTrack=\"" + std::to_string(audioTrack) +
           "\" StartTime=\"" + std::to_string(start) + "\" EndTime=\"" + std::to_string(end) + "\" Speed=\"" +
           std::to_string(speed) +
           "\" VideoTrack=\"0\" SPTrack=\"-1\" CropScale=\"0\" ResizeType=\"1\" OriginalWidth=\"160\" "
           "OriginalHeight=\"120\" CorrectAspectX=\"0\" CorrectAspectY=\"0\"><SubPictureSetting "
           "FontName=\"Arial Black\" FontSize=\"12\"/></VideoSource>";
}

inline std::string ColorSource(unsigned color, double duration)
{
    return "<ColorSource Color=\"" + std::to_string(color) + "\" Duration=\"" + std::to_string(duration) +
           "\"/>";
}

inline std::string Fade(double ms)
{
    return "<VideoCompose Time=\"" + std::to_string(ms) +
           "\" effectid=\"1\" AudioEffectID=\"1\" randomnumber=\"0\"/>";
}

struct JobParts
{
    std::string sources;       // children of the main "VideoSources"
    std::string videoOverlays; // children of "VideoOverlays"
    std::string audioSources;  // children of "AudioSources"
    int width = 160;
    int height = 120;
    std::string formatClass = "CQivH264VideoFormat";
};

// The jobs ask for a high bit rate so that encoding changes the pictures little and a frame
// one step off is told from the right one.

inline std::string Job(const JobParts& parts, const std::string& destination, int fileType)
{
    std::string format = "<VideoFormat FormatClass=\"" + parts.formatClass + "\" Width=\"" +
                         std::to_string(parts.width) + "\" Height=\"" + std::to_string(parts.height) +
                         "\" FrameRate=\"25\" Bitrate=\"4000000\"/>";
    std::string audio = "<AudioFormat FormatClass=\"CQivAudioFormat\" SampleRate=\"44100\" Channels=\"2\"/>";
    return "<Cutlane ThreadPriority=\"0\"><MultiSource><SingleSource><VideoSources>" + parts.sources +
           "</VideoSources><DestinationFormat>" + format + audio +
           "</DestinationFormat></SingleSource><VideoOverlays>" + parts.videoOverlays +
           "</VideoOverlays><AudioOverlays><AudioSources OverflowCorrection=\"0\">" + parts.audioSources +
           "</AudioSources></AudioOverlays></MultiSource><Destination FilePath=\"" + Escape(destination) +
           "\" FileType=\"" + std::to_string(fileType) + "\">" + audio +
           "<AdditionalParam/></Destination></Cutlane>";
}

// What one run reported.
struct Outcome
{
    bool ended = false;
    bool finished = false;
    int errorCode = 0;
    std::u16string errorText;
    std::vector<int> progress;
};

// Runs the engine over job and waits for finished or error, at most timeoutSeconds.
inline Outcome Render(const std::string& job, int timeoutSeconds = 60)
{
    Outcome outcome;
    std::mutex mutex;
    std::condition_variable done;
    Qiv::RenderEngine::Callbacks callbacks;
    callbacks.progress = [&](int p) {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.progress.push_back(p);
    };
    callbacks.error = [&](int code, const std::u16string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.errorCode = code;
        outcome.errorText = text;
        outcome.ended = true;
        done.notify_all();
    };
    callbacks.finished = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.finished = true;
        outcome.ended = true;
        done.notify_all();
    };
    Qiv::RenderEngine engine(callbacks);
    EXPECT_TRUE(engine.Start(Platform::Utf8ToUtf16(job)));
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] { return outcome.ended; });
    }
    engine.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    return outcome;
}

// What ffprobe prints for the entries (options separated by spaces), values only.
inline std::string Probe(const std::string& file, const std::string& entries)
{
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    for (size_t start = 0; start < entries.size();) {
        size_t end = entries.find(' ', start);
        if (end == std::string::npos) {
            end = entries.size();
        }
        if (end > start) {
            argv.push_back(entries.substr(start, end - start));
        }
        start = end + 1;
    }
    argv.insert(argv.end(), {"-of", "default=nw=1:nk=1", file});
    return ToolOutput(argv);
}

inline double DurationMs(const std::string& file)
{
    return std::atof(Probe(file, "-show_entries format=duration").c_str()) * 1000.0;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ',')) {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The distinct codec names of the file's streams, sorted, as "aac,h264".
inline std::string Codecs(const std::string& file)
{
    std::vector<std::string> names = Lines(Probe(file, "-show_entries stream=codec_name"));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string joined;
    for (const std::string& n : names) {
        joined += (joined.empty() ? "" : ",") + n;
    }
    return joined;
}

inline int VideoFrameCount(const std::string& file)
{
    std::vector<std::string> lines =
        Lines(Probe(file, "-count_frames -select_streams v:0 -show_entries stream=nb_read_frames"));
    return lines.empty() ? -1 : std::atoi(lines.front().c_str());
}

inline std::string FrameSize(const std::string& file)
{
    std::vector<std::string> w = Lines(Probe(file, "-select_streams v:0 -show_entries stream=width"));
    std::vector<std::string> h = Lines(Probe(file, "-select_streams v:0 -show_entries stream=height"));
    return w.empty() || h.empty() ? "" : w.front() + "x" + h.front();
}

// The luma of frame number index of the file's first video stream, 160x120.
inline std::vector<unsigned char> Luma(const std::string& file, int index)
{
    std::string out = ToolOutput({"ffmpeg", "-v", "error", "-i", file, "-vf",
                                  "select=eq(n\\," + std::to_string(index) + "),scale=160:120", "-frames:v",
                                  "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return std::vector<unsigned char>(out.begin(), out.end());
}

// Root mean square of the sound (mono, 44100 Hz) between two times.
inline double SoundLevel(const std::string& file, double fromMs, double toMs)
{
    std::string out = ToolOutput(
        {"ffmpeg", "-v", "error", "-i", file, "-vn", "-ac", "1", "-ar", "44100", "-f", "f32le", "-"});
    const float* samples = reinterpret_cast<const float*>(out.data());
    size_t count = out.size() / sizeof(float);
    size_t from = static_cast<size_t>(fromMs * 44.1), to = std::min(count, static_cast<size_t>(toMs * 44.1));
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += samples[i] * samples[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : -1;
}

inline std::string Output(const std::string& name)
{
    std::filesystem::path folder = Folder() / "out";
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / name;
    std::filesystem::remove(file);
    return file.string();
}

} // namespace RenderFixtures

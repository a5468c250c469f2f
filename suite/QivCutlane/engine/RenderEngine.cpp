#include "suite/QivCutlane/engine/RenderEngine.h"

#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/OutputWriter.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace Qiv {

namespace {

struct Container
{
    const char* muxer;
    const char* video; // nullptr: sound only
    const char* audio; // nullptr: picture only
};

// The file type codes of the output profiles and what is written for each.
bool ContainerFor(int fileType, const std::u16string& destination, Container& out)
{
    static const std::map<int, Container> byType = {
        {1, {"avi", "mpeg4", "libmp3lame"}}, {2, {"mpeg", "mpeg2video", "mp2"}},
        {12, {"mpeg", "mpeg2video", "mp2"}}, {3, {"asf", "wmv2", "wmav2"}},
        {5, {"mov", "libx264", "aac"}},      {14, {"mov", "libx264", "aac"}},
        {19, {"mp4", "libx264", "aac"}},     {20, {"mp4", "libx264", "aac"}},
        {21, {"mp4", "libx264", "aac"}},     {22, {"mp4", "libx264", "aac"}},
        {23, {"mp4", "libx264", "aac"}},     {24, {"ipod", nullptr, "aac"}},
        {8, {"matroska", "libx264", "aac"}}, {10, {"flv", "flv", "libmp3lame"}},
        {26, {"mpegts", "libx264", "aac"}},  {28, {"mpegts", "libx264", "aac"}},
        {50, {"gif", "gif", nullptr}},
    };
    auto found = byType.find(fileType);
    if (found != byType.end()) {
        out = found->second;
        return true;
    }
    if (fileType != 0) {
        return false;
    }
    // No code: the destination's extension decides.
    static const std::map<std::string, int> byExtension = {
        {".mp4", 19}, {".m4v", 23}, {".mov", 5}, {".mkv", 8},   {".avi", 1},  {".mpg", 2},  {".mpeg", 2},
        {".wmv", 3},  {".flv", 10}, {".ts", 28}, {".m2ts", 26}, {".m4a", 24}, {".gif", 50},
    };
    std::string extension =
        Platform::Utf16ToUtf8(Platform::ToLower(std::filesystem::path(destination).extension().u16string()));
    auto byExt = byExtension.find(extension);
    return byExt != byExtension.end() && ContainerFor(byExt->second, destination, out);
}

} // namespace

RenderEngine::RenderEngine(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

RenderEngine::~RenderEngine()
{
    Stop();
    Join();
}

void RenderEngine::Join()
{
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

bool RenderEngine::Start(const std::u16string& jobXml)
{
    if (running_.load() || (worker_.joinable() && worker_.get_id() == std::this_thread::get_id())) {
        return false;
    }
    Join();
    stop_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    running_ = true;
    worker_ = std::thread(&RenderEngine::Run, this, jobXml);
    return true;
}

void RenderEngine::Stop()
{
    stop_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    wake_.notify_all();
    Join();
}

bool RenderEngine::Suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.load()) {
        return false;
    }
    suspended_ = true;
    return true;
}

bool RenderEngine::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_.load()) {
            return false;
        }
        suspended_ = false;
    }
    wake_.notify_all();
    return true;
}

void RenderEngine::SetSourceResolver(SourceResolver resolve)
{
    if (!running_.load()) {
        resolve_ = std::move(resolve);
    }
}

bool RenderEngine::IsSuspended() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return suspended_;
}

bool RenderEngine::WaitWhileSuspended()
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !suspended_ || stop_.load(); });
    return !stop_.load();
}

void RenderEngine::Run(std::u16string jobXml)
{
    RenderJob job;
    std::u16string error;
    int code = kErrorJobDocument;
    bool ok = ReadRenderJob(jobXml, job, error) && Render(job, error, code);
    bool stopped = stop_.load();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
        running_ = false;
    }
    if (stopped) {
        return;
    }
    if (ok) {
        if (callbacks_.finished) {
            callbacks_.finished();
        }
    } else if (callbacks_.error) {
        callbacks_.error(code, error);
    }
}

bool RenderEngine::Render(const RenderJob& job, std::u16string& error, int& code)
{
    code = kErrorDestination;
    if (job.destination.empty()) {
        error = u"The job names no destination file.";
        return false;
    }
    Container container{};
    if (!ContainerFor(job.fileType, job.destination, container)) {
        error =
            u"The file type " + Platform::Utf8ToUtf16(std::to_string(job.fileType)) + u" cannot be written.";
        return false;
    }
    const bool withPicture = container.video && !job.audioOnly;
    const bool withSound = container.audio != nullptr;
    if (!withPicture && !withSound) {
        error = u"The job has nothing the file type can hold.";
        return false;
    }

    OutputWriter::Settings settings;
    settings.container = container.muxer;
    settings.videoCodec = withPicture ? container.video : "";
    settings.audioCodec = withSound ? container.audio : "";
    settings.width = std::max(2, (job.video.width > 0 ? job.video.width : 320) / 2 * 2);
    settings.height = std::max(2, (job.video.height > 0 ? job.video.height : 240) / 2 * 2);
    AVRational fps = av_d2q(job.video.frameRate > 0 ? job.video.frameRate : 25.0, 1001000);
    settings.fpsNum = fps.num;
    settings.fpsDen = fps.den;
    settings.videoBitrate = job.video.bitrate;
    settings.sampleRate = job.audio.sampleRate > 0 ? job.audio.sampleRate : 44100;
    settings.channels = job.audio.channels > 0 ? job.audio.channels : 2;
    settings.audioBitrate = job.audio.bitrate;

    // A scratch file of its own beside the destination, so no file of the user's and no other
    // render to the same destination is touched before this one is complete.
    Platform::AtomicFile output;
    if (!output.Open(std::filesystem::path(job.destination).string())) {
        code = kErrorOutput;
        error = u"The output file cannot be created beside the destination.";
        return false;
    }
    auto discard = [&] { output.Abandon(); };

    OutputWriter writer;
    code = kErrorOutput;
    if (!writer.Open(output.ScratchPath(), settings, error)) {
        writer.Abandon();
        discard();
        return false;
    }

    Compositor::Settings layout;
    layout.width = settings.width;
    layout.height = settings.height;
    layout.fpsNum = settings.fpsNum;
    layout.fpsDen = settings.fpsDen;
    layout.picture = withPicture;
    layout.sampleRate = withSound ? writer.SampleRate() : 0;
    layout.channels = settings.channels;
    layout.resolve = resolve_;
    Compositor compositor(job, layout, stop_);
    const long long frames = compositor.FrameCount();

    auto fail = [&](int failure) {
        code = failure;
        writer.Abandon();
        discard();
        return false;
    };

    int lastPercent = -1;
    Compositor::Frame frame;
    for (long long i = 0; i < frames; ++i) {
        if (stop_.load() || !WaitWhileSuspended()) {
            return fail(kErrorEncoding);
        }
        switch (compositor.Next(frame, error)) {
        case Compositor::Status::Frame:
            break;
        case Compositor::Status::SourceError:
            return fail(kErrorSource);
        default:
            return fail(kErrorEncoding);
        }
        if (frame.picture && !writer.WritePicture(frame.picture, i, error)) {
            return fail(kErrorEncoding);
        }
        if (withSound && !writer.WriteSound(frame.sound, error)) {
            return fail(kErrorEncoding);
        }
        int percent = static_cast<int>((i + 1) * 100 / frames);
        if (percent != lastPercent && percent < 100 && callbacks_.progress) {
            callbacks_.progress(percent);
        }
        lastPercent = percent;
    }
    if (stop_.load()) {
        writer.Abandon();
        discard();
        return false;
    }
    code = kErrorEncoding;
    if (!writer.Finish(error)) {
        return fail(kErrorEncoding);
    }
    if (!output.Commit()) {
        error = u"The finished file cannot take the destination's name: " +
                Platform::Utf8ToUtf16(std::strerror(output.HostError()));
        return fail(kErrorOutput);
    }
    if (callbacks_.progress) {
        callbacks_.progress(100);
    }
    return true;
}

} // namespace Qiv

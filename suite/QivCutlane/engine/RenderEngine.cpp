/*
 * Turns a job text into a finished output file on a worker thread. Start launches Run, which
 * parses the text and hands the job to Render; Render picks a container, fits the settings to it,
 * tries a plain packet copy and otherwise moves frames from a Compositor into an OutputWriter. The
 * output goes to a scratch file that takes the destination's name at Commit, so a way out of
 * Render before that has to abandon it. Caller and worker share stop_ and running_, which are
 * atomic, and suspended_, which mutex_ guards and wake_ announces.
 */
#include "suite/QivCutlane/engine/RenderEngine.h"

#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/OutputWriter.h"
#include "suite/QivCutlane/engine/RenderJob.h"
#include "suite/QivCutlane/engine/StreamCopy.h"

#include "suite/QivClipIO3/DvdTitleFolder.h"
#include "suite/QivClipIO3/PlayerFiles.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace Qiv {

namespace {

enum class Disc
{
    None,
    Dvd,    // the destination is a folder; the title goes to VIDEO_TS/VTS_01_1.VOB
    BluRay, // the destination is a folder; the title goes to BDMV/STREAM/00000.m2ts
};

struct Container
{
    // Not only passed on to the writer: FitToContainer and Render compare this name with literals,
    // so a renamed row would lose its special settings without any error.
    const char* muxer;
    const char* video; // nullptr: sound only
    const char* audio; // nullptr: picture only
    Disc disc = Disc::None;
};

// The file type codes of the output profiles and what is written for each.
bool ContainerFor(int fileType, const std::u16string& destination, Container& out)
{
    static const std::map<int, Container> byType = {
        {1, {"avi", "mpeg4", "libmp3lame"}},
        {2, {"mpeg", "mpeg2video", "mp2"}},
        {12, {"mpeg", "mpeg2video", "mp2"}},
        {3, {"asf", "wmv2", "wmav2"}},
        {4, {"rm", "rv20", "ac3"}},
        {5, {"mov", "libx264", "aac"}},
        {6, {"dv", "dvvideo", "pcm_s16le"}},
        {14, {"mov", "libx264", "aac"}},
        {15, {"3gp", "libx264", "aac"}},
        {16, {"3gp", "mpeg4", "aac"}},
        {17, {"3gp", "libx264", "aac"}},
        {18, {"3g2", "libx264", "aac"}},
        {19, {"mp4", "libx264", "aac"}},
        {20, {"mp4", "libx264", "aac"}},
        {21, {"mp4", "libx264", "aac"}},
        {22, {"mp4", "libx264", "aac"}},
        {23, {"mp4", "libx264", "aac"}},
        {24, {"ipod", nullptr, "aac"}},
        {7, {"swf", "flv", "libmp3lame"}},
        {10, {"flv", "flv", "libmp3lame"}},
        {49, {"f4v", "libx264", "aac"}},
        {8, {"matroska", "libx264", "aac"}},
        {11, {"dvd", "mpeg2video", "ac3", Disc::Dvd}},
        {26, {"mpegts", "libx264", "aac"}},
        {27, {"mpegts", "libx264", "ac3", Disc::BluRay}},
        {28, {"mpegts", "libx264", "aac"}},
        {29, {"amv", "amv", "adpcm_ima_amv"}},
        {31, {"mtv", "rawvideo", "libmp3lame"}},
        {33, {"dpg", "mpeg1video", "mp2"}},
        {50, {"gif", "gif", nullptr}},
        {55, {"webm", "libvpx", "libvorbis"}},
    };
    auto found = byType.find(fileType);
    if (found != byType.end()) {
        out = found->second;
        return true;
    }
    // A code without a row fails here even when the extension is a known one; only 0 goes on to
    // the extension. The job reader lets -1 through, and it ends here too.
    if (fileType != 0) {
        return false;
    }
    // No code: the destination's extension decides.
    static const std::map<std::string, int> byExtension = {
        {".mp4", 19}, {".m4v", 23},  {".mov", 5},  {".mkv", 8},  {".avi", 1},   {".mpg", 2},
        {".mpeg", 2}, {".wmv", 3},   {".flv", 10}, {".ts", 28},  {".m2ts", 26}, {".m4a", 24},
        {".gif", 50}, {".rm", 4},    {".swf", 7},  {".f4v", 49}, {".3gp", 15},  {".3g2", 18},
        {".amv", 29}, {".webm", 55}, {".dv", 6},   {".mtv", 31}, {".dpg", 33},
    };
    std::string extension =
        Platform::Utf16ToUtf8(Platform::ToLower(std::filesystem::path(destination).extension().u16string()));
    // The inner call ends the search, because each code in this table has a row in byType; an
    // extension added with a code that has none would be refused. No extension leads to 11 or 27,
    // so a disc has to be asked for by its code.
    auto byExt = byExtension.find(extension);
    return byExt != byExtension.end() && ContainerFor(byExt->second, destination, out);
}

// The rate of the listed ones nearest to rate.
double Nearest(double rate, std::initializer_list<double> allowed)
{
    // The list must not be empty. The strict comparison below keeps the earlier entry on a tie: 12
    // lies 2 away from both 10 and 14, and a list of these two gives 10.
    double best = *allowed.begin();
    for (double a : allowed) {
        if (std::abs(a - rate) < std::abs(best - rate)) {
            best = a;
        }
    }
    return best;
}

// What a container or disc fixes beyond the job's own format: the sizes, rates and coder
// settings its players accept.
void FitToContainer(const Container& container, OutputWriter::Settings& settings, double& frameRate)
{
    // Runs after Render has filled in its defaults and before it derives the rate fraction and
    // opens the writer, as size and rate may both change here. Option lists are assigned, not
    // extended, so options added before this call could be lost.
    const std::string muxer = container.muxer;
    if (container.disc == Disc::Dvd) {
        // PAL (25 pictures a second, 720x576) or NTSC (29.97, 720x480), whichever is nearer.
        const bool pal = std::abs(frameRate - 25.0) <= std::abs(frameRate - 30000.0 / 1001.0);
        frameRate = pal ? 25.0 : 30000.0 / 1001.0;
        settings.width = 720;
        settings.height = pal ? 576 : 480;
        settings.sampleRate = 48000;
        settings.channels = std::min(settings.channels, 2);
        // An unset bitrate (0) becomes 6,000,000, and 9,000,000 is cut to 8,000,000, which stays
        // under the maxrate given to the coder.
        settings.videoBitrate =
            settings.videoBitrate > 0 ? std::min(settings.videoBitrate, 8000000LL) : 6000000;
        settings.videoOptions = {{"g", pal ? "15" : "18"}, {"maxrate", "9000000"}, {"bufsize", "1835008"}};
        settings.containerOptions = {{"muxrate", "10080000"}, {"packetsize", "2048"}};
        settings.maxDelay = 700000;
    } else if (container.disc == Disc::BluRay) {
        // The sizes a Blu-ray title may have; another size is brought to 1920x1080.
        const std::pair<int, int> sizes[] = {{1920, 1080}, {1440, 1080}, {1280, 720}, {720, 576}, {720, 480}};
        bool allowed = false;
        for (auto [w, h] : sizes) {
            allowed = allowed || (settings.width == w && settings.height == h);
        }
        if (!allowed) {
            settings.width = 1920;
            settings.height = 1080;
        }
        // A job at 30 gets 30000/1001 and one at 60 gets 60000/1001, since 30 and 60 themselves
        // are not in the list.
        frameRate =
            Nearest(frameRate, {24000.0 / 1001.0, 24.0, 25.0, 30000.0 / 1001.0, 50.0, 60000.0 / 1001.0});
        settings.sampleRate = 48000;
        settings.channels = std::min(settings.channels, 6);
        settings.videoOptions = {{"x264-params", "bluray-compat=1"}};
        // 192-byte source packets, as the file name of a Blu-ray stream would choose.
        settings.containerOptions = {{"mpegts_m2ts_mode", "1"}};
    } else if (muxer == "dv") {
        // DV: PAL (720x576, 25 a second, 4:2:0) or NTSC (720x480, 29.97, 4:1:1), with 16-bit
        // stereo sound at 48 kHz.
        const bool pal = std::abs(frameRate - 25.0) <= std::abs(frameRate - 30000.0 / 1001.0);
        frameRate = pal ? 25.0 : 30000.0 / 1001.0;
        settings.width = 720;
        settings.height = pal ? 576 : 480;
        settings.videoPixelFormat = pal ? "yuv420p" : "yuv411p";
        settings.sampleRate = 48000;
        settings.channels = 2;
    } else if (muxer == "amv") {
        // The sound of one picture is one block of whole samples: 22050 Hz mono at a rate
        // that divides it.
        frameRate = Nearest(frameRate, {10, 14, 15, 18, 21, 25, 30});
        settings.sampleRate = 22050;
        settings.channels = 1;
        // Each listed rate divides 22050 without a remainder, so the block size is exact: 15
        // pictures a second give 1470 samples, 14 give 1575. A rate added to the list has to keep
        // this.
        settings.audioOptions = {{"block_size", std::to_string(22050 / static_cast<int>(frameRate))}};
        // The players take any height; the coder asks for a multiple of 16 unless told otherwise.
        settings.videoOptions = {{"strict", "-1"}};
    } else if (muxer == "mtv") {
        // Raw 16-bit pictures of at most 65,535 bytes at the rate the 128 kb/s MP3 blocks allow,
        // 44,100 Hz stereo sound.
        while (int64_t(settings.width) * settings.height * 2 > 0xFFFF) {
            // Each round takes both sides to three quarters, rounded down to even numbers and not
            // under 2. 320x240 needs 153,600 bytes and becomes 240x180 (86,400), then 180x134
            // (48,240), which fits.
            settings.width = std::max(2, settings.width * 3 / 4 / 2 * 2);
            settings.height = std::max(2, settings.height * 3 / 4 / 2 * 2);
        }
        frameRate = ClipIO::MtvRateNear(frameRate, 128).picturesPerSecond;
        settings.sampleRate = 44100;
        settings.channels = 2;
        settings.audioBitrate = 128000;
    } else if (muxer == "dpg") {
        // MPEG-1 at a rate its stream can say (with the small players' own), MP2 at 32 kHz.
        frameRate = ClipIO::DpgRateNear(frameRate);
        settings.sampleRate = 32000;
        settings.channels = 2;
        settings.audioBitrate = 128000;
        settings.videoOptions = {{"strict", "-1"}, {"bf", "2"}, {"g", "12"}};
    } else if (muxer == "swf") {
        // A Flash file's sound runs at 44100 Hz or a half or quarter of it.
        settings.sampleRate = static_cast<int>(Nearest(settings.sampleRate, {44100, 22050, 11025}));
        settings.channels = std::min(settings.channels, 2);
    } else if (muxer == "rm" || muxer == "3gp" || muxer == "3g2" || muxer == "webm") {
        settings.channels = std::min(settings.channels, 2);
    }
}

// The place of a disc title's stream inside the destination folder.
std::filesystem::path StreamPathOf(Disc disc, const std::u16string& destination)
{
    const std::filesystem::path folder(Platform::Utf16ToUtf8(destination));
    return disc == Disc::Dvd ? folder / "VIDEO_TS" / "VTS_01_1.VOB"
                             : folder / "BDMV" / "STREAM" / "00000.m2ts";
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
    // A callback that calls Stop runs on the worker itself, and a thread cannot join itself, so
    // the call returns without waiting. The thread stays joinable until a later call from another
    // thread joins it.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

bool RenderEngine::Start(const std::u16string& jobXml)
{
    // running_ is already false when the last callbacks run, so the thread id is compared as well;
    // otherwise a Start from inside finished would go on to replace the very std::thread it is
    // running on.
    if (running_.load() || (worker_.joinable() && worker_.get_id() == std::this_thread::get_id())) {
        return false;
    }
    // An ended worker stays joinable, and assigning to a joinable std::thread terminates the
    // program, so the old one is joined first.
    Join();
    stop_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    // Set before the thread exists: Run clears running_ at its end, and a short job could do so
    // before a later assignment, which would then mark the engine as running for good.
    running_ = true;
    worker_ = std::thread(&RenderEngine::Run, this, jobXml);
    return true;
}

void RenderEngine::Stop()
{
    // stop_ is set first, then the mutex is taken, then the waiter is woken. With the lock in
    // between, a worker in WaitWhileSuspended either sees the new values in its test or is already
    // waiting when the notification comes; without it the wake-up could be missed.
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
    // Run clears running_ and suspended_ together under this mutex, so a suspension cannot be set
    // on a job that has just ended. The worker notices the flag when it next calls
    // WaitWhileSuspended.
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
    // Runs on the worker: Render calls it between frames and hands it to StreamCopy as a hook. It
    // returns at once when nothing is suspended; false means the job is to stop, suspended or not.
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !suspended_ || stop_.load(); });
    return !stop_.load();
}

void RenderEngine::Run(std::u16string jobXml)
{
    // The code starts as the document error and stays so when ReadRenderJob fails, because Render,
    // which sets its own codes, is then not called. The text came in by value, so the worker does
    // not depend on the caller's string.
    RenderJob job;
    std::u16string error;
    int code = kErrorJobDocument;
    bool ok = ReadRenderJob(jobXml, job, error) && Render(job, error, code);
    // Read once, before the flags are cleared: a Stop that comes later than this no longer holds
    // back the finished or error callback.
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
    // The containers that hold either take the profile's choice of MPEG-4 Part 2 or H.264.
    const std::string muxer = container.muxer;
    if (withPicture && (muxer == "avi" || muxer == "mov" || muxer == "mp4" || muxer == "matroska" ||
                        muxer == "3gp" || muxer == "3g2")) {
        if (job.video.formatClass == "CQivMPEG4VideoFormat") {
            settings.videoCodec = "mpeg4";
        } else if (job.video.formatClass == "CQivH264VideoFormat") {
            settings.videoCodec = "libx264";
        }
    }
    settings.audioCodec = withSound ? container.audio : "";
    // Sizes are rounded down to even numbers, as 4:2:0 pictures halve both sides: 853 becomes 852,
    // and 1 becomes 2. A size of 0 counts as not given and takes 320 or 240.
    settings.width = std::max(2, (job.video.width > 0 ? job.video.width : 320) / 2 * 2);
    settings.height = std::max(2, (job.video.height > 0 ? job.video.height : 240) / 2 * 2);
    settings.videoBitrate = job.video.bitrate;
    settings.sampleRate = job.audio.sampleRate > 0 ? job.audio.sampleRate : 44100;
    settings.channels = job.audio.channels > 0 ? job.audio.channels : 2;
    settings.audioBitrate = job.audio.bitrate;
    double frameRate = job.video.frameRate > 0 ? job.video.frameRate : 25.0;
    FitToContainer(container, settings, frameRate);
    if (muxer == "avi" && settings.videoCodec == "libx264") {
        // An AVI file keeps no presentation times: pictures go in the order they are shown.
        settings.videoOptions.emplace_back("bf", "0");
    }
    // Turns the rate into a fraction whose terms stay within 1,001,000, which holds the broadcast
    // rates exactly: 29.97002997 gives 30000/1001. From here on the fraction sets the timing.
    AVRational fps = av_d2q(frameRate, 1001000);
    settings.fpsNum = fps.num;
    settings.fpsDen = fps.den;

    // A disc type's destination is its folder; the title's stream lies inside it.
    std::filesystem::path target = std::filesystem::path(job.destination);
    if (container.disc != Disc::None) {
        target = StreamPathOf(container.disc, job.destination);
        std::error_code failed;
        // Folders that already exist are no failure, so a second render into the same disc folder
        // goes on. The scratch file lies in this folder, so the step comes before output.Open.
        std::filesystem::create_directories(target.parent_path(), failed);
        if (failed) {
            code = kErrorOutput;
            error = u"The folder " + Platform::Utf8ToUtf16(target.parent_path().string()) +
                    u" cannot be made: " + Platform::Utf8ToUtf16(failed.message());
            return false;
        }
    }

    // A scratch file of its own beside the destination, so no file of the user's and no other
    // render to the same destination is touched before this one is complete.
    Platform::AtomicFile output;
    if (!output.Open(target.string())) {
        code = kErrorOutput;
        error = u"The output file cannot be created beside the destination.";
        return false;
    }
    auto discard = [&] { output.Abandon(); };

    // Asked for no re-encoding: the source's packets are copied where the job allows it.
    if (withPicture && container.disc == Disc::None && muxer != "mtv" && muxer != "dpg") {
        StreamCopy::Hooks hooks;
        hooks.stop = &stop_;
        hooks.waitWhileSuspended = [this] { return WaitWhileSuspended(); };
        hooks.progress = callbacks_.progress;
        hooks.resolve = resolve_;
        // Written ends the job here, Failed relies on StreamCopy having filled in error and code,
        // and NotPossible leaves the scratch file to the encoder below, which opens the same path.
        switch (StreamCopy::Write(job, muxer, withSound, output.ScratchPath(), hooks, error, code)) {
        case StreamCopy::Result::Written:
            if (!output.Commit()) {
                code = kErrorOutput;
                error = u"The finished file cannot take the destination's name: " +
                        Platform::Utf8ToUtf16(std::strerror(output.HostError()));
                discard();
                return false;
            }
            if (callbacks_.progress) {
                callbacks_.progress(100);
            }
            return true;
        case StreamCopy::Result::Failed:
            discard();
            return false;
        case StreamCopy::Result::NotPossible:
            break;
        }
    }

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
    // Taken from the opened writer and not from settings, so the writer has to be open before the
    // compositor is built. It is 0 when the file type holds no sound.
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
    // No frames means no rounds, so the division by frames below is not reached; the writer is
    // then finished with nothing written to it.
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
        // Whole percent, rounded down and reported only on a change: with 250 frames, i = 0 gives
        // 0 and i = 2 gives 1. The last frame gives 100, which is held back until the output is
        // complete.
        int percent = static_cast<int>((i + 1) * 100 / frames);
        if (percent != lastPercent && percent < 100 && callbacks_.progress) {
            callbacks_.progress(percent);
        }
        lastPercent = percent;
    }
    // Catches a stop that came during the last frame. After this test a stop no longer keeps the
    // file from being finished and renamed, though Run may still report nothing.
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
    // A disc folder gets its information files once its title's stream is whole.
    if (container.disc != Disc::None) {
        std::string failure;
        if (container.disc == Disc::Dvd) {
            ClipIO::DvdTitle title;
            title.frameRate = frameRate;
            title.width = settings.width;
            title.height = settings.height;
            // Taken from the job's own size, since settings holds a width of 720 by now whatever
            // the shape: 1920x1080 gives 1.78 and is wide, 640x480 gives 1.33 and is not.
            title.wide = job.video.width > 0 && job.video.height > 0 &&
                         static_cast<double>(job.video.width) / job.video.height > 1.55;
            title.durationUs = static_cast<long long>(frames * 1000000LL * settings.fpsDen / settings.fpsNum);
            title.sound = withSound ? ClipIO::DvdTitle::Sound::Ac3 : ClipIO::DvdTitle::Sound::None;
            title.channels = settings.channels;
            for (double chapter : job.dvdChaptersMs) {
                title.chaptersUs.push_back(std::llround(chapter * 1000.0));
            }
            failure = ClipIO::WriteDvdTitleInfo(target.parent_path(), title);
        } else {
            failure = ClipIO::WriteBluRayTitleInfo(target);
        }
        // The stream already has its final name here, so there is nothing to abandon; the error is
        // reported and the stream stays in the folder.
        if (!failure.empty()) {
            code = kErrorOutput;
            error = Platform::Utf8ToUtf16(failure);
            return false;
        }
    }
    if (callbacks_.progress) {
        callbacks_.progress(100);
    }
    return true;
}

} // namespace Qiv

#include "platform/testing/MediaFixture.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

std::string Number(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// A key for the cache: the arguments, the output's extension and the ffmpeg binary (its size and
// time), so another ffmpeg makes its files again.
std::string CacheKey(const std::vector<std::string>& arguments, const std::string& extension)
{
    uint64_t hash = 1469598103934665603ull;
    auto add = [&](const std::string& text) {
        for (unsigned char c : text) {
            hash = (hash ^ c) * 1099511628211ull;
        }
        hash = (hash ^ 0xFF) * 1099511628211ull;
    };
    for (const std::string& a : arguments) {
        add(a);
    }
    add(extension);
    struct stat st
    {
    };
    if (::stat(FindProgram("ffmpeg").c_str(), &st) == 0) {
        add(std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime));
    }
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool RunFfmpeg(const std::vector<std::string>& arguments, const std::string& output, std::string* error)
{
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(output);
    ToolResult result = RunTool(argv);
    std::error_code ec;
    if (result.Succeeded() && fs::is_regular_file(output, ec)) {
        return true;
    }
    if (error) {
        *error = "ffmpeg " + result.Describe();
    }
    return false;
}

// Holds an exclusive lock on a file while alive.
class FileLock
{
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

} // namespace

std::vector<std::string> ClipSpec::Arguments() const
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string length = frames > 0 ? Number(frames / frameRate) : Number(seconds);
    const std::string tone = "sine=frequency=" + Number(toneHz) +
                             ":sample_rate=" + std::to_string(sampleRate) + ":duration=" + length;
    std::vector<std::string> args;
    switch (kind) {
    case Kind::Still:
        args = {"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=1", "-frames:v", "1"};
        break;
    case Kind::Audio:
        args = {"-f", "lavfi", "-i", tone};
        if (!audioCodec.empty()) {
            args.insert(args.end(), {"-c:a", audioCodec});
        }
        return args;
    case Kind::Video:
        args = {"-f", "lavfi", "-i",
                "testsrc=size=" + size + ":rate=" + Number(frameRate) + ":duration=" + length};
        if (!audioCodec.empty()) {
            args.insert(args.end(), {"-f", "lavfi", "-i", tone});
        }
        if (frames > 0) {
            args.insert(args.end(), {"-frames:v", std::to_string(frames)});
        }
        break;
    }
    if (!videoCodec.empty()) {
        args.insert(args.end(), {"-c:v", videoCodec});
        if (videoCodec == "libx264" || videoCodec == "libx265") {
            args.insert(args.end(), {"-preset", "ultrafast"});
        }
    }
    if (!pixelFormat.empty()) {
        args.insert(args.end(), {"-pix_fmt", pixelFormat});
    }
    if (kind == Kind::Video && !audioCodec.empty()) {
        args.insert(args.end(), {"-c:a", audioCodec, "-shortest"});
    }
    return args;
}

bool MakeMedia(const std::vector<std::string>& ffmpegArguments, const std::string& path, std::string* error)
{
    const char* cacheDir = std::getenv("ORBELLE_MEDIA_CACHE");
    if (!cacheDir || !*cacheDir) {
        return RunFfmpeg(ffmpegArguments, path, error);
    }
    std::error_code ec;
    fs::create_directories(cacheDir, ec);
    const std::string extension = fs::path(path).extension().string();
    const fs::path cached = fs::path(cacheDir) / (CacheKey(ffmpegArguments, extension) + extension);
    if (!fs::is_regular_file(cached, ec)) {
        // One process makes the file while the others wait for it; it appears whole by rename.
        FileLock lock(cached.string() + ".lock");
        if (!fs::is_regular_file(cached, ec)) {
            const fs::path partial = cached.parent_path() / (cached.stem().string() + ".partial-" +
                                                             std::to_string(::getpid()) + extension);
            if (!RunFfmpeg(ffmpegArguments, partial.string(), error)) {
                fs::remove(partial, ec);
                return false;
            }
            fs::rename(partial, cached, ec);
            if (ec) {
                fs::remove(partial, ec);
                return RunFfmpeg(ffmpegArguments, path, error);
            }
        }
    }
    fs::copy_file(cached, path, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        if (error) {
            *error = "cannot copy " + cached.string() + " to " + path + ": " + ec.message();
        }
        return false;
    }
    return true;
}

bool MakeClip(const ClipSpec& clip, const std::string& path, std::string* error)
{
    return MakeMedia(clip.Arguments(), path, error);
}

std::string CachedMedia(const std::vector<std::string>& ffmpegArguments, const std::string& fileName,
                        std::string* error)
{
    static std::mutex mutex;
    static ScratchFolder folder("media-fixtures");
    static std::map<std::pair<std::string, std::vector<std::string>>, std::string> made;
    std::lock_guard<std::mutex> hold(mutex);
    const auto key = std::make_pair(fileName, ffmpegArguments);
    if (auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    const std::string path = folder.File(fileName);
    if (!MakeMedia(ffmpegArguments, path, error)) {
        return {};
    }
    return made.emplace(key, path).first->second;
}

std::string CachedClip(const ClipSpec& clip, const std::string& baseName, std::string* error)
{
    return CachedMedia(clip.Arguments(), baseName + clip.container, error);
}

} // namespace TestSupport

#include "components/swf/FSMovie2.h"

#include "platform/swf/FSEnd.h"
#include "platform/swf/FSException.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Core::Reelmint {

namespace {
constexpr char kWriteError[] = "Cannot write to hader to file";
}

FSMovie2::FSMovie2(const transform::FSBounds& frameSize, float frameRate) : FSMovie(frameSize, frameRate)
{
    signature = "FWS";
    version = 7;
}

FSMovie2::~FSMovie2()
{
    CloseFile();
}

void FSMovie2::CloseFile()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(scratch_.c_str());
    }
}

std::vector<uint8_t> FSMovie2::EncodeHeaderAndPending()
{
    transform::FSCoder coder;
    EncodeHeader(coder, signature, version, static_cast<uint32_t>(fileLength_), frameSize, frameRate,
                 frameCount_);
    for (const auto& tag : objects_) {
        EncodeTag(coder, *tag);
    }
    objects_.clear();
    return coder.Take();
}

void FSMovie2::Write(const std::vector<uint8_t>& bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        CloseFile();
        throw transform::FSException(kWriteError);
    }
}

bool FSMovie2::OpenFile(const std::string& path)
{
    fileLength_ = 0;
    frameCount_ = 0;
    CloseFile();
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    target_ = path;
    scratch_ = ((folder.empty() ? std::filesystem::path(".") : folder) /
                (std::filesystem::path(path).filename().string() + ".XXXXXX"))
                   .string();
    int fd = mkstemp(scratch_.data());
    if (fd >= 0) {
        fchmod(fd, 0644); // a movie for others to play, not a private scratch file
        file_ = fdopen(fd, "wb");
        if (!file_) {
            close(fd);
            std::remove(scratch_.c_str());
        }
    }
    if (!file_) {
        objects_.clear();
        return false;
    }
    // The header's length and frame count are only right after the rewrite at the close.
    std::vector<uint8_t> bytes = EncodeHeaderAndPending();
    fileLength_ = static_cast<int32_t>(bytes.size());
    Write(bytes);
    return true;
}

void FSMovie2::WritePendingTags()
{
    if (!file_) {
        objects_.clear();
        return;
    }
    transform::FSCoder coder;
    for (const auto& tag : objects_) {
        EncodeTag(coder, *tag);
    }
    objects_.clear();
    fileLength_ += static_cast<int32_t>(coder.Position());
    Write(coder.Bytes());
}

void FSMovie2::Finish(int frames)
{
    if (!file_) {
        objects_.clear();
        return;
    }
    frameCount_ = frames;
    transform::FSCoder end;
    EncodeTag(end, transform::FSEnd());
    fileLength_ += static_cast<int32_t>(end.Position());
    Write(end.Bytes());
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        CloseFile();
        throw transform::FSException(kWriteError);
    }
    Write(EncodeHeaderAndPending());
    FILE* file = std::exchange(file_, nullptr);
    if (std::fclose(file) != 0 || std::rename(scratch_.c_str(), target_.c_str()) != 0) {
        std::remove(scratch_.c_str());
        throw transform::FSException(kWriteError);
    }
}

} // namespace Core::Reelmint

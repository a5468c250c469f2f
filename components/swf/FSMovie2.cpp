#include "components/swf/FSMovie2.h"

#include "platform/swf/FSEnd.h"
#include "platform/swf/FSException.h"

#include <cstdio>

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
    file_ = nullptr;
    output_.Abandon();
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
    file_ = output_.Open(path) ? output_.Stream() : nullptr;
    if (!file_) {
        output_.Abandon();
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
    file_ = nullptr;
    if (!output_.Commit()) {
        throw transform::FSException(kWriteError);
    }
}

} // namespace Core::Reelmint

#include "components/swf/VideoStore.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <cstdlib>

namespace Core::Reelmint {

void VideoStore::Setup(double frameRate, EventsMessenger* messenger)
{
    Clear();
    frameRate_ = frameRate;
    messenger_ = messenger;
}

bool VideoStore::MakeFolder()
{
    if (!folder_.empty()) {
        return true;
    }
    constexpr DWORD kLength = 4096;
    std::u16string temp(kLength, u'\0');
    DWORD length = GetTempPathW(kLength, temp.data());
    if (length == 0 || length >= kLength) {
        return false;
    }
    temp.resize(length);
    if (temp.empty()) {
        return false;
    }
    if (temp.back() != u'/') {
        temp.push_back(u'/');
    }
    // Only the user may enter the folder, so the frame files in it are the user's alone.
    const std::u16string folder = Platform::CreatePrivateFolder(temp, u"reelmint-video-");
    if (folder.empty()) {
        return false;
    }
    folder_ = folder + u"/";
    return true;
}

std::unique_ptr<transform::FSDefineVideo> VideoStore::Prepare(int32_t identifier, const std::u16string& name,
                                                              const std::u16string& xml, int32_t width,
                                                              int32_t height, int32_t frames)
{
    auto item = std::make_unique<Item>();
    item->identifier = identifier;
    item->name = name;
    item->frames = frames;
    item->width = width;
    item->height = height;
    auto converter = std::make_unique<VideoConvert>();
    std::u16string folder = MakeFolder() ? folder_ : std::u16string();
    bool prepared = false;
    if (factory_) {
        Com::ComPtr<IQivXMLVideoSource> source = factory_();
        prepared =
            converter->Init(identifier, name, xml, width, height, frameRate_, frames, folder, source.Get());
    } else {
        prepared = converter->Init(identifier, name, xml, width, height, frameRate_, frames, folder);
    }
    if (!prepared) {
        return nullptr;
    }
    converter->SetMessenger(messenger_);
    item->converter = std::move(converter);
    {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(std::move(item));
    }
    return std::make_unique<transform::FSDefineVideo>(identifier, frames, width, height, 0, false, 2);
}

void VideoStore::ConvertAll()
{
    for (size_t i = 0;; ++i) {
        VideoConvert* converter = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (i >= items_.size()) {
                return;
            }
            converter = items_[i]->converter.get();
        }
        if (IsStopped()) {
            return;
        }
        // A converter that is not ready converts nothing but lets go of its source now.
        converter->Convert();
    }
}

void VideoStore::Stop()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& item : items_) {
        item->converter->Stop();
    }
    stopped_.exchange(1);
}

const VideoStore::Item* VideoStore::Find(const std::u16string& name) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& item : items_) {
        if (item->name == name) {
            return item.get();
        }
    }
    return nullptr;
}

size_t VideoStore::Count() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return items_.size();
}

void VideoStore::Clear()
{
    std::vector<std::unique_ptr<Item>> items;
    {
        std::lock_guard<std::mutex> guard(lock_);
        items.swap(items_);
    }
    std::vector<std::u16string> files;
    for (const auto& item : items) {
        files.push_back(item->converter->FrameFile());
    }
    // The readers delete the files they read; the files of runs that failed go here, with the
    // folder, so that nothing of the build stays behind.
    items.clear();
    for (const std::u16string& file : files) {
        if (!file.empty()) {
            DeleteFileW(file.c_str());
        }
    }
    if (!folder_.empty()) {
        RemoveDirectoryW(folder_.substr(0, folder_.size() - 1).c_str());
        folder_.clear();
    }
}

} // namespace Core::Reelmint

#include "suite/QivCutlane/CacheSourceResolver.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"

namespace Qiv {

namespace {

// A file object of the cache, handed back when the resolving is done.
struct FileLease
{
    IQivVideoFilesCache* cache;
    IUnknown* file = nullptr;
    ~FileLease()
    {
        if (file) {
            cache->ReleaseFile(file);
        }
    }
};

} // namespace

SourceResolver ResolveThroughCache(const Com::ComPtr<IUnknown>& cache)
{
    Com::ComPtr<IQivVideoFilesCache> files;
    if (!cache ||
        FAILED(cache->QueryInterface(__uuidof(IQivVideoFilesCache), reinterpret_cast<void**>(files.Put()))) ||
        !files) {
        return nullptr;
    }
    return [files](SourceReader::Settings& source, std::u16string& error) {
        const Com::Bstr name(source.filePath);
        if (!name) {
            error = u"Out of memory.";
            return false;
        }
        // The cache opens what it is given and waits for it; a pipe or a device could block there
        // where no stop reaches, so only regular files are asked of it.
        if (!SourceReader::IsReadableFile(source.filePath, error)) {
            return false;
        }
        FileLease lease{files.Get()};
        HRESULT hr = files->GetFile(name.Get(), &lease.file);
        if (FAILED(hr) || !lease.file) {
            lease.file = nullptr;
            std::u16string reason = Com::TakeErrorDescription();
            error = u"The video files cache cannot open \"" + source.filePath + u"\"" +
                    (reason.empty() ? u"." : u": " + reason);
            return false;
        }
        Com::ComPtr<IVideoFile3> file;
        Com::ComPtr<IQivVideoFileStreams> streams;
        lease.file->QueryInterface(__uuidof(IVideoFile3), reinterpret_cast<void**>(file.Put()));
        lease.file->QueryInterface(__uuidof(IQivVideoFileStreams), reinterpret_cast<void**>(streams.Put()));
        if (!file || !streams) {
            return true; // a cache of another make: the file is there, its tracks count as usual
        }
        // A track the cache does not know (a still picture of a cache that opens them without
        // tracks, say) is left to be found in the file as it would be without the cache.
        const bool videoSet =
            source.videoTrack >= 0 && SUCCEEDED(file->set_videoTrackNumber(source.videoTrack));
        const bool audioSet =
            source.audioTrack >= 0 && SUCCEEDED(file->set_audioTrackNumber(source.audioTrack));
        LONG video = -1, audio = -1;
        if ((videoSet || audioSet) && SUCCEEDED(streams->GetStreamNumbers(&video, &audio))) {
            if (videoSet && video >= 0) {
                source.videoStream = video;
            }
            if (audioSet && audio >= 0) {
                source.audioStream = audio;
            }
        }
        return true;
    };
}

} // namespace Qiv

#pragma once

// The video files cache: parses each file once (on its worker thread that reports progress through
// the _IQivVideoFilesCacheEvents connection point) and hands out file objects and settings
// objects over the parsed data. Its users serialise their calls; the cache keeps its own tables
// under a mutex so that objects handed back from another thread stay consistent.

#include "suite/QivAnyClipConverter/MediaFileProbe.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CQivVideoFilesCache
    : public Com::ComObject<Com::DispatchImpl<IQivVideoFilesCache3>, Com::ConnectionPointContainer>
{
public:
    CQivVideoFilesCache();

    HRESULT STDMETHODCALLTYPE GetFile(BSTR fileName, IUnknown** file) override;
    HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown* file) override;
    HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG count) override;
    HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR fileName, IQivVideoFileSetting** setting) override;
    HRESULT STDMETHODCALLTYPE Clear() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

protected:
    ~CQivVideoFilesCache() override;
    void* FindInterface(REFIID riid) override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    struct Entry
    {
        std::shared_ptr<const ProbedFile> file;
        int filesOut = 0;
        uint64_t lastUse = 0;
    };

    // A file that failed because nothing was found under its name: the parse's item, the name in
    // UTF-8 as it is looked up again, and the failure's error object with its text, which nothing
    // can change, made current at every ask. Never changed once made, so it is read without the
    // mutex.
    struct Missing
    {
        LONG item = 0;
        std::string path;
        Com::ComPtr<IErrorInfo> errorInfo;
    };

    // The parsed data of the file, parsing it first when needed. On failure null, with the text
    // in the thread's error object and the result in *hr.
    std::shared_ptr<const ProbedFile> Parse(std::u16string_view fileName, HRESULT* hr);
    // The failure remembered for a file that is still missing, answered at once with the same
    // result and text as its parse gave; the parse's first progress call follows from the worker.
    void AnswerMissing(const Missing& missing, HRESULT* hr);
    // Runs job on the cache's worker thread, or on a thread of its own while that one is busy;
    // waits for it.
    void RunOnWorker(const std::function<void()>& job);
    // Fires OnProgress on the calling (worker) thread; false when a receiver asked to stop.
    bool FireProgress(LONG item, LONG percent);
    // Forgets the oldest unused files above the limit. Called with mutex_ held.
    void Trim();

    class Worker;

    Com::ConnectionPoint events_;
    std::mutex mutex_;
    // Both found by the caller's name as it stands, without a copy of it.
    std::map<std::u16string, Entry, std::less<>> entries_;
    // Asked for at every ask of a file that is not parsed: hashed, since a project names
    // thousands of files.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };
    std::unordered_map<std::u16string, std::shared_ptr<const Missing>, NameHash, std::equal_to<>> missing_;
    std::vector<std::pair<IUnknown*, std::u16string>> filesOut_;
    uint64_t useClock_ = 0;
    LONG maxCachedFiles_ = 16;
    LONG imageDurationMs_ = 0;
    bool imageDurationSet_ = false;
    LONG parseCount_ = 0;
    // Last, so that it stops before the tables go.
    std::unique_ptr<Worker> worker_;
};

// "As in Input File(s)": the chapters of the clips' files through the files cache. On MKV and MP4
// clips given chapters by ffmpeg the chapters land where ffprobe reports them, shifted by each
// clip's place on the timeline; clips without chapters leave the list empty. With a stand-in
// cache: a marker that cannot be read adds no chapter, a failing count is reported and the next
// clip is still read, and no chapter is added while the cache is locked.

#include "ChaptersPanelSupport.h"

#include "suite/QivClipIO3/tests/ChapterMedia.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivBdVideoWriter/CQivVideoFileWriter.h"
#include "suite/QivEncodeProfiles3/QivDispatchObject.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComCheck.h"
#include "platform/com/ComPtr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace ChaptersTest;

class ChaptersFromFilesTest : public ChaptersFixture
{
protected:
    // A clip of the file lasting length ms at the end of the source line.
    void AddFileClip(const std::string& path, double length)
    {
        TimeLineEditing::SourceLine* line = timeLine_->GetSourceLine();
        const double begin = line->GetLast() ? line->GetLast()->GetEnd() : 0;
        auto* source = TimeLineEditing::VideoSource::FromValues(
            UnicodeString(Platform::Utf8ToUtf16(path).c_str()), 0, length);
        auto* clip = new TimeLineEditing::SourceLineObject(source, true);
        clip->SetBeginRaw(begin, true);
        clip->SetEndRaw(begin + length, true);
        ASSERT_TRUE(line->AddObject(clip));
        panel_->SetCurrentTime(panel_->GetCurrentTime());
    }

    TestSupport::ScratchFolder scratch_{"chapters-from-files"};
};

TEST_F(ChaptersFromFilesTest, ChaptersOfMkvAndMp4ClipsAreWhereFfprobeReportsThem)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    const std::string mkv = scratch_.File("first.mkv");
    const std::string mp4 = scratch_.File("second.mp4");
    const std::string plain = scratch_.File("plain.mkv");
    std::string error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(
        mkv, 4, {{0, 1500, "A"}, {1500, 3250, "B"}, {3250, 4000, "C"}}, &error))
        << error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(mp4, 4, {{0, 2200, "D"}, {2200, 4000, "E"}}, &error))
        << error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(plain, 2, {}, &error)) << error;
    AddFileClip(mkv, 4000);
    AddFileClip(plain, 2000);
    AddFileClip(mp4, 4000);

    std::vector<double> expected;
    for (const auto& [path, begin] : std::vector<std::pair<std::string, double>>{{mkv, 0}, {mp4, 6000}}) {
        for (const ChapterMedia::ProbedChapter& chapter : ChapterMedia::ProbeChapters(path)) {
            expected.push_back(std::floor(begin + chapter.startMs));
        }
    }
    ASSERT_EQ(5u, expected.size());
    ASSERT_TRUE(panel_->AddChapterAt(12345));
    const int steps = undo_.GetCount();
    noted_.events.clear();
    panel_->aAddBySource->Execute();
    const std::vector<double> times = MarkerTimes();
    ASSERT_EQ(expected.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(expected[i], times[i], 1.0) << i;
    }
    EXPECT_EQ(5, panel_->colChapters->GetCount());
    EXPECT_EQ(std::vector<std::string>({"AutoSet(1)", "AutoSet(0)"}), noted_.events);
    EXPECT_EQ(steps + 1, undo_.GetCount()) << "one undo step";
}

TEST_F(ChaptersFromFilesTest, ClipsWithoutChaptersLeaveTheListEmpty)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string plain = scratch_.File("plain.mkv");
    std::string error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(plain, 2, {}, &error)) << error;
    AddFileClip(plain, 2000);
    AddFileClip(scratch_.File("missing.mkv"), 2000);
    ASSERT_TRUE(panel_->AddChapterAt(1000));
    panel_->aAddBySource->Execute();
    EXPECT_TRUE(MarkerTimes().empty());
    EXPECT_EQ(0, panel_->colChapters->GetCount());
    EXPECT_TRUE(panel_->lblDescription->Visible());
}

// ---- A stand-in files cache ----

// Markers of a file; the marker at failingIndex cannot be read, and with failingCount the count
// cannot either.
struct FileMarkers
{
    std::vector<double> times;
    int failingIndex = -1;
    bool failingCount = false;
};

class FakeExtraData : public Qiv::DispatchObject<IQivExtraData>
{
public:
    explicit FakeExtraData(FileMarkers markers) : markers_(std::move(markers)) {}
    HRESULT STDMETHODCALLTYPE get_MarkerCount(LONG* pVal) override
    {
        if (markers_.failingCount) {
            return E_UNEXPECTED;
        }
        *pVal = static_cast<LONG>(markers_.times.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMarker(LONG index, DOUBLE* time, DOUBLE*, BSTR*, BSTR*) override
    {
        if (index == markers_.failingIndex) {
            *time = 999999;
            return E_FAIL;
        }
        *time = markers_.times.at(static_cast<size_t>(index));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddMarker(DOUBLE, DOUBLE, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearMarkers() override { return E_NOTIMPL; }

private:
    FileMarkers markers_;
};

class FakeFile : public CQivVideoFileWriter<IQivVideoFileTemplate>
{
public:
    explicit FakeFile(FileMarkers markers) : CQivVideoFileWriter(u"FakeFile"), markers_(std::move(markers)) {}
    HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override
    {
        *pVal = static_cast<IQivExtraData*>(new FakeExtraData(markers_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloseFile() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG, IUnknown**) override { return E_NOTIMPL; }

private:
    FileMarkers markers_;
};

// The files of the stand-in cache by name, and the files it handed out and took back.
struct FakeCacheState
{
    std::map<std::u16string, FileMarkers> files;
    int out = 0;
    int released = 0;
};

FakeCacheState& CacheState()
{
    static FakeCacheState state;
    return state;
}

class FakeFilesCache : public Qiv::DispatchObject<IQivVideoFilesCache3>
{
public:
    HRESULT STDMETHODCALLTYPE GetFile(BSTR fileName, IUnknown** file) override
    {
        *file = nullptr;
        auto found = CacheState().files.find(
            std::u16string(reinterpret_cast<const char16_t*>(fileName), SysStringLen(fileName)));
        if (found == CacheState().files.end()) {
            return E_FAIL;
        }
        ++CacheState().out;
        *file = static_cast<IQivVideoFileTemplate*>(new FakeFile(found->second));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown* file) override
    {
        ++CacheState().released;
        file->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR, IQivVideoFileSetting**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return E_INVALIDARG; }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return S_FALSE; }

protected:
    void* FindInterface(REFIID riid) override
    {
        return riid == __uuidof(IQivVideoFilesCache) ? static_cast<IQivVideoFilesCache*>(this) : nullptr;
    }
};

constexpr CLSID kFakeFilesCache = Platform::GuidLiteral("{6D1E2B47-93A8-4C5F-B0D6-2F8E7A1C9B34}");

HRESULT MakeFakeFilesCache(REFIID riid, void** object)
{
    auto* cache = new FakeFilesCache;
    const HRESULT hr = cache->QueryInterface(riid, object);
    cache->Release();
    return hr;
}

// Tries the files cache's lock from another thread whenever a marker changes, and notes whether
// it was free within ten seconds: a free lock is taken at once however busy the machine, while
// one held across the change stays held for as long as this waits.
class LockProbe : public NullTimeLineEventsReceiver
{
public:
    explicit LockProbe(TimeLineEditing::VideoFilesCache* cache) : cache_(cache) {}
    ~LockProbe()
    {
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    void OnMarkerChange(TimeLineObject*, bool before) override
    {
        if (before) {
            return;
        }
        auto taken = std::make_shared<std::atomic<bool>>(false);
        threads_.emplace_back([cache = cache_, taken] {
            if (cache->Lock()) {
                cache->Unlock();
            }
            *taken = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*taken && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++changes;
        blocked += *taken ? 0 : 1;
    }
    int changes = 0;
    int blocked = 0;

private:
    TimeLineEditing::VideoFilesCache* cache_;
    std::vector<std::thread> threads_;
};

class ChaptersFromFakeCacheTest : public ChaptersFromFilesTest
{
protected:
    void SetUp() override
    {
        ChaptersFromFilesTest::SetUp();
        Com::RegisterBuiltinClass(kFakeFilesCache, &MakeFakeFilesCache);
        cache_ = std::make_unique<TimeLineEditing::VideoFilesCache>(kFakeFilesCache);
        ASSERT_TRUE(cache_->IsValid());
        real_ = TimeLineEditing::gVideoFilesCache;
        TimeLineEditing::gVideoFilesCache = cache_.get();
    }
    void TearDown() override
    {
        TimeLineEditing::gVideoFilesCache = real_;
        cache_.reset();
        ChaptersFromFilesTest::TearDown();
    }
    void AddFakeClip(const std::u16string& name, double length, FileMarkers markers)
    {
        CacheState().files[name] = std::move(markers);
        AddFileClip(Platform::Utf16ToUtf8(name), length);
    }

    std::unique_ptr<TimeLineEditing::VideoFilesCache> cache_;
    TimeLineEditing::VideoFilesCache* real_ = nullptr;
};

TEST_F(ChaptersFromFakeCacheTest, AMarkerThatCannotBeReadAddsNoChapter)
{
    AddFakeClip(u"/a.mkv", 10000, {{1000, 4000, 7000}, 1, false});
    AddFakeClip(u"/b.mkv", 10000, {{2000}, -1, false});
    panel_->aAddBySource->Execute();
    EXPECT_EQ(std::vector<double>({1000, 7000, 12000}), MarkerTimes());
    EXPECT_EQ(2, CacheState().out);
    EXPECT_EQ(2, CacheState().released) << "every file is handed back";
}

TEST_F(ChaptersFromFakeCacheTest, AFailingCountIsReportedAndTheNextClipIsStillRead)
{
    std::vector<std::u16string> reports;
    Com::CheckReporter previous =
        Com::SetCheckReporter([&](const std::u16string& m) { reports.push_back(m); });
    AddFakeClip(u"/a.mkv", 10000, {{1000}, -1, true});
    AddFakeClip(u"/b.mkv", 10000, {{3000}, -1, false});
    panel_->aAddBySource->Execute();
    Com::SetCheckReporter(previous);
    EXPECT_EQ(std::vector<double>({13000}), MarkerTimes());
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::u16string::npos, reports[0].find(u"this->get_MarkerCount((long*)&pVal)"));
    EXPECT_EQ(2, CacheState().released);
}

TEST_F(ChaptersFromFakeCacheTest, ChaptersAreAddedWithTheCacheUnlocked)
{
    AddFakeClip(u"/a.mkv", 10000, {{1000, 4000, 7000}, -1, false});
    AddFakeClip(u"/b.mkv", 10000, {{2000, 5000}, -1, false});
    LockProbe probe(cache_.get());
    timeLine_->GetEventsDispatcher()->AddReceiver(&probe);
    panel_->aAddBySource->Execute();
    timeLine_->GetEventsDispatcher()->RemoveReceiver(&probe);
    EXPECT_EQ(5u, MarkerTimes().size());
    EXPECT_GT(probe.changes, 0);
    EXPECT_EQ(0, probe.blocked) << "a chapter was added while the files cache was locked";
}

TEST_F(ChaptersFromFakeCacheTest, TheLimitStopsEachFileButLaterFilesAreStillVisited)
{
    BoxCloser boxes;
    std::vector<double> many;
    for (int i = 0; i < 99; ++i) {
        many.push_back(1000.0 * i);
    }
    AddFakeClip(u"/a.mkv", 100000, {many, -1, false});
    AddFakeClip(u"/b.mkv", 10000, {{1000, 5000}, -1, false});
    AddFakeClip(u"/c.mkv", 10000, {{2000}, -1, false});
    panel_->aAddBySource->Execute();
    EXPECT_EQ(100, timeLine_->GetMarkers()->GetCount());
    // One message for the second file (its second marker) and one for the third.
    EXPECT_EQ(2u, boxes.texts.size());
    EXPECT_EQ(3, CacheState().released);
}

} // namespace

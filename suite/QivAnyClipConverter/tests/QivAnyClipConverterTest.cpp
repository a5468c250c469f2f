// The files caches through their class identifiers, on files made by the ffmpeg command and
// compared with what ffprobe says about them.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivAnyClipConverter/MediaFileProbe.h"
#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchParams.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <ctime>

using Com::ComPtr;

namespace {

// Records the progress events; sets the cancel flag when asked to.
class ProgressSink : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
public:
    struct Event
    {
        LONG item;
        LONG percent;
        std::thread::id thread;
    };
    std::vector<Event> events;
    bool cancel = false;
    // While set, each event waits in the receiver until it is cleared.
    std::atomic<bool> hold{false};
    std::mutex eventsLock; // receivers may be called from several threads at once

    size_t Count()
    {
        std::lock_guard hold(eventsLock);
        return events.size();
    }

protected:
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT*) override
    {
        if (member != DISPID_QivVideoFilesCacheOnProgress || params.cArgs != 3) {
            return DISP_E_MEMBERNOTFOUND;
        }
        Com::DispatchParams args(&params);
        LONG item = 0;
        LONG percent = 0;
        args.GetLong(0, &item);
        args.GetLong(1, &percent);
        {
            std::lock_guard hold(eventsLock);
            events.push_back({item, percent, std::this_thread::get_id()});
        }
        if (cancel && params.rgvarg[0].vt == (VT_I2 | VT_BYREF)) {
            *params.rgvarg[0].piVal = -1;
        }
        TestSupport::WaitFor([&] { return !hold.load(); });
        return S_OK;
    }
};

class FilesCacheTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivVideoFilesCache), cache_.PutVoid()),
                  S_OK);
    }

    ComPtr<IVideoFile3> Open(const std::string& fixture, ComPtr<IUnknown>* file)
    {
        EXPECT_EQ(cache_->GetFile(Com::Bstr(MediaFixtures::Path16(fixture)).Get(), file->Put()), S_OK);
        ComPtr<IVideoFile3> video;
        if (*file) {
            EXPECT_EQ(file->As(&video), S_OK);
        }
        return video;
    }

    ComPtr<IQivVideoFileSetting> Setting(const std::string& fixture)
    {
        ComPtr<IQivVideoFileSetting> setting;
        EXPECT_EQ(cache_->GetFileSetting(Com::Bstr(MediaFixtures::Path16(fixture)).Get(), setting.Put()),
                  S_OK);
        return setting;
    }

    // A new sink for the cache's progress events, connected until Disconnect.
    ProgressSink* Connect()
    {
        auto* sink = new ProgressSink;
        *sinkRef_.Put() = sink;
        EXPECT_EQ(Com::Advise(cache_.Get(), DIID__IQivVideoFilesCacheEvents, sinkRef_.Get(), &cookie_), S_OK);
        return sink;
    }

    void Disconnect()
    {
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(cache_.As(&container), S_OK);
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(DIID__IQivVideoFilesCacheEvents, point.Put()), S_OK);
        EXPECT_EQ(point->Unadvise(cookie_), S_OK);
    }

    ComPtr<IQivVideoFilesCache> cache_;
    ComPtr<IDispatch> sinkRef_;
    DWORD cookie_ = 0;
};

TEST_F(FilesCacheTest, TrackCountsAndDurationsMatchFfprobe)
{
    for (const char* fixture : {"mp4", "wav", "twoaudio", "audioonly", "silent"}) {
        SCOPED_TRACE(fixture);
        const auto streams = MediaFixtures::Streams(MediaFixtures::Path(fixture));
        ComPtr<IUnknown> file;
        ComPtr<IVideoFile3> video = Open(fixture, &file);
        ASSERT_TRUE(video);
        LONG videoCount = -5;
        LONG audioCount = -5;
        ASSERT_EQ(video->get_videoTracksCount(&videoCount), S_OK);
        ASSERT_EQ(video->get_audioTracksCount(&audioCount), S_OK);
        EXPECT_EQ(videoCount, MediaFixtures::Count(streams, "video"));
        EXPECT_EQ(audioCount, MediaFixtures::Count(streams, "audio"));
        LONG videoTrack = -5;
        LONG audioTrack = -5;
        video->get_videoTrackNumber(&videoTrack);
        video->get_audioTrackNumber(&audioTrack);
        EXPECT_EQ(videoTrack, videoCount > 0 ? 0 : -1);
        EXPECT_EQ(audioTrack, audioCount > 0 ? 0 : -1);
        double duration = -1;
        if (videoCount > 0) {
            ASSERT_EQ(video->get_videoDuration(&duration), S_OK);
            EXPECT_NEAR(duration, MediaFixtures::FirstDuration(streams, "video"), 0.5);
        }
        if (audioCount > 0) {
            ASSERT_EQ(video->get_audioDuration(&duration), S_OK);
            EXPECT_NEAR(duration, MediaFixtures::FirstDuration(streams, "audio"), 0.5);
        }

        ComPtr<IQivVideoFileSetting> setting = Setting(fixture);
        ASSERT_TRUE(setting);
        LONG count = -5;
        setting->get_videoTracksCount(&count);
        EXPECT_EQ(count, videoCount);
        setting->get_audioTracksCount(&count);
        EXPECT_EQ(count, audioCount);
        if (audioCount > 1) {
            int audioSeen = 0;
            for (const auto& stream : streams) {
                if (stream.type == "audio") {
                    ASSERT_EQ(setting->get_audioDuration(audioSeen++, &duration), S_OK);
                    EXPECT_NEAR(duration, stream.durationMs, 0.5);
                }
            }
        }
        EXPECT_EQ(setting->get_audioDuration(audioCount, &duration), E_INVALIDARG);
        VARIANT_BOOL seek = VARIANT_FALSE;
        ASSERT_EQ(setting->get_SeekEnabled(&seek), S_OK);
        EXPECT_EQ(seek, VARIANT_TRUE);
        EXPECT_EQ(cache_->ReleaseFile(file.Detach()), S_OK);
    }
}

TEST_F(FilesCacheTest, ProgramsBecomeTitlesWithTheirOwnAudio)
{
    ComPtr<IQivVideoFileSetting> setting = Setting("programs");
    ASSERT_TRUE(setting);
    LONG count = 0;
    setting->get_videoTracksCount(&count);
    ASSERT_EQ(count, 2);
    ComPtr<IQivVideoFileSetting2> setting2;
    ASSERT_EQ(setting.As(&setting2), S_OK);
    for (LONG title = 0; title < 2; ++title) {
        SCOPED_TRACE(title);
        ASSERT_EQ(setting2->SelectVideoTrack(title), S_OK);
        setting->get_audioTracksCount(&count);
        EXPECT_EQ(count, 1);
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(setting->get_videoFormat(title, unknown.Put()), S_OK);
        ComPtr<IQivVideoFormat> format;
        ASSERT_EQ(unknown.As(&format), S_OK);
        LONG width = 0;
        format->get_Width(&width);
        EXPECT_EQ(width, title == 0 ? 64 : 32);
    }
    EXPECT_EQ(setting2->SelectVideoTrack(2), E_INVALIDARG);

    // The file object switches its audio with the title.
    ComPtr<IUnknown> file;
    ComPtr<IVideoFile3> video = Open("programs", &file);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->set_videoTrackNumber(1), S_OK);
    LONG audio = -5;
    video->get_audioTrackNumber(&audio);
    EXPECT_EQ(audio, 0);
    EXPECT_EQ(video->set_videoTrackNumber(2), E_INVALIDARG);
    EXPECT_EQ(cache_->ReleaseFile(file.Detach()), S_OK);
}

TEST_F(FilesCacheTest, FormatsAndLanguagesDescribeTheTracks)
{
    ComPtr<IQivVideoFileSetting> setting = Setting("twoaudio");
    ASSERT_TRUE(setting);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(setting->get_videoFormat(0, unknown.Put()), S_OK);
    ComPtr<IQivVideoFormat> video;
    ASSERT_EQ(unknown.As(&video), S_OK);
    LONG width = 0;
    LONG height = 0;
    double rate = 0;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_FrameRate(&rate);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_DOUBLE_EQ(rate, 25.0);

    ASSERT_EQ(setting->get_audioFormat(1, unknown.Put()), S_OK);
    ComPtr<IQivAudioFormat> audio;
    ASSERT_EQ(unknown.As(&audio), S_OK);
    LONG sampleRate = 0;
    LONG channels = 0;
    audio->get_SampleRate(&sampleRate);
    audio->get_Channels(&channels);
    EXPECT_EQ(sampleRate, 44100);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(setting->get_audioFormat(-1, unknown.Put()), E_INVALIDARG);
    EXPECT_FALSE(unknown);

    ComPtr<IQivLanguageSetting> languages;
    ASSERT_EQ(setting.As(&languages), S_OK);
    const char16_t* expected[] = {u"eng", u"ger"};
    for (LONG track = 0; track < 2; ++track) {
        VARIANT_BOOL exists = VARIANT_FALSE;
        ASSERT_EQ(languages->get_LanguageCodeExists(track, &exists), S_OK);
        EXPECT_EQ(exists, VARIANT_TRUE);
        Com::Bstr text;
        ASSERT_EQ(languages->get_LanguageText(track, text.Out()), S_OK);
        EXPECT_EQ(text.Str(), expected[track]);
    }
}

TEST_F(FilesCacheTest, UnreadableFilesFailWithATextAndNoObject)
{
    for (const std::u16string& name : {std::u16string(u"/nonexistent/clip.mp4"), std::u16string()}) {
        ComPtr<IUnknown> file;
        EXPECT_EQ(cache_->GetFile(Com::Bstr(name).Get(), file.Put()), E_FAIL);
        EXPECT_FALSE(file);
        EXPECT_FALSE(Com::TakeErrorDescription().empty());
        ComPtr<IQivVideoFileSetting> setting;
        EXPECT_EQ(cache_->GetFileSetting(Com::Bstr(name).Get(), setting.Put()), E_FAIL);
        EXPECT_FALSE(setting);
    }
    // A name that libavformat would read as a protocol is opened as a path, and so not found.
    ComPtr<IUnknown> file;
    EXPECT_EQ(cache_->GetFile(Com::Bstr(u"concat:" + MediaFixtures::Path16("wav")).Get(), file.Put()),
              E_FAIL);
}

// A file that is not there is answered without libavformat, with the text its opening gives, at
// the first ask and again while it is still missing, whichever way the look-up fails; a caller
// that changes the error object it was given does not change the next caller's.
TEST_F(FilesCacheTest, MissingFilesGetTheTextOfTheirOpening)
{
    TestSupport::ScratchFolder folder{"missing-texts"};
    const std::string plain = folder.File("plain.txt");
    std::ofstream(plain) << "text";
    const std::string link = folder.File("dangling.mp4");
    std::filesystem::create_symlink(folder.File("gone.mp4"), link);
    const struct
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"in a folder that is not there", "/nonexistent-folder/clip.mp4"},
        {"below a plain file", plain + "/clip.mp4"},
        {"a link to nothing", link},
        {"no name", ""},
    };
    for (const auto& c : cases) {
        const std::u16string name = Platform::Utf8ToUtf16(c.path);
        const std::u16string opened = ProbeMediaFile(name, 0, {}).error;
        ASSERT_FALSE(opened.empty()) << c.what;
        for (int ask = 0; ask < 3; ++ask) {
            ComPtr<IQivVideoFileSetting> setting;
            EXPECT_EQ(cache_->GetFileSetting(Com::Bstr(name).Get(), setting.Put()), E_FAIL) << c.what;
            ComPtr<IErrorInfo> info;
            ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK) << c.what;
            Com::Bstr text;
            info->GetDescription(text.Out());
            EXPECT_EQ(Platform::Utf16ToUtf8(text.Str()), Platform::Utf16ToUtf8(opened))
                << c.what << ", ask " << ask;
            ComPtr<ICreateErrorInfo> change;
            if (SUCCEEDED(info->QueryInterface(__uuidof(ICreateErrorInfo), change.PutVoid())) && change) {
                change->SetDescription(const_cast<LPOLESTR>(u"changed by a caller"));
            }
        }
    }
}

TEST_F(FilesCacheTest, ReleaseFileTakesBackOnlyItsOwnObjects)
{
    ComPtr<IQivVideoFilesCache> other;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFilesCache),
                               other.PutVoid()),
              S_OK);
    ComPtr<IUnknown> file;
    ASSERT_EQ(other->GetFile(Com::Bstr(MediaFixtures::Path16("wav")).Get(), file.Put()), S_OK);
    EXPECT_EQ(cache_->ReleaseFile(file.Get()), E_INVALIDARG);
    EXPECT_EQ(cache_->ReleaseFile(nullptr), E_POINTER);
    EXPECT_EQ(other->ReleaseFile(file.Detach()), S_OK);
}

TEST_F(FilesCacheTest, ProgressEventsComeFromAWorkerAndCanStopTheParse)
{
    ProgressSink* sink = Connect();

    sink->cancel = true;
    ComPtr<IUnknown> file;
    EXPECT_EQ(cache_->GetFile(Com::Bstr(MediaFixtures::Path16("mp4")).Get(), file.Put()), E_ABORT);
    EXPECT_FALSE(file);
    ASSERT_EQ(sink->events.size(), 1u);

    sink->cancel = false;
    sink->events.clear();
    ASSERT_EQ(cache_->GetFile(Com::Bstr(MediaFixtures::Path16("mp4")).Get(), file.Put()), S_OK);
    ASSERT_EQ(sink->events.size(), 3u);
    EXPECT_EQ(sink->events[0].percent, 0);
    EXPECT_EQ(sink->events[1].percent, 50);
    EXPECT_EQ(sink->events[2].percent, 100);
    EXPECT_EQ(sink->events[0].item, 2);
    EXPECT_NE(sink->events[0].thread, std::this_thread::get_id());

    // A parsed file is not parsed again.
    sink->events.clear();
    ComPtr<IQivVideoFileSetting> setting;
    EXPECT_EQ(cache_->GetFileSetting(Com::Bstr(MediaFixtures::Path16("mp4")).Get(), setting.Put()), S_OK);
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(cache_->ReleaseFile(file.Detach()), S_OK);

    Disconnect();
}

// Two callers asking in runs at once, as a save's thread and its picture's thread do: every ask
// is answered, each progress call comes from a thread other than its caller's, and a missing file
// asked again gives its first parse's item.
TEST_F(FilesCacheTest, RunsOfAsksFromTwoThreadsAreEachAnswered)
{
    ProgressSink* sink = Connect();

    TestSupport::ScratchFolder folder{"asks-in-runs"};
    constexpr int kFiles = 150;
    std::atomic<int> wrong{0};
    auto ask = [&](int caller) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int round = 0; round < 2; ++round) {
            // A pause longer than the worker keeps looking for work, so that it sleeps and must
            // be woken for the next run.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            for (int i = 0; i < kFiles; ++i) {
                const std::string path =
                    folder.File("c" + std::to_string(caller) + "-" + std::to_string(i) + ".mp4");
                ComPtr<IUnknown> file;
                if (cache_->GetFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get(), file.Put()) != E_FAIL) {
                    ++wrong;
                }
            }
        }
        CoUninitialize();
    };
    std::thread first(ask, 1);
    std::thread second(ask, 2);
    const std::thread::id callers[] = {first.get_id(), second.get_id()};
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);

    // One call at 0 per ask, none from a caller's own thread; each item twice (its parse and
    // the remembered answer, whose call may come after the answer).
    EXPECT_TRUE(TestSupport::WaitFor([&] { return sink->Count() >= 4u * kFiles; }));
    ASSERT_EQ(sink->Count(), 4u * kFiles);
    std::map<LONG, int> items;
    for (const ProgressSink::Event& event : sink->events) {
        EXPECT_EQ(event.percent, 0);
        EXPECT_NE(event.thread, callers[0]);
        EXPECT_NE(event.thread, callers[1]);
        ++items[event.item];
    }
    EXPECT_EQ(items.size(), 2u * kFiles);
    for (const auto& [item, count] : items) {
        EXPECT_EQ(count, 2) << "item " << item;
    }

    Disconnect();
}

// A file that is not there fails at once, and asked again while it is still missing, the caller
// gets the same failure without a parse; receivers see that parse's first progress call from the
// worker each time. Once the file is made, it is read.
TEST_F(FilesCacheTest, MissingFilesAreParsedAgainOnlyOnceTheyAppear)
{
    ProgressSink* sink = Connect();

    TestSupport::ScratchFolder folder{"missing-files"};
    const std::string path = folder.File("later.wav");
    const Com::Bstr name(Platform::Utf8ToUtf16(path));
    ComPtr<IUnknown> file;
    ASSERT_EQ(cache_->GetFile(name.Get(), file.Put()), E_FAIL);
    const std::u16string firstText = Com::TakeErrorDescription();
    EXPECT_NE(firstText.find(u"Couldn't open the file"), std::u16string::npos);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return sink->Count() >= 1u; }));
    ASSERT_EQ(sink->Count(), 1u);
    const LONG firstItem = sink->events[0].item;

    // Asked again through both members: the same item, result and text, and no parse.
    sink->events.clear();
    EXPECT_EQ(cache_->GetFile(name.Get(), file.Put()), E_FAIL);
    EXPECT_EQ(Com::TakeErrorDescription(), firstText);
    ComPtr<IQivVideoFileSetting> setting;
    EXPECT_EQ(cache_->GetFileSetting(name.Get(), setting.Put()), E_FAIL);
    EXPECT_EQ(Com::TakeErrorDescription(), firstText);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return sink->Count() >= 2u; }));
    ASSERT_EQ(sink->Count(), 2u);
    for (const ProgressSink::Event& event : sink->events) {
        EXPECT_EQ(event.item, firstItem);
        EXPECT_EQ(event.percent, 0);
        EXPECT_NE(event.thread, std::this_thread::get_id());
    }

    // The answer is given before the receivers hear of it: a receiver that asks to stop changes
    // nothing, and the caller does not wait for a receiver that is slow to return.
    sink->events.clear();
    sink->cancel = true;
    sink->hold = true;
    std::atomic<int> answered{0};
    std::thread asker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int ask = 0; ask < 3; ++ask) {
            ComPtr<IUnknown> none;
            if (cache_->GetFile(name.Get(), none.Put()) == E_FAIL &&
                Com::TakeErrorDescription() == firstText) {
                ++answered;
            }
        }
        CoUninitialize();
    });
    const std::thread::id askerThread = asker.get_id();
    EXPECT_TRUE(TestSupport::WaitFor([&] { return answered.load() == 3; }))
        << "the caller waited for the receiver";
    EXPECT_LE(sink->Count(), 1u);
    sink->hold = false;
    asker.join();
    EXPECT_EQ(answered.load(), 3);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return sink->Count() >= 3u; }));
    ASSERT_EQ(sink->Count(), 3u);
    for (const ProgressSink::Event& event : sink->events) {
        EXPECT_EQ(event.item, firstItem);
        EXPECT_NE(event.thread, askerThread);
    }
    sink->cancel = false;

    // A file that is there but cannot be read is parsed at every ask.
    const std::string broken = folder.File("broken.mp4");
    std::ofstream(broken) << "not a media file";
    const Com::Bstr brokenName(Platform::Utf8ToUtf16(broken));
    sink->events.clear();
    EXPECT_EQ(cache_->GetFile(brokenName.Get(), file.Put()), E_FAIL);
    EXPECT_EQ(cache_->GetFile(brokenName.Get(), file.Put()), E_FAIL);
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_NE(sink->events[0].item, sink->events[1].item);

    // The missing file made between asks is read.
    std::filesystem::copy_file(MediaFixtures::Path("wav"), path);
    sink->events.clear();
    ASSERT_EQ(cache_->GetFile(name.Get(), file.Put()), S_OK);
    ASSERT_EQ(sink->events.size(), 3u);
    EXPECT_GT(sink->events[0].item, firstItem);
    EXPECT_EQ(sink->events[2].percent, 100);
    EXPECT_EQ(cache_->ReleaseFile(file.Detach()), S_OK);

    Disconnect();
}

TEST_F(FilesCacheTest, ImageDurationMakesStillPicturesVideo)
{
    ComPtr<IQivVideoFilesCache3> cache3;
    ASSERT_EQ(cache_.As(&cache3), S_OK);
    LONG count = -5;
    {
        ComPtr<IQivVideoFileSetting> setting = Setting("png");
        ASSERT_TRUE(setting);
        setting->get_videoTracksCount(&count);
        EXPECT_EQ(count, 0);
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 3000;
    ASSERT_EQ(cache3->SetAdditionalParam(Com::Bstr(u"SetImageDuration").Get(), value), S_OK);
    EXPECT_EQ(cache3->SetAdditionalParam(Com::Bstr(u"NoSuchOption").Get(), value), E_INVALIDARG);
    ComPtr<IUnknown> file;
    ComPtr<IVideoFile3> video = Open("png", &file);
    ASSERT_TRUE(video);
    video->get_videoTracksCount(&count);
    EXPECT_EQ(count, 1);
    double duration = 0;
    video->get_videoDuration(&duration);
    EXPECT_DOUBLE_EQ(duration, 3000.0);
    EXPECT_EQ(cache_->ReleaseFile(file.Detach()), S_OK);
    EXPECT_EQ(cache_->SetMaxCachedFiles(3), S_OK);
    EXPECT_EQ(cache_->SetMaxCachedFiles(0), E_INVALIDARG);
}

class ImageCacheTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivImageFilesCache), cache_.PutVoid()),
                  S_OK);
    }
    ComPtr<IQivImageFilesCache> cache_;
};

TEST_F(ImageCacheTest, PicturesComeAsBottomUpBgraFramesOfTheAskedSize)
{
    struct Case
    {
        LONG width, height, expectWidth, expectHeight;
    } cases[] = {{-1, -1, 40, 30}, {20, -1, 20, 15}, {-1, 60, 80, 60}, {10, 10, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(
            cache_->GetImage(Com::Bstr(MediaFixtures::Path16("png")).Get(), c.width, c.height, unknown.Put()),
            S_OK);
        ComPtr<IQivUncompressedVideoFrame> frame;
        ASSERT_EQ(unknown.As(&frame), S_OK);
        LONG width = 0;
        LONG height = 0;
        LONG space = 0;
        LONG size = 0;
        frame->get_Width(&width);
        frame->get_Height(&height);
        frame->get_ColorSpace(&space);
        frame->get_BufferSize(&size);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
        EXPECT_EQ(space, static_cast<LONG>(0x80000040));
        EXPECT_EQ(size, width * height * 4);
        ComPtr<IUnknown> again;
        ASSERT_EQ(
            cache_->GetImage(Com::Bstr(MediaFixtures::Path16("png")).Get(), c.width, c.height, again.Put()),
            S_OK);
        EXPECT_EQ(again.Get(), unknown.Get());
    }
}

TEST_F(ImageCacheTest, RowsAreStoredBottomFirst)
{
    // A picture whose top half is red and bottom half blue.
    std::string path = (MediaFixtures::Folder() / "halves.png").string();
    TestSupport::MakeMedia({"-f", "lavfi", "-i", "color=red:size=4x4", "-f", "lavfi", "-i",
                            "color=blue:size=4x4", "-filter_complex", "vstack", "-frames:v", "1", "-pix_fmt",
                            "rgb24"},
                           path);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(cache_->GetImage(Com::Bstr(Platform::Utf8ToUtf16(path)).Get(), -1, -1, unknown.Put()), S_OK);
    ComPtr<IQivUncompressedVideoFrame> frame;
    ASSERT_EQ(unknown.As(&frame), S_OK);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    ASSERT_NE(buffer, nullptr);
    // First row in memory is the bottom row: blue (bytes blue, green, red, alpha; the colour source is
    // converted from YUV, so the levels are near 0 and 255).
    EXPECT_GT(buffer[0], 0xF0);
    EXPECT_LT(buffer[2], 0x10);
    // Last row in memory is the top row: red.
    const size_t last = 7 * 4 * 4;
    EXPECT_LT(buffer[last + 0], 0x10);
    EXPECT_GT(buffer[last + 2], 0xF0);
}

TEST_F(ImageCacheTest, BadInputFails)
{
    ComPtr<IUnknown> picture;
    EXPECT_EQ(cache_->GetImage(Com::Bstr(u"/nonexistent.png").Get(), -1, -1, picture.Put()), E_FAIL);
    EXPECT_FALSE(picture);
    EXPECT_FALSE(Com::TakeErrorDescription().empty());
    EXPECT_EQ(cache_->GetImage(Com::Bstr(MediaFixtures::Path16("wav")).Get(), -1, -1, picture.Put()), E_FAIL);
    EXPECT_EQ(cache_->GetImage(Com::Bstr(MediaFixtures::Path16("png")).Get(), 0, -1, picture.Put()),
              E_INVALIDARG);
    EXPECT_EQ(cache_->GetImage(Com::Bstr(MediaFixtures::Path16("png")).Get(), -1, -7, picture.Put()),
              E_INVALIDARG);
    EXPECT_EQ(cache_->Clear(), S_OK);
}

// The threads of this process, by their kernel identifiers.
std::set<pid_t> ProcessThreads()
{
    std::set<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return threads;
}

// The processor time a thread of this process has used, in nanoseconds (the kernel's per-thread
// clock, addressed by the thread's identifier as pthread_getcpuclockid does); -1 once it ended.
long long ThreadCpuNs(pid_t thread)
{
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(thread) << 3) | 6);
    timespec used{};
    if (clock_gettime(clock, &used) != 0) {
        return -1;
    }
    return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

} // namespace

// Between asks the cache's worker sleeps: over idle stretches after each answer, its thread
// uses next to no processor time (it does not look for the next ask in a loop).
TEST_F(FilesCacheTest, TheWorkerUsesNoProcessorTimeWhileIdle)
{
    // With a receiver, the asks' events are sent by the worker.
    ProgressSink* sink = Connect();
    TestSupport::ScratchFolder folder{"idle-worker"};
    const Com::Bstr name(Platform::Utf8ToUtf16(folder.File("absent.wav")));
    const std::set<pid_t> before = ProcessThreads();
    ComPtr<IUnknown> file;
    ASSERT_EQ(cache_->GetFile(name.Get(), file.Put()), E_FAIL);
    std::vector<pid_t> started;
    for (pid_t thread : ProcessThreads()) {
        if (!before.count(thread)) {
            started.push_back(thread);
        }
    }
    ASSERT_FALSE(started.empty()) << "the first ask started no worker";
    auto workerCpu = [&] {
        long long total = 0;
        for (pid_t thread : started) {
            total += std::max(0LL, ThreadCpuNs(thread));
        }
        return total;
    };

    constexpr int kAsks = 40;
    long long idleCpu = 0;
    std::chrono::steady_clock::duration idleWall{};
    for (int i = 0; i < kAsks; ++i) {
        // A file not asked for before is parsed on the worker.
        const Com::Bstr other(Platform::Utf8ToUtf16(folder.File("absent" + std::to_string(i) + ".wav")));
        const size_t heard = sink->Count();
        ASSERT_EQ(cache_->GetFile(other.Get(), file.Put()), E_FAIL);
        // The answer comes at once and its event after it, from the worker: the idle stretch
        // begins once the event is in.
        ASSERT_TRUE(TestSupport::WaitFor([&] { return sink->Count() > heard; })) << "no event for ask " << i;
        const long long cpuStart = workerCpu();
        const auto wallStart = std::chrono::steady_clock::now();
        // The idle stretch measured: no ask is made during it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        idleCpu += workerCpu() - cpuStart;
        idleWall += std::chrono::steady_clock::now() - wallStart;
    }
    Com::TakeErrorDescription();
    const long long idleWallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(idleWall).count();
    // Going to sleep after an answer takes microseconds; looking for work would take a share of
    // every stretch.
    EXPECT_LT(idleCpu, idleWallNs / 50)
        << "worker time " << idleCpu << " ns over " << idleWallNs << " ns idle";
}

// The files cache's file objects as file templates: a clip's chapters come out as the markers of
// its extra data, and a sound-only file answers a template that reads its sound and has none.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"
#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/tests/ChapterMedia.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Com::ComPtr;

// Each test runs in its own COM apartment with a fresh cache and asks one file object for its
// template, then the template for its extra data and that for its markers. The file object goes
// back to the cache before TearDown drops the cache itself.
class FileChaptersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL,
                                         __uuidof(IQivVideoFilesCache), cache_.PutVoid()));
    }
    void TearDown() override
    {
        // Must come before CoUninitialize: left to the member's destructor, the last release would
        // run after COM was shut down on this thread.
        cache_.Reset();
        CoUninitialize();
    }
    ComPtr<IUnknown> GetFile(const std::u16string& path)
    {
        ComPtr<IUnknown> file;
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
        // result; callers check the pointer themselves.
        EXPECT_EQ(S_OK, cache_->GetFile(Com::Bstr(path).Get(), file.Put()));
        return file;
    }

    ComPtr<IQivVideoFilesCache> cache_;
    TestSupport::ScratchFolder scratch_{"file-chapters"};
};

TEST_F(FileChaptersTest, AFilesChaptersAreTheMarkersOfItsTemplatesExtraData)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string path = scratch_.File("chapters.mkv");
    std::string error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(path, 3, {{0, 1000, "One"}, {1000, 3000, "Two"}}, &error))
        << error;
    ComPtr<IUnknown> file = GetFile(Platform::Utf8ToUtf16(path));
    ASSERT_TRUE(file);
    ComPtr<IQivVideoFileTemplate> fileTemplate;
    ASSERT_EQ(S_OK, file.As(&fileTemplate));
    ComPtr<IQivVideoFileTemplate> again;
    ASSERT_EQ(S_OK, file.As(&again));
    EXPECT_EQ(fileTemplate.Get(), again.Get()) << "one template for the file object";

    ComPtr<IUnknown> extra;
    ASSERT_EQ(S_OK, fileTemplate->get_ExtraData(extra.Put()));
    ComPtr<IQivExtraData> data;
    ASSERT_EQ(S_OK, extra.As(&data));
    LONG count = 0;
    ASSERT_EQ(S_OK, data->get_MarkerCount(&count));
    ASSERT_EQ(2, count);
    double time = -1;
    double duration = -1;
    // Markers count from 0, so 1 is chapter "Two": it runs from 1000 to 3000, giving a start of
    // 1000 and a duration of 2000.
    ASSERT_EQ(S_OK, data->GetMarker(1, &time, &duration, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(1000, time);
    EXPECT_DOUBLE_EQ(2000, duration);
    // Both template references are dropped first, so the test holds nothing but the file reference
    // when it hands the object back.
    fileTemplate.Reset();
    again.Reset();
    // Detach gives up the reference without releasing it, because ReleaseFile does that; passing
    // Get would release it twice.
    EXPECT_EQ(S_OK, cache_->ReleaseFile(file.Detach()));
}

TEST_F(FileChaptersTest, ASoundOnlyFileAnswersATemplateWithItsSoundAndNoChapters)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ComPtr<IUnknown> file = GetFile(MediaFixtures::Path16("wav"));
    ASSERT_TRUE(file);
    ComPtr<IQivVideoFileTemplate> fileTemplate;
    ASSERT_EQ(S_OK, file.As(&fileTemplate));
    DOUBLE duration = 0;
    ASSERT_EQ(S_OK, fileTemplate->get_audioDuration(&duration));
    // The fixture is 0.5 s of sound, so 470 to 530 ms passes.
    EXPECT_NEAR(500.0, duration, 30.0);
    ComPtr<IUnknown> extra;
    ASSERT_EQ(S_OK, fileTemplate->get_ExtraData(extra.Put()));
    ComPtr<IQivExtraData> data;
    ASSERT_EQ(S_OK, extra.As(&data));
    // Starts at -1 so that a call leaving it unwritten cannot pass for zero markers.
    LONG count = -1;
    ASSERT_EQ(S_OK, data->get_MarkerCount(&count));
    EXPECT_EQ(0, count);
    fileTemplate.Reset();
    EXPECT_EQ(S_OK, cache_->ReleaseFile(file.Detach()));
}

} // namespace

// A file's chapters as the video-file object's template hands them out through its extra data,
// against what ffprobe reports of the same files; and the extra data object on its own.

#include "ChapterMedia.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ChapterMedia::ChapterSpec;

struct Marker
{
    double time = 0;
    double duration = 0;
    std::string name;
};

class ExtraDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }

    Com::ComPtr<IQivVideoFileTemplate> NewTemplate()
    {
        Com::ComPtr<IQivVideoFileTemplate> file;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL,
                                         __uuidof(IQivVideoFileTemplate), file.PutVoid()));
        return file;
    }
    static HRESULT Open(IQivVideoFileTemplate* file, const std::string& path)
    {
        const std::u16string name = Platform::Utf8ToUtf16(path);
        return file->OpenFile(Com::Bstr(name).Get());
    }
    static std::vector<Marker> Markers(IQivVideoFileTemplate* file)
    {
        Com::ComPtr<IUnknown> extra;
        EXPECT_EQ(S_OK, file->get_ExtraData(extra.Put()));
        Com::ComPtr<IQivExtraData> data = extra.As<IQivExtraData>();
        std::vector<Marker> markers;
        if (!data) {
            ADD_FAILURE() << "no IQivExtraData";
            return markers;
        }
        LONG count = -1;
        EXPECT_EQ(S_OK, data->get_MarkerCount(&count));
        for (LONG i = 0; i < count; ++i) {
            Marker marker;
            Com::Bstr name, description;
            EXPECT_EQ(S_OK,
                      data->GetMarker(i, &marker.time, &marker.duration, name.Out(), description.Out()));
            marker.name = Platform::Utf16ToUtf8(name.View());
            EXPECT_EQ(0u, description.Length());
            markers.push_back(marker);
        }
        return markers;
    }

    TestSupport::ScratchFolder scratch_{"extra-data"};
};

TEST_F(ExtraDataTest, ChaptersOfMatroskaAndMp4FilesAreTheMarkersFfprobeReports)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    const std::vector<ChapterSpec> chapters = {
        {0, 1200, "Intro"}, {1200, 2750, "Middle"}, {2750, 4000, "End"}};
    for (const char* extension : {".mkv", ".mp4"}) {
        SCOPED_TRACE(extension);
        const std::string path = scratch_.File(std::string("chapters") + extension);
        std::string error;
        ASSERT_TRUE(ChapterMedia::MakeChapteredClip(path, 4, chapters, &error)) << error;
        const std::vector<ChapterMedia::ProbedChapter> probed = ChapterMedia::ProbeChapters(path);
        ASSERT_EQ(chapters.size(), probed.size());

        Com::ComPtr<IQivVideoFileTemplate> file = NewTemplate();
        ASSERT_TRUE(file);
        ASSERT_EQ(S_OK, Open(file.Get(), path));
        const std::vector<Marker> markers = Markers(file.Get());
        ASSERT_EQ(probed.size(), markers.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            EXPECT_NEAR(probed[i].startMs, markers[i].time, 0.01) << i;
            EXPECT_NEAR(probed[i].durationMs, markers[i].duration, 0.01) << i;
            EXPECT_EQ(probed[i].title, markers[i].name) << i;
        }
    }
}

TEST_F(ExtraDataTest, AFileWithoutChaptersOrNoFileGivesNoMarkers)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string path = scratch_.File("plain.mkv");
    std::string error;
    ASSERT_TRUE(ChapterMedia::MakeChapteredClip(path, 1, {}, &error)) << error;
    Com::ComPtr<IQivVideoFileTemplate> file = NewTemplate();
    ASSERT_TRUE(file);
    EXPECT_TRUE(Markers(file.Get()).empty());
    ASSERT_EQ(S_OK, Open(file.Get(), path));
    EXPECT_TRUE(Markers(file.Get()).empty());
    // A file that cannot be opened leaves none of an earlier file's chapters behind.
    EXPECT_TRUE(FAILED(Open(file.Get(), scratch_.File("missing.mkv"))));
    EXPECT_TRUE(Markers(file.Get()).empty());
}

TEST_F(ExtraDataTest, TheExtraDataObjectKeepsItsMarkersAndRefusesBadOnes)
{
    Com::ComPtr<IQivExtraData> data;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivExtraData, nullptr, CLSCTX_ALL, __uuidof(IQivExtraData),
                                     data.PutVoid()));
    EXPECT_EQ(S_OK, data->AddMarker(500, 250, Com::Bstr(u"One").Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, data->AddMarker(-1, 0, nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, data->AddMarker(0, -5, nullptr, nullptr));
    LONG count = 0;
    EXPECT_EQ(S_OK, data->get_MarkerCount(&count));
    EXPECT_EQ(1, count);
    double time = 0;
    Com::Bstr name;
    EXPECT_EQ(S_OK, data->GetMarker(0, &time, nullptr, name.Out(), nullptr));
    EXPECT_EQ(500, time);
    EXPECT_EQ(std::u16string(u"One"), name.Str());
    for (LONG index : {-1, 1}) {
        // A marker that is not there answers no text, whatever the pointer held before.
        BSTR got = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(E_INVALIDARG, data->GetMarker(index, &time, nullptr, &got, nullptr)) << index;
        EXPECT_EQ(nullptr, got);
    }
    EXPECT_EQ(S_OK, data->ClearMarkers());
    EXPECT_EQ(S_OK, data->get_MarkerCount(&count));
    EXPECT_EQ(0, count);
}

} // namespace

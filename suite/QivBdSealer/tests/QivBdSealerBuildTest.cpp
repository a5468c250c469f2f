// Writing the Blu-ray structure around a stream: the files that an outside reader accepts, with
// the chapters as marks, progress up to 100, and a failure event with its text for what cannot
// be written.

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/RenameWatch.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Fired
{
    DISPID id;
    LONG number = 0;
    std::u16string text;
};

class QivBdSealerBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_ALL,
                                              __uuidof(IQivBluRayFinalizer), finalizer.PutVoid()));
        sink = Com::DispatchSink::Create(DIID__IQivBluRayFinalizerEvents,
                                         [this](DISPID id, const DISPPARAMS& p) {
                                             Fired fired{id};
                                             if (p.cArgs == 1 && p.rgvarg[0].vt == VT_I4) {
                                                 fired.number = p.rgvarg[0].lVal;
                                             } else if (p.cArgs == 1 && p.rgvarg[0].vt == VT_BSTR) {
                                                 fired.text = std::u16string(p.rgvarg[0].bstrVal);
                                             }
                                             fired_.push_back(fired);
                                             return S_OK;
                                         });
        ASSERT_EQ(Com::Advise(finalizer.Get(), DIID__IQivBluRayFinalizerEvents, sink.Get(), &cookie), S_OK);
        disc = scratch.Path() / "Disc";
    }
    void TearDown() override
    {
        Com::Unadvise(finalizer.Get(), DIID__IQivBluRayFinalizerEvents, cookie);
        finalizer = nullptr;
        sink = nullptr;
        CoUninitialize();
    }

    HRESULT Build(const std::string& xml)
    {
        return finalizer->Build(Com::Bstr(Platform::Utf8ToUtf16(xml)).Get());
    }
    static std::string Xml(const fs::path& folder, const fs::path& stream, const std::string& chapters)
    {
        return "<BluRay folder=\"" + folder.string() + "\"><VideoFile Filename=\"" + stream.string() +
               "\" Copy=\"1\"><HighSegments/><Chapters>" + chapters + "</Chapters></VideoFile></BluRay>";
    }
    // A one-second BDAV stream with a picture and a sound, made by ffmpeg.
    void MakeStream(const fs::path& path, const std::string& gop = "12")
    {
        fs::create_directories(path.parent_path());
        const auto made = TestSupport::RunTool({"ffmpeg",
                                                "-v",
                                                "error",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "testsrc=size=320x240:rate=25",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "sine=frequency=440",
                                                "-t",
                                                "1",
                                                "-c:v",
                                                "mpeg2video",
                                                "-g",
                                                gop,
                                                "-c:a",
                                                "ac3",
                                                "-f",
                                                "mpegts",
                                                "-mpegts_m2ts_mode",
                                                "1",
                                                path.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::vector<LONG> Global() const
    {
        std::vector<LONG> values;
        for (const Fired& f : fired_) {
            if (f.id == DISPID_QivBdSealer_OnProgressGlobal) {
                values.push_back(f.number);
            }
        }
        return values;
    }

    TestSupport::ScratchFolder scratch{"bdsealer-build"};
    Com::ComPtr<IQivBluRayFinalizer> finalizer;
    Com::ComPtr<Com::DispatchSink> sink;
    DWORD cookie = 0;
    fs::path disc;
    std::vector<Fired> fired_;
};

} // namespace

TEST_F(QivBdSealerBuildTest, WritesAStructureTheOutsideReaderOpensWithItsChapters)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("bd_info");
    const fs::path stream = disc / "BDMV" / "STREAM" / "01001.m2ts";
    MakeStream(stream);
    ASSERT_HRESULT(S_OK, Build(Xml(disc, stream, "<Chapter>400</Chapter><Chapter>750.5</Chapter>")));
    for (const char* file :
         {"BDMV/index.bdmv", "BDMV/MovieObject.bdmv", "BDMV/PLAYLIST/00000.mpls", "BDMV/CLIPINF/01001.clpi",
          "BDMV/BACKUP/index.bdmv", "BDMV/BACKUP/MovieObject.bdmv", "BDMV/BACKUP/PLAYLIST/00000.mpls",
          "BDMV/BACKUP/CLIPINF/01001.clpi"}) {
        EXPECT_TRUE(fs::exists(disc / file)) << file;
    }
    const std::vector<LONG> global = Global();
    ASSERT_FALSE(global.empty());
    EXPECT_EQ(global.front(), 0);
    EXPECT_EQ(global.back(), 100);
    EXPECT_TRUE(std::is_sorted(global.begin(), global.end()));

    // The disc's index and movie objects as the reader sees them, then its titles and chapters.
    const auto info = TestSupport::RunTool({"bd_info", disc.string()});
    ASSERT_EQ(info.exitCode, 0) << info.out << info.err;
    EXPECT_NE(info.out.find("First Play supported: yes"), std::string::npos) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("HDMV titles\\s*:\\s*1\\b"))) << info.out;
    ORBELLE_REQUIRE_TOOL("bd_list_titles");
    const auto titles = TestSupport::RunTool({"bd_list_titles", disc.string(), "-a"});
    ASSERT_EQ(titles.exitCode, 0) << titles.out << titles.err;
    std::smatch chapters;
    ASSERT_TRUE(std::regex_search(titles.out, chapters,
                                  std::regex("chapters:\\s*(\\d+).*playlist: 00000\\.mpls\\) V:1 A:1")))
        << titles.out;
    EXPECT_EQ(chapters[1].str(), "3") << titles.out; // the clip's start and the two chapters
}

// The clip information maps every key picture of the video to its source packet, so that a player
// can start at any chapter; the playlist ends with the movie, and a chapter at its start or past
// its end gets no mark of its own.
TEST_F(QivBdSealerBuildTest, TheClipMapsItsKeyPicturesAndThePlaylistEndsWithItsMovie)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("bd_list_titles");
    const fs::path stream = disc / "BDMV" / "STREAM" / "01001.m2ts";
    MakeStream(stream, "5"); // a key picture every fifth frame: five in the second
    ASSERT_HRESULT(
        S_OK, Build(Xml(disc, stream, "<Chapter>0</Chapter><Chapter>400</Chapter><Chapter>1500</Chapter>")));

    std::ifstream in(disc / "BDMV" / "CLIPINF" / "01001.clpi", std::ios::binary);
    const std::vector<uint8_t> clpi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream ts(stream, std::ios::binary);
    const std::vector<uint8_t> packets((std::istreambuf_iterator<char>(ts)),
                                       std::istreambuf_iterator<char>());
    ASSERT_GT(clpi.size(), 40u);
    auto u16 = [&](size_t at) { return uint32_t(clpi.at(at)) << 8 | clpi.at(at + 1); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    const size_t cpi = u32(16);
    ASSERT_GT(u32(cpi), 0u) << "no entry-point map";
    EXPECT_EQ(u16(cpi + 4) & 0x0F, 1u) << "the map's type";
    const size_t map = cpi + 6;
    ASSERT_EQ(clpi.at(map + 1), 1) << "one stream";
    const uint16_t pid = static_cast<uint16_t>(u16(map + 2));
    EXPECT_EQ((u16(map + 4) >> 2) & 0x0F, 1u) << "a video stream";
    const uint32_t coarseCount = (u16(map + 4) & 0x03) << 14 | u16(map + 6) >> 2;
    const uint32_t fineCount = (u16(map + 6) & 0x03) << 16 | u16(map + 8);
    const size_t one = map + u32(map + 10);
    const size_t fine = one + u32(one);
    ASSERT_EQ(fineCount, 5u);
    ASSERT_GE(coarseCount, 1u);
    // Each entry: its time stamp (the coarse entry's high bits and its own) and its packet.
    std::vector<uint64_t> times;
    for (uint32_t j = 0; j < fineCount; ++j) {
        uint32_t c = 0;
        while (c + 1 < coarseCount && (u32(one + 4 + 8 * (c + 1)) >> 14) <= j) {
            ++c;
        }
        const uint32_t coarse = u32(one + 4 + 8 * c);
        const uint32_t entry = u32(fine + 4 * j);
        const uint64_t pts = uint64_t(coarse & 0x3FFF) << 19 | uint64_t((entry >> 17) & 0x7FF) << 9;
        const uint32_t spn = (u32(one + 8 + 8 * c) & ~0x1FFFFu) | (entry & 0x1FFFF);
        times.push_back(pts);
        // The packet is the video's and starts a PES packet.
        ASSERT_LT(size_t(spn) * 192 + 192, packets.size() + 1);
        const uint8_t* p = packets.data() + size_t(spn) * 192 + 4;
        EXPECT_EQ(p[0], 0x47);
        EXPECT_EQ(((p[1] & 0x1F) << 8) | p[2], pid) << "entry " << j;
        EXPECT_TRUE(p[1] & 0x40) << "entry " << j;
    }
    // Five frames (0.2 s) apart, to the fine entries' 512-tick resolution.
    for (size_t j = 1; j < times.size(); ++j) {
        EXPECT_NEAR(double(times[j] - times[j - 1]), 18000.0, 512.0) << j;
    }

    const auto titles = TestSupport::RunTool({"bd_list_titles", disc.string(), "-a"});
    ASSERT_EQ(titles.exitCode, 0) << titles.out << titles.err;
    std::smatch chapters;
    ASSERT_TRUE(std::regex_search(titles.out, chapters, std::regex("chapters:\\s*(\\d+)"))) << titles.out;
    EXPECT_EQ(chapters[1].str(), "2") << "the start and the chapter at 0.4 s: " << titles.out;
    EXPECT_TRUE(std::regex_search(titles.out, std::regex("duration:\\s*00:00:01"))) << titles.out;
}

// Each file of the structure replaces an older one whole: the old bytes stay under its name until
// the new file is complete beside it and renamed over it, and no scratch file stays behind.
TEST_F(QivBdSealerBuildTest, EachFileReplacesAnOlderOneWhole)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const fs::path stream = disc / "BDMV" / "STREAM" / "01001.m2ts";
    MakeStream(stream);
    const std::vector<std::string> files = {"BDMV/index.bdmv",
                                            "BDMV/MovieObject.bdmv",
                                            "BDMV/PLAYLIST/00000.mpls",
                                            "BDMV/CLIPINF/01001.clpi",
                                            "BDMV/BACKUP/index.bdmv",
                                            "BDMV/BACKUP/MovieObject.bdmv",
                                            "BDMV/BACKUP/PLAYLIST/00000.mpls",
                                            "BDMV/BACKUP/CLIPINF/01001.clpi"};
    for (const std::string& file : files) {
        fs::create_directories((disc / file).parent_path());
        std::ofstream(disc / file, std::ios::binary) << "an older " << file;
    }
    TestSupport::RenameWatch watch;
    ASSERT_HRESULT(S_OK, Build(Xml(disc, stream, "<Chapter>400</Chapter>")));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const fs::path target = disc / file;
        std::vector<TestSupport::RenameWatch::Rename> renames;
        for (const auto& rename : watch.Of(target.filename().string())) {
            if (fs::path(rename.target) == target) {
                renames.push_back(rename);
            }
        }
        ASSERT_EQ(renames.size(), 1u);
        EXPECT_TRUE(renames[0].targetExisted);
        EXPECT_EQ(renames[0].targetBefore, "an older " + file);
        EXPECT_EQ(renames[0].scratch.rfind(target.string() + Platform::AtomicFile::kScratchMarker, 0), 0u)
            << renames[0].scratch;
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(renames[0].scratchBytes, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const auto& entry : fs::recursive_directory_iterator(disc)) {
        EXPECT_EQ(entry.path().filename().string().find(Platform::AtomicFile::kScratchMarker),
                  std::string::npos)
            << entry.path();
    }
}

TEST_F(QivBdSealerBuildTest, WhatCannotBeWrittenFailsWithAText)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const fs::path good = disc / "BDMV" / "STREAM" / "01001.m2ts";
    MakeStream(good);
    const fs::path misplaced = scratch.Path() / "elsewhere" / "01001.m2ts";
    fs::create_directories(misplaced.parent_path());
    fs::copy_file(good, misplaced);
    const fs::path badName = disc / "BDMV" / "STREAM" / "menu.m2ts";
    fs::copy_file(good, badName);
    const fs::path garbage = disc / "BDMV" / "STREAM" / "01002.m2ts";
    std::ofstream(garbage, std::ios::binary) << std::string(192 * 3, 'x');
    struct Case
    {
        const char* what;
        std::string xml;
        const char* text;
    };
    const Case cases[] = {
        {"no XML", "<BluRay", "does not read"},
        {"no stream", "<BluRay folder=\"x\"/>", "names no stream file"},
        {"a name of other digits", Xml(disc, badName, ""), "five-digit"},
        {"a stream outside the structure", Xml(disc, misplaced, ""), "BDMV/STREAM"},
        {"a missing stream", Xml(disc, disc / "BDMV" / "STREAM" / "01009.m2ts", ""), "cannot be opened"},
        {"no transport stream", Xml(disc, garbage, ""), "packet sync"},
        {"a chapter that is no number", Xml(disc, good, "<Chapter>soon</Chapter>"), "chapter time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired_.clear();
        const HRESULT hr = Build(c.xml);
        EXPECT_TRUE(FAILED(hr)) << TestSupport::HResultText(hr);
        ASSERT_FALSE(fired_.empty());
        EXPECT_EQ(fired_.back().id, DISPID_QivBdSealer_OnBuildFailed);
        EXPECT_NE(Platform::Utf16ToUtf8(fired_.back().text).find(c.text), std::string::npos)
            << Platform::Utf16ToUtf8(fired_.back().text);
        for (LONG percent : Global()) {
            EXPECT_LT(percent, 100);
        }
    }
    EXPECT_FALSE(fs::exists(disc / "BDMV" / "index.bdmv"));
}

namespace {

HRESULT OpenFolder(IQivBluRayFinalizer* finalizer, const std::string& folder)
{
    return finalizer->OpenFolder(Com::Bstr(Platform::Utf8ToUtf16(folder)).Get());
}

Com::Variant Param(IQivBluRayFinalizer* finalizer, const char16_t* name, HRESULT& hr)
{
    Com::Variant value;
    hr = finalizer->GetAdditionalParam(Com::Bstr(name).Get(), &value);
    return value;
}

} // namespace

// An existing disc folder read back: its titles as the outside reader counts them and its main
// title's length as the outside title lister gives it, with or without a trailing delimiter.
TEST_F(QivBdSealerBuildTest, OpenFolderReadsTitlesAndTheMainTitlesLength)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("bd_info");
    ORBELLE_REQUIRE_TOOL("bd_list_titles");
    HRESULT hr = S_OK;
    // Nothing opened yet: no answers.
    const Com::Variant none = Param(finalizer.Get(), u"CountTitles", hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(none.vt, VT_EMPTY);

    const fs::path stream = disc / "BDMV" / "STREAM" / "01001.m2ts";
    MakeStream(stream);
    ASSERT_HRESULT(S_OK, Build(Xml(disc, stream, "<Chapter>400</Chapter><Chapter>2500.5</Chapter>")));
    const auto info = TestSupport::RunTool({"bd_info", disc.string()});
    std::smatch hdmv;
    ASSERT_TRUE(std::regex_search(info.out, hdmv, std::regex("HDMV titles\\s*:\\s*(\\d+)"))) << info.out;
    const auto titles = TestSupport::RunTool({"bd_list_titles", disc.string(), "-a"});
    std::smatch length;
    ASSERT_TRUE(std::regex_search(titles.out, length, std::regex("duration:\\s*(\\d+):(\\d+):(\\d+)")))
        << titles.out;
    const double listed =
        (std::stoi(length[1].str()) * 3600 + std::stoi(length[2].str()) * 60 + std::stoi(length[3].str())) *
        1000.0;

    for (const std::string& folder : {disc.string(), disc.string() + "/"}) {
        ASSERT_HRESULT(S_OK, OpenFolder(finalizer.Get(), folder)) << folder;
        const Com::Variant count = Param(finalizer.Get(), u"CountTitles", hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(count.vt, VT_I4);
        EXPECT_EQ(count.lVal, std::stoi(hdmv[1].str())) << info.out;
        const Com::Variant duration = Param(finalizer.Get(), u"TitleDuration", hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(duration.vt, VT_R8);
        // The lister shows whole seconds, cut; the playlist ends with its one-second movie (its
        // sound's last frame may end a little after the picture's), not at the chapter past it.
        EXPECT_GE(duration.dblVal, listed) << titles.out;
        EXPECT_LT(duration.dblVal, listed + 1000.0) << titles.out;
        EXPECT_NEAR(duration.dblVal, 1000.0, 40.0);
        const Com::Variant unknown = Param(finalizer.Get(), u"Chapters", hr);
        EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
        EXPECT_EQ(unknown.vt, VT_EMPTY);
    }

    // A folder that is not there, and one without a disc structure, fail and forget the last one.
    fs::create_directories(scratch.Path() / "Empty");
    EXPECT_EQ(OpenFolder(finalizer.Get(), (scratch.Path() / "Missing").string()),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(OpenFolder(finalizer.Get(), (scratch.Path() / "Empty").string()),
              HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
    Param(finalizer.Get(), u"CountTitles", hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
}

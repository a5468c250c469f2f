// The DVD title-set finalizer on an existing DVD-Video folder: its title sets, and the title's
// frame rate and length, as the outside DVD lister reads the same folder; damaged information
// files refused.

#include "suite/QivDiscMenus3/DvdIfoReader.h"
#include "suite/QivDiscMenus3/QivDiscMenus3.h"

#include "discmenu/editor/tests/DvdTreeFixture.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinError.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder and its own finalizer. The finalizer exists only between
// SetUp and TearDown, because COM is open on the thread only for that time.
class DvdTitlesetFinalizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_DVDMenuTitlesetFinalizer, nullptr, CLSCTX_ALL,
                                              __uuidof(IDVDMenuTitlesetFinalizer), finalizer.PutVoid()));
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the pointer is cleared here by
        // hand. Left to its destructor, it would release the object after CoUninitialize.
        finalizer = nullptr;
        CoUninitialize();
    }
    HRESULT Open(const std::string& folder)
    {
        // The path comes in as UTF-8 and goes on as a UTF-16 BSTR. The temporary Bstr lives until
        // the call returns, and the HRESULT is passed back unchecked so that tests can also expect
        // failures.
        const std::u16string text = Platform::Utf8ToUtf16(folder);
        return finalizer->OpenDVDFolder(Com::Bstr(text.c_str()).Get());
    }

    TestSupport::ScratchFolder scratch{"dvd-finalizer"};
    Com::ComPtr<IDVDMenuTitlesetFinalizer> finalizer;
};

std::vector<uint8_t> ReadAll(const fs::path& file)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // vector, not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(DvdTitlesetFinalizerTest, ReadsTheTitleAsTheOutsideListerDoes)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("lsdvd");
    const fs::path videoTs = scratch.Path() / "VIDEO_TS";
    DvdTree::Write(videoTs, 6, 3);
    // The lister is given the folder that holds VIDEO_TS, while the finalizer below is given
    // VIDEO_TS itself.
    const auto listed = TestSupport::RunTool({"lsdvd", "-v", scratch.Path().string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    std::smatch length, fps;
    ASSERT_TRUE(std::regex_search(listed.out, length, std::regex("Length: (\\d+):(\\d+):(\\d+)\\.(\\d+)")))
        << listed.out;
    ASSERT_TRUE(std::regex_search(listed.out, fps, std::regex("FPS: ([0-9.]+)"))) << listed.out;
    // The last group is added as whole milliseconds: 00:00:06.000 gives 6 * 1000 + 0 = 6000.
    const double listedMs =
        (std::stoi(length[1].str()) * 3600 + std::stoi(length[2].str()) * 60 + std::stoi(length[3].str())) *
            1000.0 +
        std::stoi(length[4].str());

    // The path ends in a slash here and has none in the last Open of this test; both forms have to
    // work.
    ASSERT_HRESULT(S_OK, Open(videoTs.string() + "/"));
    LONG count = 0;
    ASSERT_HRESULT(S_OK, finalizer->get_TitlesetsCount(&count));
    EXPECT_EQ(count, 1);
    const Com::Bstr empty(u"");
    // Title sets are chosen by an index from zero, so 0 is the set in VTS_01_0.IFO and, with a
    // count of 1, the only valid one.
    ASSERT_HRESULT(S_OK, finalizer->Initialize(empty.Get(), 0));
    double rate = 0;
    LONG frames = 0;
    ASSERT_HRESULT(S_OK, finalizer->get_TitlesetVideoFrameRate(&rate));
    ASSERT_HRESULT(S_OK, finalizer->get_TitlesetVideoFramesCount(&frames));
    // The tolerance leaves room for a rate printed with two decimals, yet still tells 29.97 from
    // 30.
    EXPECT_NEAR(rate, std::stod(fps[1].str()), 0.01) << listed.out;
    // The time code counts 30 frames to the second although the rate is 30000/1001, so 6 s give 6
    // * 30 = 180 frames. Divided by the rate that is 6006 ms, which is why the length below is
    // compared within one frame, about 33 ms.
    EXPECT_EQ(frames, 180);
    // The length the editor derives (frames / rate) within a frame of the lister's.
    EXPECT_NEAR(frames / rate * 1000.0, listedMs, 1000.0 / rate) << listed.out;

    // A title set outside the count, a missing folder and one without a readable manager.
    EXPECT_EQ(finalizer->Initialize(empty.Get(), 1), E_INVALIDARG);
    EXPECT_EQ(finalizer->Initialize(empty.Get(), -1), E_INVALIDARG);
    EXPECT_EQ(Open((scratch.Path() / "Missing").string()), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    // This folder exists but is empty, so the error is about the format and not about the path.
    fs::create_directories(scratch.Path() / "Other");
    EXPECT_EQ(Open((scratch.Path() / "Other").string()), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
    // The failed Open has dropped the folder opened before: index 0, accepted earlier, is now
    // refused for lack of an open folder.
    EXPECT_EQ(finalizer->Initialize(empty.Get(), 0), E_UNEXPECTED);
    // Lower-case names written elsewhere are found too.
    fs::rename(videoTs / "VTS_01_0.IFO", videoTs / "vts_01_0.ifo");
    ASSERT_HRESULT(S_OK, Open(videoTs.string()));
    EXPECT_HRESULT(S_OK, finalizer->Initialize(empty.Get(), 0));
}

TEST_F(DvdTitlesetFinalizerTest, TimeCodesAndDamagedFiles)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const fs::path videoTs = scratch.Path() / "VIDEO_TS";
    DvdTree::Write(videoTs, 6, 3);
    const std::vector<uint8_t> vts = ReadAll(videoTs / "VTS_01_0.IFO");
    const std::vector<uint8_t> vmg = ReadAll(videoTs / "VIDEO_TS.IFO");
    // The title's time code: one program chain at the table's offset 16, its time at 4.
    const size_t time = 2 * DvdTree::kSector + 16 + 4;
    // The bytes are binary-coded decimal, and the top two bits of f choose the rate: 11 is
    // 30000/1001, 01 is 25. The low six bits are the frame. 0x44 is rate 01, frame 4, so 1:02:03
    // gives 3723 * 25 + 4 = 93079; 0xE9 is rate 11, frame 29, so 59:59 gives 3599 * 30 + 29 =
    // 107999.
    struct Timed
    {
        uint8_t h, m, s, f;
        double rate;
        long frames;
    } timed[] = {
        {0x00, 0x00, 0x06, 0xC0, 30000.0 / 1001.0, 180},
        {0x01, 0x02, 0x03, 0x44, 25.0, (3600 + 120 + 3) * 25 + 4},
        {0x00, 0x59, 0x59, 0xE9, 30000.0 / 1001.0, (59 * 60 + 59) * 30 + 29},
    };
    for (const Timed& t : timed) {
        std::vector<uint8_t> bytes = vts;
        bytes[time] = t.h;
        bytes[time + 1] = t.m;
        bytes[time + 2] = t.s;
        bytes[time + 3] = t.f;
        QivDiscMenus3::TitlesetTime read;
        ASSERT_TRUE(QivDiscMenus3::ReadVtsTitleTime(bytes, read)) << int(t.f);
        EXPECT_DOUBLE_EQ(read.frameRate, t.rate);
        EXPECT_EQ(read.frames, t.frames);
    }
    // Each row spoils one thing in a good file. Byte 9 is the first letter after "DVDVIDEO-". The
    // manager's count is the 16-bit value at 0x3E, so a cut to 0x3F bytes halves it. 0xCC holds
    // the chain table's sector, and 0x7F in its top byte points far past the end. 0xF0 is rate 11
    // with frame 30, one more than the last valid frame.
    struct Damage
    {
        const char* what;
        bool manager;
        std::function<void(std::vector<uint8_t>&)> apply;
    } damages[] = {
        {"another identifier", false, [](auto& b) { b[9] = 'X'; }},
        {"a manager with another identifier", true, [](auto& b) { b[9] = 'X'; }},
        {"a manager cut before its count", true, [](auto& b) { b.resize(0x3F); }},
        {"more title sets than a disc holds", true, [](auto& b) { b[0x3F] = 100; }},
        {"no program chain table", false, [](auto& b) { b[0xCC] = b[0xCD] = b[0xCE] = b[0xCF] = 0; }},
        {"the table past the end", false, [](auto& b) { b[0xCC] = 0x7F; }},
        {"an empty table", false, [](auto& b) { b[2 * DvdTree::kSector] = b[2 * DvdTree::kSector + 1] = 0; }},
        {"the chain past the end", false, [](auto& b) { b[2 * DvdTree::kSector + 12] = 0x7F; }},
        {"no frame rate", false, [=](auto& b) { b[time + 3] = 0x00; }},
        {"a digit above nine", false, [=](auto& b) { b[time + 2] = 0x0A; }},
        {"sixty seconds", false, [=](auto& b) { b[time + 2] = 0x60; }},
        {"thirty frames at 30", false, [=](auto& b) { b[time + 3] = 0xF0; }},
        {"a file cut inside the chain", false, [=](auto& b) { b.resize(time + 2); }},
    };
    for (const Damage& d : damages) {
        // The damage goes into a fresh copy, so the rows do not add up.
        std::vector<uint8_t> bytes = d.manager ? vmg : vts;
        d.apply(bytes);
        int titlesets = 0;
        QivDiscMenus3::TitlesetTime read;
        EXPECT_FALSE(d.manager ? QivDiscMenus3::ReadVmgTitlesetCount(bytes, titlesets)
                               : QivDiscMenus3::ReadVtsTitleTime(bytes, read))
            << d.what;
    }
}

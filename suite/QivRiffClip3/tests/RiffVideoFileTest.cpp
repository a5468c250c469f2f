// The AVI file component: the formats it offers, the frames it takes, the file it writes as
// ffprobe sees it, and the same file read back frame by frame through the video file component.

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivRiffClip3/QivRiffClip3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Holds a fresh writer and a scratch folder for each test, with helpers that set a format, paint
// recognisable frames and write a whole clip.
class RiffVideoFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivRiffVideoFile, nullptr, CLSCTX_INPROC_SERVER,
                                              __uuidof(IQivRiffVideoFile), file_.PutVoid()));
    }
    void TearDown() override
    {
        // The writer must be released while COM is still initialised.
        file_.Reset();
        CoUninitialize();
    }

    // Format 4 at the size and rate, set as the file's format.
    HRESULT SetFormat(LONG width, LONG height, double rate)
    {
        Com::ComPtr<IUnknown> offered;
        // Index 4 is the top-down BGRA entry, which the writer accepts; its size and rate are then
        // replaced by the wanted ones.
        HRESULT hr = file_->availableVideoFormat(4, offered.Put());
        if (FAILED(hr)) {
            return hr;
        }
        Com::ComPtr<IQivVideoFormat> format;
        offered->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid());
        format->put_Width(width);
        format->put_Height(height);
        format->put_FrameRate(rate);
        return file_->put_videoFormat(format.Get());
    }

    // A BGRA frame whose pixel (x, y) is (x, y, index, 255), with the given stride.
    static Com::ComPtr<IQivUncompressedVideoFrame> Frame(LONG width, LONG height, int index, LONG space)
    {
        Com::ComPtr<IQivUncompressedVideoFrame> frame;
        CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                         __uuidof(IQivUncompressedVideoFrame), frame.PutVoid());
        frame->put_Width(width);
        frame->put_Height(height);
        frame->put_ColorSpace(space);
        // The painting below counts on default strides of width x 4 bytes, without padding.
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        BYTE* pixels = nullptr;
        frame->get_Buffer(&pixels);
        // A planar frame is returned unpainted, as it serves only to be refused.
        if ((space & ~QivColorSpaceBottomUp) != QivColorSpaceBGRA) {
            return frame;
        }
        const bool bottomUp = (space & QivColorSpaceBottomUp) != 0;
        for (LONG y = 0; y < height; ++y) {
            // y is the row as seen, and row is where it lies in memory. In a bottom-up picture 32
            // rows high, y = 5 is stored in row 26.
            const LONG row = bottomUp ? height - 1 - y : y;
            for (LONG x = 0; x < width; ++x) {
                BYTE* p = pixels + (static_cast<size_t>(row) * width + x) * 4;
                // The values stay distinct only up to 256 columns, rows or frames; the 48 x 32
                // clips are well within that.
                p[0] = static_cast<BYTE>(x);
                p[1] = static_cast<BYTE>(y);
                p[2] = static_cast<BYTE>(index);
                p[3] = 255;
            }
        }
        return frame;
    }

    // Writes a complete 48 x 32 clip at 25 frames a second and returns its path. The name is
    // fixed, so a later file made at the returned path aims at the same target. The checks are
    // EXPECT ones because ASSERT cannot be used in a function that returns a value.
    std::string Write(int frames, LONG space)
    {
        const std::string path = (std::filesystem::path(scratch_.Path()) / "clip.avi").string();
        EXPECT_HRESULT(S_OK, SetFormat(48, 32, 25.0));
        EXPECT_HRESULT(S_OK, file_->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
        for (int i = 0; i < frames; ++i) {
            EXPECT_HRESULT(S_OK, file_->WriteVideo(Frame(48, 32, i, space).Get()));
        }
        EXPECT_HRESULT(S_OK, file_->CloseFile());
        return path;
    }

    TestSupport::ScratchFolder scratch_{"riff"};
    Com::ComPtr<IQivRiffVideoFile> file_;
};

} // namespace

TEST_F(RiffVideoFileTest, OffersFiveUncompressedFormatsTheFifthA32BitPicture)
{
    LONG count = 0;
    ASSERT_HRESULT(S_OK, file_->get_availableVideoFormatsCount(&count));
    ASSERT_EQ(count, 5);
    Com::ComPtr<IUnknown> offered;
    ASSERT_HRESULT(S_OK, file_->availableVideoFormat(4, offered.Put()));
    Com::ComPtr<IQivVideoFormat> format;
    ASSERT_HRESULT(S_OK, offered->QueryInterface(__uuidof(IQivVideoFormat), format.PutVoid()));
    LONG space = 0;
    format->get_ColorSpace(&space);
    EXPECT_EQ(space, QivColorSpaceBGRA);
    // One past the last index.
    EXPECT_EQ(file_->availableVideoFormat(5, offered.Put()), E_INVALIDARG);
    // The planar format is offered but not written.
    ASSERT_HRESULT(S_OK, file_->availableVideoFormat(0, offered.Put()));
    EXPECT_EQ(file_->put_videoFormat(offered.Get()), E_INVALIDARG);
    EXPECT_EQ(file_->put_CompressedVideo(VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(file_->put_audioTracksCount(1), E_INVALIDARG);
}

// Goes through the refusals of WriteVideo one at a time, each with a frame that is wrong in a
// single respect.
TEST_F(RiffVideoFileTest, RefusesFramesOfAnotherSizeAndWritingBeforeCreating)
{
    // The frame itself is fine; only the open file is lacking.
    EXPECT_EQ(file_->WriteVideo(Frame(48, 32, 0, QivColorSpaceBGRA).Get()), E_UNEXPECTED);
    ASSERT_HRESULT(S_OK, SetFormat(48, 32, 25.0));
    const std::string path = (std::filesystem::path(scratch_.Path()) / "wrong.avi").string();
    ASSERT_HRESULT(S_OK, file_->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
    EXPECT_EQ(file_->WriteVideo(Frame(40, 32, 0, QivColorSpaceBGRA).Get()), E_INVALIDARG);
    // The size is right here, so the colour space alone causes the refusal.
    EXPECT_EQ(file_->WriteVideo(Frame(48, 32, 0, QivColorSpaceYUV420).Get()), E_INVALIDARG);
    // A frame whose stride is larger than its buffer allows is refused, not read past its end.
    Com::ComPtr<IQivUncompressedVideoFrame> frame = Frame(48, 32, 0, QivColorSpaceBGRA);
    // Doubles the stride to 384 after the buffer was allocated. The picture would then span 384 x
    // 31 + 192 = 12096 bytes, while the buffer was made for 192 x 32 = 6144.
    frame->put_Stride(0, 48 * 4 * 2);
    EXPECT_EQ(file_->WriteVideo(frame.Get()), E_INVALIDARG);
    // Refused frames do not count as lost ones, so closing still succeeds.
    EXPECT_HRESULT(S_OK, file_->CloseFile());
}

// The frames go in bottom row first, so the pixel checks after reading also prove that the writer
// turned the rows over.
TEST_F(RiffVideoFileTest, WritesRawBgraFramesThatFfprobeCountsAndTheReaderGivesBack)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    const std::string path = Write(7, QivColorSpaceBGRA | QivColorSpaceBottomUp);
    // With -count_frames ffprobe reads the stream through and reports nb_read_frames from what it
    // found, not from the header.
    const TestSupport::ToolResult probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_read_frames,r_frame_rate,pix_fmt", "-of",
         "default=noprint_wrappers=1", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_name=rawvideo"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("width=48"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("height=32"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("nb_read_frames=7"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("r_frame_rate=25/1"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("pix_fmt=bgra"), std::string::npos) << probe.out;

    Com::ComPtr<IVideoFile3Reader> reader;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(IVideoFile3Reader), reader.PutVoid()));
    ASSERT_HRESULT(S_OK, reader->OpenFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
    DOUBLE duration = 0;
    reader->get_videoDuration(&duration);
    // Seven frames of 40 ms each.
    EXPECT_NEAR(duration, 280.0, 1.0);
    // Reads the next frame and checks that it is the one with the given index, so the order of
    // calls matters. An ASSERT that fails in here leaves only the lambda, not the test.
    auto check = [&](int index) {
        Com::ComPtr<IUnknown> read;
        ASSERT_HRESULT(S_OK, reader->ReadVideo(read.Put()));
        Com::ComPtr<IQivUncompressedVideoFrame> frame;
        ASSERT_HRESULT(S_OK, read->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid()));
        BYTE* pixels = nullptr;
        frame->get_Plane(0, &pixels);
        DOUBLE stamp = -1;
        frame->get_TimeStamp(&stamp);
        // At 25 frames a second, frame 5 starts at 200 ms.
        EXPECT_NEAR(stamp, index * 40.0, 0.5);
        // The rows come back top row first, whatever order the writer was given.
        const BYTE* p = pixels + (static_cast<size_t>(5) * 48 + 7) * 4;
        // The sample is the pixel at x = 7, y = 5, at byte (5 x 48 + 7) x 4 = 988. Its first three
        // bytes repeat x, y and the frame index, so swapped rows, columns or frames would show.
        EXPECT_EQ(p[0], 7);
        EXPECT_EQ(p[1], 5);
        EXPECT_EQ(p[2], index);
        EXPECT_EQ(p[3], 255);
    };
    check(0);
    check(1);
    // 200 ms is the start of frame 5, so the next read must return exactly that frame.
    ASSERT_HRESULT(S_OK, reader->Seek(200.0));
    check(5);
    check(6);
    Com::ComPtr<IUnknown> end;
    // Frame 6 was the last; the end of the file is S_FALSE with no frame, not an error.
    EXPECT_EQ(reader->ReadVideo(end.Put()), S_FALSE);
    EXPECT_FALSE(end);
    DOUBLE current = 0;
    reader->get_videoCurrentTime(&current);
    // At the end the current time equals the full duration.
    EXPECT_NEAR(current, 280.0, 0.5);
    // Reaching the end must not stop the reader from going back to the start.
    ASSERT_HRESULT(S_OK, reader->Seek(0));
    check(0);
    EXPECT_HRESULT(S_OK, reader->CloseFile());
}

TEST_F(RiffVideoFileTest, TheReaderRefusesAMissingOrDamagedFile)
{
    Com::ComPtr<IVideoFile3Reader> reader;
    ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(IVideoFile3Reader), reader.PutVoid()));
    const std::string damaged = (std::filesystem::path(scratch_.Path()) / "damaged.avi").string();
    FILE* out = std::fopen(damaged.c_str(), "wb");
    std::fputs("RIFF\x10\x00\x00\x00"
               "AVI LIST",
               out);
    std::fclose(out);
    // Three cases: a file that exists but is damaged, a name with no file, and a folder.
    for (const std::string& path :
         {damaged, (scratch_.Path() / "missing.avi").string(), scratch_.Path().string()}) {
        EXPECT_EQ(reader->OpenFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()), E_FAIL) << path;
    }
    Com::ComPtr<IUnknown> frame;
    // After failed opens the reader must act as if no file had ever been opened.
    EXPECT_EQ(reader->ReadVideo(frame.Put()), E_UNEXPECTED);
}

// Writes a good clip, starts a second one over it and abandons that one.
TEST_F(RiffVideoFileTest, AnAbandonedFileLeavesTheTargetAsItWas)
{
    const std::string path = Write(3, QivColorSpaceBGRA);
    const auto size = std::filesystem::file_size(path);
    ASSERT_HRESULT(S_OK, SetFormat(48, 32, 25.0));
    ASSERT_HRESULT(S_OK, file_->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
    // One frame against the earlier three, so a replaced target would show in the file size.
    ASSERT_HRESULT(S_OK, file_->WriteVideo(Frame(48, 32, 0, QivColorSpaceBGRA).Get()));
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    // Has to come after CreateVideoFile, which clears the option.
    EXPECT_HRESULT(S_OK, file_->SetAdditionalParam(Com::Bstr(u"AbandonFile").Get(), yes));
    // Dropping the file on request is a success.
    EXPECT_HRESULT(S_OK, file_->CloseFile());
    EXPECT_EQ(std::filesystem::file_size(path), size) << "the three-frame file is still there";
    // Only the clip itself may remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no scratch file stays";
}

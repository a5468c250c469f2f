// Pictures read as video through the image-processing component: animated GIF files made by
// the ffmpeg command, still pictures with the standard durations and sizes, file names that
// need escaping in the component's XML.

#include "components/imageseq/ImageCommands.h"
#include "components/imageseq/PictureSizing.h"
#include "components/imageseq/tests/TestMedia.h"

#include "platform/com/ComBstr.h"

#include <gtest/gtest.h>

using namespace TestMedia;

namespace {

// Each test runs with COM initialised on its own thread and with a new scratch folder, so tests
// can reuse file names without seeing each other's files.
class PictureSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // S_OK is demanded, not just success: S_FALSE would mean that COM was already initialised
        // on this thread, for example because an earlier CoUninitialize was missed.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        folder_ = ScratchFolder();
    }
    void TearDown() override { CoUninitialize(); }
    // Has ffmpeg draw a single frame of its test pattern into the scratch folder. The check is an
    // EXPECT because ASSERT macros need a void function, so the path comes back even when the tool
    // failed and the calling test goes on.
    std::string MakePicture(const std::string& name, int w, int h)
    {
        std::string path = folder_ + "/" + name;
        EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                           "testsrc=size=" + std::to_string(w) + "x" + std::to_string(h), "-frames:v", "1",
                           "-update", "1", path}),
                  0);
        return path;
    }
    std::string folder_;
};

// Compares the component's reading of a GIF with ffmpeg's own decoding of the same file, byte for
// byte in BGRA. At rate=10 a picture lasts 100 ms, so the four pictures must start at 0, 100, 200
// and 300 ms.
TEST_F(PictureSourceTest, GifMadeByFfmpegReadsWithItsPicturesAndDelays)
{
    std::string path = folder_ + "/testsrc.gif";
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=10",
                       "-frames:v", "4", path}),
              0);
    auto expected = DecodeWithFfmpeg(path, 32, 24);
    ASSERT_EQ(expected.size(), 4u);
    // Starts as a failure so that the check below passes only if ReadVideo really stored the open
    // result.
    HRESULT hr = E_FAIL;
    auto frames = ReadVideo(path, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(frames[i].timeStamp, 100.0 * double(i));
        EXPECT_DOUBLE_EQ(frames[i].duration, 100.0);
        ASSERT_EQ(frames[i].pixels.size(), expected[i].size());
        EXPECT_EQ(frames[i].pixels, expected[i]) << "frame " << i;
    }
    // ReadVideo worked on an object of its own and closed it, so the file type is asked of a
    // second object that has the file open.
    auto file = CreateObject();
    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), S_OK);
    LONG type = 0;
    file->get_FileType(&type);
    EXPECT_EQ(type, 1);
}

// A still picture is delivered as a run of identical frames. 5000 ms at 25 frames per second, or
// 40 ms a frame, gives 125 frames; the last has index 124 and starts at 124 * 40 = 4960 ms.
TEST_F(PictureSourceTest, StillPictureLastsTheStillDurationAtTwentyFiveFramesPerSecond)
{
    std::string path = MakePicture("still.png", 40, 30);
    auto expected = DecodeWithFfmpeg(path, 40, 30);
    ASSERT_EQ(expected.size(), 1u);
    auto frames = ReadVideo(path);
    ASSERT_EQ(frames.size(), 125u);
    EXPECT_EQ(frames[0].pixels, expected[0]);
    EXPECT_EQ(frames[124].pixels, expected[0]);
    EXPECT_DOUBLE_EQ(frames[124].timeStamp, 4960);
    EXPECT_DOUBLE_EQ(frames[124].timeStamp + frames[124].duration, 5000);

    auto file = CreateObject();
    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), S_OK);
    VARIANT v;
    VariantInit(&v);
    file->GetAdditionalParam(Com::Bstr(u"framescount").Get(), &v);
    EXPECT_EQ(v.lVal, 125);
    // "duration" 1234: 31 frames, the last one 34 ms.
    v.vt = VT_R8;
    // The duration is changed after the file was opened, and the frame count must follow. 1234 /
    // 40 is 30.85, rounded up to 31 frames; the last starts at 30 * 40 = 1200 ms and lasts the
    // remaining 34 ms.
    v.dblVal = 1234.0;
    ASSERT_EQ(file->SetAdditionalParam(Com::Bstr(u"duration").Get(), v), S_OK);
    VariantInit(&v);
    file->GetAdditionalParam(Com::Bstr(u"framescount").Get(), &v);
    EXPECT_EQ(v.lVal, 31);
    ReadFrame last;
    int count = 0;
    // The end of the video is S_OK with a null frame, not an error code. The ASSERT leaves the
    // test on a failure, which would otherwise look like the end.
    for (;;) {
        Com::ComPtr<IUnknown> frame;
        ASSERT_EQ(file->ReadVideo(frame.Put()), S_OK);
        if (!frame) {
            break;
        }
        last = ToReadFrame(frame.Get());
        ++count;
    }
    EXPECT_EQ(count, 31);
    EXPECT_DOUBLE_EQ(last.timeStamp, 1200);
    EXPECT_DOUBLE_EQ(last.duration, 34);

    // The format is read only after the frames, and must still describe the source: the picture's
    // own width and the standard rate.
    Com::ComPtr<IQivVideoFormat> format;
    Com::ComPtr<IUnknown> unknown;
    ASSERT_EQ(file->get_videoFormat(unknown.Put()), S_OK);
    unknown->QueryInterface(IID_IQivVideoFormat, format.PutVoid());
    LONG fcc = 0, width = 0;
    double rate = 0;
    format->get_fccHandler(&fcc);
    format->get_Width(&width);
    format->get_FrameRate(&rate);
    EXPECT_EQ(fcc, 0x20424944);
    EXPECT_EQ(width, 40);
    EXPECT_DOUBLE_EQ(rate, 25);
}

// With resize type 2 the 10x40 picture comes out doubled as 20x80; with type 0 it keeps its size.
// The reported original width must be 10 in both cases, whatever size the frames have.
TEST_F(PictureSourceTest, SmallPictureIsEnlargedUnlessTheSizeIsKept)
{
    std::string path = MakePicture("small.png", 10, 40);
    struct Case
    {
        LONG resizeType;
        int width, height;
    };
    for (const Case& c : {Case{2, 20, 80}, Case{0, 10, 40}}) {
        auto file = CreateObject();
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = c.resizeType;
        // Set before OpenFile, so the size choice is already in place when the picture is loaded.
        file->SetAdditionalParam(Com::Bstr(u"resizetype").Get(), v);
        ASSERT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), S_OK);
        Com::ComPtr<IUnknown> frame;
        ASSERT_EQ(file->ReadVideo(frame.Put()), S_OK);
        ReadFrame f = ToReadFrame(frame.Get());
        EXPECT_EQ(f.width, c.width) << c.resizeType;
        EXPECT_EQ(f.height, c.height) << c.resizeType;
        VariantInit(&v);
        file->GetAdditionalParam(Com::Bstr(u"SourceOriginalWidth").Get(), &v);
        EXPECT_EQ(v.lVal, 10);
    }
}

// The name holds both kinds of quotes, an ampersand and angle brackets, the characters that have a
// meaning in XML. The picture opens only if the path survives the trip through the component's
// commands unchanged.
TEST_F(PictureSourceTest, FileNameWithQuotesAndAmpersandsOpens)
{
    std::string path = MakePicture("we\"ird & <name> 'x'.png", 24, 24);
    HRESULT hr = E_FAIL;
    // One frame is enough here; without the limit the whole run of a still picture's frames would
    // be read.
    auto frames = ReadVideo(path, &hr, 1);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].width, 24);
}

// The path contains text that looks like a closing quote followed by a second frame attribute.
// Escaped, it stays inside sourcepath, and the command's own frame="3" is the only frame
// attribute.
TEST_F(PictureSourceTest, CommandsEscapeWhatTheyQuote)
{
    EXPECT_EQ(ImageCommands::LoadImage(u"a\"b' frame=\"9\" c&d<e>.png", 3),
              u"<ImageFile-LoadImage sourcepath=\"a&quot;b&apos; frame=&quot;9&quot; c&amp;d&lt;e&gt;.png\" "
              u"frame=\"3\"/>");
    EXPECT_EQ(ImageCommands::Resize(640, 360),
              u"<ImageTransform-TransformResize width=\"640\" height=\"360\" type=\"65792\" backcolor=\"0\" "
              u"backalpha=\"0\"/>");
}

// A file that does not exist and one cut off after eleven bytes must fail alike: same error code,
// same description, and a status of 0 after the failed open.
TEST_F(PictureSourceTest, MissingOrDamagedPictureIsAFileFormatError)
{
    std::string damaged = folder_ + "/damaged.png";
    WriteAll(damaged, {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0});
    for (const std::string& path : {folder_ + "/none.png", damaged}) {
        auto file = CreateObject();
        EXPECT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), IVF_E_FILE_FORMAT) << path;
        // Reading the description also clears the thread's error object, so the second path cannot
        // pass on the text left by the first.
        EXPECT_EQ(LastErrorDescription(), u"File format error.");
        // Starts at a value other than the expected 0, so a call that stores nothing fails the
        // check.
        LONG state = -1;
        file->get_Status(&state);
        EXPECT_EQ(state, 0);
    }
}

// Checks the size rules without any picture or COM object. Type 0 leaves sizes alone. In these
// rows type 2 keeps the proportions: 3000x2000 is scaled by 0.72 to 2160x1440. Type 1 goes to a
// fixed frame instead, 2560x1440 for the same input, and to the upright 1080x1920 for 1080x2000.
TEST(PictureSizingTest, StandardSizes)
{
    struct Case
    {
        int type, w, h;
        bool resized;
        int outW, outH;
    };
    // The rows for 1920x1080 and 1921x1080 sit on either side of a limit: the first is left as it
    // is and answers false, while one more pixel of width makes type 1 resize.
    const Case cases[] = {
        {2, 10, 40, true, 20, 80},          {2, 3000, 2000, true, 2160, 1440},
        {1, 3000, 2000, true, 2560, 1440},  {2, 2000, 1200, true, 1800, 1080},
        {2, 1920, 1080, false, 1920, 1080}, {1, 1921, 1080, true, 1920, 1080},
        {0, 5000, 5000, false, 5000, 5000}, {0, 5, 5, false, 5, 5},
        {1, 1080, 2000, true, 1080, 1920},  {2, 5000, 5000, true, 3840, 3840},
    };
    for (const Case& c : cases) {
        // StandardSize changes the width and height in place, so it gets copies and the row stays
        // intact for the messages.
        int w = c.w, h = c.h;
        EXPECT_EQ(PictureSizing::StandardSize(c.type, &w, &h), c.resized)
            << c.w << "x" << c.h << " type " << c.type;
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " type " << c.type;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " type " << c.type;
    }
}

} // namespace

// The source factory and its messages: the four kinds of CheckFile on real and missing files,
// with the error box each failure shows and the code it hands back, and the texts of the
// component error codes.

#include "PlayerTestSupport.h"

#include "editor/TTimeLineUtils.h"

#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace TimeLineEditing;

// Collects the text of every message box shown while it lives and closes each with OK.
class BoxWatcher
{
public:
    BoxWatcher() : timer_(nullptr)
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                if (box && box->Visible() && box->ModalResult() == 0) {
                    texts.push_back(box->edMsg->Text().Std());
                    box->SetModalResult(mrOk);
                }
            }
        });
    }

    std::vector<std::u16string> texts;

private:
    TTimer timer_;
};

class TimeLineUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<Init>();
        utils = std::make_unique<TTimeLineUtils>(nullptr);
    }
    void TearDown() override
    {
        utils.reset();
        init.reset();
        CoUninitialize();
    }

    std::unique_ptr<Init> init;
    std::unique_ptr<TTimeLineUtils> utils;
    TestSupport::ScratchFolder scratch{"timeline-utils"};
};

TEST_F(TimeLineUtilsTest, CheckFileMakesEachKindOrSaysWhyNot)
{
    const std::string video = PlayerTest::Clip(64, 48, 1);
    const std::string png = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "color=c=red:s=40x30", "-frames:v", "1"}, "red-40x30.png");
    const std::string wav = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a", "pcm_s16le"}, "tone.wav");
    const std::string text = (scratch.Path() / "notes.txt").string();
    std::ofstream(text) << "not a media file";
    const std::string missing = (scratch.Path() / "missing.mp4").string();
    ASSERT_FALSE(video.empty() || png.empty() || wav.empty());

    const UnicodeString noFile = utils->siLang1->GetText(u"IDS_0");
    const UnicodeString cannotOpen = utils->ErrorText(E_FAIL);
    const UnicodeString noVideo = utils->ErrorText(static_cast<HRESULT>(0x80040C01));
    struct Case
    {
        const char* name;
        int kind;
        std::string file;
        const std::type_info* made; // null: no source
        HRESULT code;
        UnicodeString message; // empty: no box
    } cases[] = {
        {"video", 0, video, &typeid(VideoSource), S_OK, u""},
        {"image", 1, png, &typeid(ImageSource), S_OK, u""},
        {"audio", 2, wav, &typeid(AudioSource), S_OK, u""},
        {"colour", 3, "16711680", &typeid(ColorSource), S_OK, u""},
        {"missing video", 0, missing, nullptr, static_cast<HRESULT>(0x80070002), noFile},
        {"missing image", 1, missing, nullptr, static_cast<HRESULT>(0x80070002), noFile},
        {"missing audio", 2, missing, nullptr, static_cast<HRESULT>(0x80070002), noFile},
        {"video of a text file", 0, text, nullptr, E_FAIL, cannotOpen},
        {"video of a sound file", 0, wav, nullptr, static_cast<HRESULT>(0x80040C01), noVideo},
        {"colour that is no number", 3, "red", nullptr, E_INVALIDARG,
         utils->ErrorText(static_cast<HRESULT>(0x80040C26))},
        {"unknown kind", 7, video, nullptr, E_INVALIDARG, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWatcher boxes;
        HRESULT code = 12345;
        const UnicodeString name = Platform::Utf8ToUtf16(c.file).c_str();
        std::unique_ptr<Source> source(utils->CheckFile(c.kind, name, 0, &code));
        EXPECT_EQ(code, c.code);
        if (c.made) {
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(typeid(*source), *c.made);
        } else {
            EXPECT_EQ(source, nullptr);
        }
        if (c.message.IsEmpty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            // The file name, a blank line, the message.
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], (name + u"\r\n\r\n" + c.message).Std());
        }
    }
    auto* colour = dynamic_cast<ColorSource*>(utils->CheckFile(3, u"255", 0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColor(), 255);
    delete colour;
}

TEST_F(TimeLineUtilsTest, ErrorCodesShowTheirTextsAndOthersTheUnknownError)
{
    EXPECT_EQ(utils->siLang1->GetText(u"IDS_0"), u"File does not exist.");
    EXPECT_EQ(utils->siLang1->GetText(u"IDS_35"), u"Unknown error.");
    struct Case
    {
        uint32_t code;
        int index;
    } cases[] = {
        {0x80070002, 0}, {0x8000FFFF, 1}, {0x80040C01, 3},  {0x80004004, 5},
        {0x80070005, 7}, {0x80070070, 9}, {0x00000000, 35}, {0x80040C99, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const HRESULT code = static_cast<HRESULT>(c.code);
        EXPECT_EQ(TTimeLineUtils::ErrorTextIndex(code), c.index);
        EXPECT_EQ(utils->ErrorText(code), utils->siLang1->GetText(u"IDS_" + IntToStr(c.index)));
    }
    // Every text of the store is there, the media analysis's own numbers aside.
    for (int i = 0; i <= 74; ++i) {
        const bool analysis = i == 38 || (i >= 40 && i <= 45);
        EXPECT_EQ(utils->siLang1->GetText(u"IDS_" + IntToStr(i)).IsEmpty(), analysis) << i;
    }
    BoxWatcher boxes;
    utils->ShowErrorMessage(static_cast<HRESULT>(0x80040C99), u"clip.mp4");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"clip.mp4\r\n\r\nUnknown error.");
}

} // namespace

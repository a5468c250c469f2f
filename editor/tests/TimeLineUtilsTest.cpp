// The source factory and its messages: the four kinds of CheckFile on real and missing files,
// with the error box each failure shows and the code it hands back, and the texts of the
// component error codes.

#include "PlayerTestSupport.h"

#include "editor/TDriveRegionForm.h"
#include "editor/TTimeLineUtils.h"

#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinDvdRegion.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"

#include <gtest/gtest.h>

#include <linux/cdrom.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A DVD drive that keeps region 1 and answers the region controls as the CD-ROM driver passes
// them on; it keeps the masks it was sent.
struct RegionDrive : Platform::DeviceControl
{
    struct State
    {
        unsigned char refused = 0xFE; // region 1
        int changesLeft = 4;
        bool refuseSet = false;
        std::vector<unsigned char> sent;
        int opened = 0;
    };
    explicit RegionDrive(State& s) : state(s) {}
    int Control(unsigned long request, void* argument) override
    {
        auto* info = static_cast<dvd_authinfo*>(argument);
        if (request != DVD_AUTH) {
            errno = ENOTTY;
            return -1;
        }
        if (info->type == DVD_LU_SEND_RPC_STATE) {
            info->lrpcs.type = 1;
            info->lrpcs.vra = 4;
            info->lrpcs.ucca = static_cast<__u8>(state.changesLeft);
            info->lrpcs.region_mask = state.refused;
            info->lrpcs.rpc_scheme = 1;
            return 0;
        }
        if (info->type == DVD_HOST_SEND_RPC_STATE) {
            state.sent.push_back(info->hrpcs.pdrc);
            if (state.refuseSet || state.changesLeft == 0) {
                errno = EIO;
                return -1;
            }
            state.refused = info->hrpcs.pdrc;
            --state.changesLeft;
            return 0;
        }
        errno = EINVAL;
        return -1;
    }
    State& state;
};

// Answers the drive-region dialog while it lives: `answer` runs on the dialog and tells its
// result; message boxes are closed with OK and their texts kept.
class RegionDialogWatcher
{
public:
    explicit RegionDialogWatcher(std::function<TModalResult(TDriveRegionForm*)> answer)
        : answer_(std::move(answer)), timer_(nullptr)
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* form = Screen->Forms(i);
                if (!form->Visible() || form->ModalResult() != 0) {
                    continue;
                }
                if (auto* dialog = dynamic_cast<TDriveRegionForm*>(form)) {
                    shown.push_back(dialog->lblState->Caption().Std());
                    dialog->SetModalResult(answer_(dialog));
                } else if (auto* box = dynamic_cast<TFormMessageDlg*>(form)) {
                    boxes.push_back(box->edMsg->Text().Std());
                    box->SetModalResult(mrOk);
                }
            }
        });
    }

    std::vector<std::u16string> shown;
    std::vector<std::u16string> boxes;

private:
    std::function<TModalResult(TDriveRegionForm*)> answer_;
    TTimer timer_;
};

// A video of a DVD drive that fails to open offers the drive-region dialog; a change sent to the
// drive opens the file again. The disc is a folder the mount table names an UDF mount, its drive
// a fake device answering the region controls.
TEST_F(TimeLineUtilsTest, AVideoOfADiscDriveOffersItsRegion)
{
    namespace fs = std::filesystem;
    const std::string clip = PlayerTest::Clip(64, 48, 1);
    ASSERT_FALSE(clip.empty());
    const fs::path disc = fs::canonical(scratch.Path()) / "disc";
    fs::create_directories(disc);
    {
        std::ofstream table(scratch.Path() / "mountinfo");
        table << "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        table << "30 20 250:9 / " << disc.string() << " ro - udf /dev/sr9 ro\n";
    }
    const std::string previousTable = Platform::SetMountInfoFile((scratch.Path() / "mountinfo").string());
    RegionDrive::State drive;
    const Platform::DeviceOpener previousOpener =
        Platform::SetDeviceOpener([&](const std::string&) -> std::unique_ptr<Platform::DeviceControl> {
            ++drive.opened;
            return std::make_unique<RegionDrive>(drive);
        });

    struct Case
    {
        const char* name;
        int changesLeft;
        bool refuseSet;
        int pick;     // the region picked in the dialog; 0: Cancel
        bool dialog;  // the dialog is offered
        bool opened;  // the file opens on the second try
        size_t boxes; // error boxes shown
    } cases[] = {
        {"region changed", 4, false, 2, true, true, 0},
        {"cancelled", 4, false, 0, true, false, 1},
        {"the same region kept", 4, false, 1, true, false, 1},
        {"refused by the drive", 4, true, 3, true, false, 2},
        {"no changes left", 0, false, 2, false, false, 1},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.refused = 0xFE;
        drive.changesLeft = c.changesLeft;
        drive.refuseSet = c.refuseSet;
        drive.sent.clear();
        // The file cannot be read until the region changes: the dialog puts the video in place.
        const fs::path file = disc / ("title" + std::to_string(++serial) + ".mp4");
        std::ofstream(file) << "scrambled";
        RegionDialogWatcher watcher([&](TDriveRegionForm* dialog) {
            if (c.pick == 0) {
                return mrCancel;
            }
            dialog->cbRegion->SetItemIndex(c.pick - 1);
            fs::copy_file(clip, file, fs::copy_options::overwrite_existing);
            return mrOk;
        });
        HRESULT code = S_OK;
        std::unique_ptr<Source> source(
            utils->CheckFile(0, Platform::Utf8ToUtf16(file.string()).c_str(), 0, &code));
        EXPECT_EQ(watcher.shown.size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            EXPECT_NE(watcher.shown[0].find(u"region 1."), std::u16string::npos);
            EXPECT_NE(watcher.shown[0].find(u"Changes left: 4."), std::u16string::npos);
        }
        EXPECT_EQ(source != nullptr, c.opened);
        EXPECT_EQ(SUCCEEDED(code), c.opened);
        EXPECT_EQ(watcher.boxes.size(), c.boxes);
        const bool sent = c.dialog && c.pick != 0 && c.pick != 1;
        if (sent) {
            ASSERT_EQ(drive.sent.size(), 1u);
            EXPECT_EQ(drive.sent[0], static_cast<unsigned char>(~(1u << (c.pick - 1))));
        } else {
            EXPECT_TRUE(drive.sent.empty());
        }
    }

    // A file of another drive asks no drive at all.
    drive.opened = 0;
    RegionDialogWatcher watcher([](TDriveRegionForm*) { return mrOk; });
    const std::string text = (scratch.Path() / "notes.txt").string();
    std::ofstream(text) << "not a media file";
    std::unique_ptr<Source> none(utils->CheckFile(0, Platform::Utf8ToUtf16(text).c_str(), 0));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(drive.opened, 0);
    EXPECT_TRUE(watcher.shown.empty());

    Platform::SetDeviceOpener(previousOpener);
    Platform::SetMountInfoFile(previousTable);
}

} // namespace

// The output dialog of "Recut Now!": the audio fitting rules and the file-type choice as tables,
// the name filter, the options, the overwrite questions, and the dialog with its progress frame
// under a private X display during a recut (screenshots kept as artefacts).

#include "cutlane/TSaveMovieForm.h"

#include "shell/TPCConfigData.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivCutlane/QivCutlane.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;
using TestSupport::PumpUntil;

namespace {

struct Audio
{
    LONG tag, size, channels, rate, bitrate;
    bool operator==(const Audio&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Audio& a)
{
    return os << "{tag " << a.tag << ", " << a.size << " bits, " << a.channels << " ch, " << a.rate << " Hz, "
              << a.bitrate << " bit/s}";
}

Com::ComPtr<IQivAudioFormat> MakeFormat(const Audio& a)
{
    Com::ComPtr<IQivAudioFormat> format;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_ALL, __uuidof(IQivAudioFormat),
                               format.PutVoid()),
              S_OK);
    if (format) {
        format->put_FormatTag(a.tag);
        format->put_SampleSize(a.size);
        format->put_Channels(a.channels);
        format->put_SampleRate(a.rate);
        format->put_Bitrate(a.bitrate);
    }
    return format;
}

Audio Read(IQivAudioFormat* f)
{
    Audio a{};
    f->get_FormatTag(&a.tag);
    f->get_SampleSize(&a.size);
    f->get_Channels(&a.channels);
    f->get_SampleRate(&a.rate);
    f->get_Bitrate(&a.bitrate);
    return a;
}

class ComFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init_ = std::make_unique<Init>();
        config_ = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config_.get();
    }
    void TearDown() override
    {
        PCConfigData = nullptr;
        config_.reset();
        init_.reset();
        CoUninitialize();
    }
    std::unique_ptr<Init> init_;
    std::unique_ptr<TPCConfigData> config_;
};

using SaveMovieRulesTest = ComFixture;

TEST_F(SaveMovieRulesTest, AudioIsFittedToTheFirstClipWithinTheTypesLimits)
{
    struct Case
    {
        const char* what;
        int fileType;
        Audio target;
        SourceAudio source;
        bool changed;
        Audio expected;
    } cases[] = {
        {"PCM in AVI takes the source's size, channels and rate (a PCM format works its bitrate out itself)",
         1,
         {1, 16, 2, 44100, 1411200},
         {1, 24, 1, 48000, 1152000},
         true,
         {1, 24, 1, 48000, 1152000}},
        {"M2TS holds its single allowed values",
         26,
         {26445, 16, 2, 48000, 1536000},
         {1, 8, 1, 44100, 352800},
         false,
         {26445, 16, 2, 48000, 1536000}},
        {"FLV MP3 follows a mono source and halves its bitrate",
         10,
         {85, 16, 2, 44100, 128000},
         {1, 16, 1, 22050, 352800},
         true,
         {85, 16, 1, 22050, 64000}},
        {"AAC from PCM of the same layout is raised to the stereo suggestion",
         20,
         {41222, 16, 2, 48000, 128000},
         {1, 16, 2, 48000, 1536000},
         true,
         {41222, 16, 2, 48000, 256000}},
        {"an MP3 source keeps its own bitrate, moved into the limits",
         8,
         {85, 16, 2, 44100, 128000},
         {85, 16, 2, 44100, 100000},
         true,
         {85, 16, 2, 44100, 96000}},
        {"a pair without limits changes nothing",
         2,
         {1, 16, 2, 44100, 1411200},
         {1, 8, 1, 8000, 64000},
         false,
         {1, 16, 2, 44100, 1411200}},
        {"a source without tag and channels changes nothing",
         1,
         {1, 16, 2, 44100, 1411200},
         {0, 24, 0, 48000, 0},
         false,
         {1, 16, 2, 44100, 1411200}},
        {"a target of more than two channels changes nothing",
         1,
         {1, 16, 6, 44100, 4233600},
         {1, 24, 1, 48000, 0},
         false,
         {1, 16, 6, 44100, 4233600}},
        {"a non-standard size is not taken",
         1,
         {1, 16, 2, 44100, 1411200},
         {1, 20, 2, 44100, 1764000},
         false,
         {1, 16, 2, 44100, 1411200}},
    };
    Com::ComPtr<IQivAudioFormat> current = MakeFormat({1, 16, 2, 44100, 1411200});
    for (const Case& c : cases) {
        Com::ComPtr<IQivAudioFormat> target = MakeFormat(c.target);
        ASSERT_TRUE(target);
        EXPECT_EQ(TSaveMovieForm::FitAudioFormat(current.Get(), target.Get(), c.fileType, c.source),
                  c.changed)
            << c.what;
        EXPECT_EQ(Read(target.Get()), c.expected) << c.what;
    }
    // Without a present format (the list was on "No Audio") nothing is fitted.
    Com::ComPtr<IQivAudioFormat> target = MakeFormat({1, 16, 2, 44100, 1411200});
    EXPECT_FALSE(TSaveMovieForm::FitAudioFormat(nullptr, target.Get(), 1, {1, 24, 1, 48000, 0}));
}

TEST_F(SaveMovieRulesTest, RatesSnapToTheNearestStandardValue)
{
    struct Case
    {
        LONG value;
        LONG rate;
        LONG mono;
        LONG stereo;
    } cases[] = {
        {7000, 8000, 16000, 32000},      {8000, 8000, 16000, 32000},       {46050, 48000, 48000, 48000},
        {46049, 44100, 48000, 48000},    {200000, 192000, 160000, 192000}, {100000, 96000, 96000, 96000},
        {104000, 96000, 112000, 112000}, {500000, 192000, 160000, 320000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TSaveMovieForm::SnapSampleRate(c.value), c.rate) << c.value;
        EXPECT_EQ(TSaveMovieForm::SnapBitrate(c.value, true), c.mono) << c.value;
        EXPECT_EQ(TSaveMovieForm::SnapBitrate(c.value, false), c.stereo) << c.value;
    }
    for (LONG size : {8, 16, 24, 32}) {
        EXPECT_TRUE(TSaveMovieForm::IsStandardSampleSize(size));
    }
    for (LONG size : {0, 12, 20, 64}) {
        EXPECT_FALSE(TSaveMovieForm::IsStandardSampleSize(size));
    }
}

TEST_F(SaveMovieRulesTest, TheFirstClipChoosesTheInitialFileType)
{
    const std::vector<int> all = {1, 2, 20, 21, 22, 23, 14, 11, 27, 26, 6, 8, 10, 15, 16, 17, 18, 19};
    struct Case
    {
        const char* what;
        std::vector<int> listed;
        int type;
        const char16_t* extension;
        int index;
    } cases[] = {
        {"the reported type itself", all, 26, u".m2ts", 9},
        {".mts matches no extension rule", all, 5, u".mts", 0},
        {"an upper-case .MP4 prefers MP4 ISO v.2", all, 5, u".MP4", 3},
        {"without v.2 the first fallback in list order", {20, 14}, 5, u".mp4", 0},
        {"a fallback later in the list", {1, 14}, 5, u".mp4", 1},
        {".mov prefers MOV", all, 5, u".mov", 6},
        {".3gpp prefers 3GP rel.4", all, 5, u".3gpp", 13},
        {"another type not listed", {1, 2}, 8, u".mkv", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TSaveMovieForm::ChooseInitialFileType(c.listed, c.type, c.extension), c.index) << c.what;
    }
}

class SaveMovieFormTest : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        for (int i = 0; i < 2; ++i) {
            auto* clip =
                new SourceLineObject(VideoSource::FromValues(u"/video/Holiday trip.mts", 0, 5000), true);
            clip->Shift(5000.0 * i, true);
            ASSERT_TRUE(timeline_.GetSourceLine()->AddObject(clip));
        }
        form_ = std::make_unique<TSaveMovieForm>(nullptr);
        form_->IsTypeSupported = [](int type) { return type != 6 && type != 16; };
        form_->MessageBox = [this](const UnicodeString& text, int, MsgDlgStdButtons) {
            questions_.push_back(text.Std());
            return answer_;
        };
    }
    void TearDown() override
    {
        form_.reset();
        timeline_.Clear();
        ComFixture::TearDown();
    }

    // A tick as the user gives it: the box changes, then its click handler runs.
    void Tick(TspSkinCheckRadioBox* box, bool on)
    {
        box->SetChecked(on);
        if (box == form_->chkSaveToNewFile) {
            form_->chkSaveToNewFileClick(box);
        } else {
            form_->chkKeepFileNamesClick(box);
        }
    }

    std::vector<std::u16string> Items(TComboBox* box)
    {
        std::vector<std::u16string> items;
        for (int i = 0; i < box->Items()->Count(); ++i) {
            items.push_back(box->Items()->Strings(i).Std());
        }
        return items;
    }

    TimeLine timeline_;
    std::unique_ptr<TSaveMovieForm> form_;
    std::vector<std::u16string> questions_;
    int answer_ = 6;
    TestSupport::ScratchFolder scratch_{"savemovie"};
};

TEST_F(SaveMovieFormTest, InitialStateListsAndName)
{
    form_->Initialize(&timeline_, nullptr, true, {1, 16, 2, 48000, 1536000});
    EXPECT_EQ(form_->Caption(), u"Recut");
    // The window menu keeps moving and closing; each entry's state answered as it is set again.
    HMENU menu = GetSystemMenu(form_->Handle(), FALSE);
    for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_SIZE}) {
        EXPECT_EQ(EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED) << command;
    }
    for (UINT command : {SC_MOVE, SC_CLOSE}) {
        EXPECT_EQ(EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED) << command;
    }
    EXPECT_EQ(form_->edName->Text(), u"Holiday trip");
    EXPECT_EQ(Items(form_->cmbFileType),
              (std::vector<std::u16string>{u"AVI", u"MPEG", u"MP4 ISO v.1", u"MP4 ISO v.2", u"MP4 for PSP",
                                           u"M4V for iPhone/iPad/iPod", u"MOV", u"DVD", u"Blu-ray", u"M2TS",
                                           u"MKV", u"FLV", u"3GP rel.4", u"3GP rel.A", u"3G2", u"3G MP4"}))
        << "types the analyzer cannot write are not offered";
    // An unreadable first clip gives no type: the first entry, and its audio list follows.
    EXPECT_EQ(form_->cmbFileType->ItemIndex(), 0);
    const std::vector<std::u16string> audio = Items(form_->cmbAudioFormat);
    EXPECT_EQ(audio, (std::vector<std::u16string>{u"PCM", u"No Audio"}))
        << "the type's formats, then no audio";
    // The timeline has no audio yet: "No Audio" is its entry. Choosing PCM gives it that format.
    EXPECT_EQ(form_->cmbAudioFormat->ItemIndex(), 1);
    form_->cmbAudioFormat->SetItemIndex(0);
    form_->cmbAudioFormatClick(form_->cmbAudioFormat);
    Com::ComPtr<IQivMediaFormat> chosen;
    ASSERT_TRUE(timeline_.GetAudioFormat(chosen.Put()));
    form_->cmbAudioFormat->SetItemIndex(1);
    form_->cmbAudioFormatClick(form_->cmbAudioFormat);
    EXPECT_FALSE(timeline_.GetAudioFormat(chosen.Put())) << "no audio in the output";
    EXPECT_TRUE(form_->aStart->Enabled());
    EXPECT_TRUE(form_->chkSaveToNewFile->Enabled());
    EXPECT_FALSE(form_->chkKeepFileNames->Enabled());

    // Choosing another type refills the audio list for it.
    form_->cmbFileType->SetItemIndex(form_->IndexOfFileType(10));
    form_->cmbFileTypeClick(form_->cmbFileType);
    EXPECT_EQ(Items(form_->cmbAudioFormat).back(), u"No Audio");
    EXPECT_EQ(form_->SelectedFileType(), 10);
    // The choices were the output's: when the dialog goes, the project has its own (none) again.
    form_->cmbAudioFormat->SetItemIndex(0);
    form_->cmbAudioFormatClick(form_->cmbAudioFormat);
    ASSERT_TRUE(timeline_.GetAudioFormat(chosen.Put()));
    form_.reset();
    EXPECT_FALSE(timeline_.GetAudioFormat(chosen.Put())) << "the dialog's choice stayed the project's";
}

TEST_F(SaveMovieFormTest, NamesOptionsAndTheStartAction)
{
    form_->Initialize(&timeline_, nullptr, true, {});
    // A pasted name loses the characters no file name may hold; typed ones never arrive.
    form_->edName->SetText(u"a:b*c");
    EXPECT_EQ(form_->edName->Text(), u"abc");
    EXPECT_EQ(TSaveMovieForm::CleanName(u"\\/:*?\"<>|x"), u"x");
    char16_t key = u'?';
    form_->edNameKeyPress(form_->edName, key);
    EXPECT_EQ(key, 0);
    key = u'k';
    form_->edNameKeyPress(form_->edName, key);
    EXPECT_EQ(key, u'k');
    struct Case
    {
        const char16_t* name;
        bool enabled;
    } cases[] = {{u"   ", false}, {u"", false},   {u".", false},
                 {u"..", false},  {u"...", true}, {u"Movie", true}};
    for (const Case& c : cases) {
        form_->edName->SetText(c.name);
        EXPECT_EQ(form_->aStart->Enabled(), c.enabled) << Platform::Utf16ToUtf8(c.name);
    }
    // Keep names needs each clip; with both the typed name is not used.
    Tick(form_->chkSaveToNewFile, true);
    EXPECT_TRUE(form_->chkKeepFileNames->Enabled());
    Tick(form_->chkKeepFileNames, true);
    EXPECT_FALSE(form_->edName->Enabled());
    Tick(form_->chkSaveToNewFile, false);
    EXPECT_FALSE(form_->chkKeepFileNames->Enabled());
    EXPECT_TRUE(form_->chkKeepFileNames->Checked()) << "the tick stays";
    EXPECT_TRUE(form_->edName->Enabled());
    // Escape on a button cancels; with nothing running the dialog may close.
    char16_t escape = 27;
    form_->btnKeyPress(form_->btnStart, escape);
    EXPECT_EQ(form_->ModalResult(), mrCancel);
    bool canClose = false;
    form_->FormCloseQuery(form_.get(), canClose);
    EXPECT_TRUE(canClose);
    // Without clips there is nothing to recut.
    TimeLine empty;
    TSaveMovieForm other(nullptr);
    other.IsTypeSupported = [](int) { return true; };
    other.Initialize(&empty, nullptr, false, {});
    other.edName->SetText(u"Movie");
    EXPECT_FALSE(other.aStart->Enabled());
}

TEST_F(SaveMovieFormTest, OverwriteQuestionsAndWhatReplacingADiscOutputRemoves)
{
    form_->Initialize(&timeline_, nullptr, true, {});
    const std::filesystem::path root = scratch_.Path();
    const UnicodeString disc = UnicodeString((root / "Movie").string().c_str());
    std::filesystem::create_directories(root / "Movie" / "Disc1" / "BDMV");
    std::filesystem::create_directories(root / "Movie" / "Disc12");
    std::filesystem::create_directories(root / "Movie" / "Photos");
    std::ofstream((root / "Movie" / "Disc1" / "BDMV" / "index.bdmv").string()) << "x";
    std::ofstream((root / "Movie" / "notes.txt").string()) << "mine";

    // No: nothing changes.
    answer_ = 7;
    EXPECT_FALSE(form_->ConfirmOutput(false, disc));
    EXPECT_TRUE(std::filesystem::exists(root / "Movie" / "Disc1"));
    // Yes: only the part folders go.
    answer_ = 6;
    EXPECT_TRUE(form_->ConfirmOutput(false, disc));
    EXPECT_FALSE(std::filesystem::exists(root / "Movie" / "Disc1"));
    EXPECT_FALSE(std::filesystem::exists(root / "Movie" / "Disc12"));
    EXPECT_TRUE(std::filesystem::exists(root / "Movie" / "Photos"));
    EXPECT_TRUE(std::filesystem::exists(root / "Movie" / "notes.txt"));
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0], u"The directory " + disc.Std() + u" is not empty, replace it?");

    // A name that is the folder itself or its parent is refused without a question.
    questions_.clear();
    EXPECT_FALSE(form_->ConfirmOutput(false, disc + u"/.."));
    EXPECT_FALSE(form_->ConfirmOutput(false, disc + u"/."));
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(std::filesystem::exists(root / "Movie" / "notes.txt"));

    // An existing file, and each clip into a folder that holds something.
    const UnicodeString file = disc + u"/notes.txt";
    EXPECT_TRUE(form_->ConfirmOutput(false, file));
    EXPECT_TRUE(form_->ConfirmOutput(true, disc + u"/clip.mp4"));
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0], u"The file " + file.Std() + u" already exists, replace it?");
    EXPECT_EQ(questions_[1],
              u"The directory " + disc.Std() + u"/ is not empty, save to this directory anyway?");
    // A path that does not exist goes on without a question.
    EXPECT_TRUE(form_->ConfirmOutput(false, disc + u"/new.mp4"));
    EXPECT_EQ(questions_.size(), 2u);
}

// ---- On a private X display ----

constexpr const char* kChild = "ORBELLE_SAVEMOVIE_CHILD";

void Screenshot(const std::string& name)
{
    TestSupport::ScratchFolder scratch("shot");
    const std::string png = (scratch.Path() / name).string();
    Application->ProcessMessages();
    const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", png});
    ASSERT_TRUE(shot.Succeeded()) << shot.err;
    TestSupport::KeepArtifact(png, name);
}

TEST(SaveMovieChild, DialogDuringARecut)
{
    if (!std::getenv(kChild)) {
        GTEST_SKIP() << "runs only as the child of SaveMovieXvfbTest.TheDialogAndItsProgressDuringARecut";
    }
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        Init init;
        TPCConfigData config(nullptr);
        PCConfigData = &config;
        Com::ComPtr<IQivCutlaneRecorder> recorder;
        ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlaneRecorder, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivCutlaneRecorder), recorder.PutVoid()),
                  S_OK);
        recorder->SetRecording(TRUE);
        TimeLine timeline;
        for (int i = 0; i < 3; ++i) {
            auto* clip = new SourceLineObject(VideoSource::FromValues(u"/video/clip.mts", 0, 10000), true);
            clip->Shift(10000.0 * i, true);
            ASSERT_TRUE(timeline.GetSourceLine()->AddObject(clip));
        }
        TestSupport::ScratchFolder scratch("savemovie-x");
        {
            TSaveMovieForm form(nullptr);
            form.IsTypeSupported = [](int) { return true; };
            form.Initialize(&timeline, nullptr, false, {});
            form.RecutFrame->ExtendedMessageBox = [](const UnicodeString&, int, tagTQivMsgDlgParams*) {
                return 22;
            };
            form.cmbFileType->SetItemIndex(form.IndexOfFileType(20));
            form.cmbFileTypeClick(form.cmbFileType);
            form.chkSaveToNewFile->SetChecked(true);
            form.chkSaveToNewFileClick(form.chkSaveToNewFile);
            form.edName->SetText(u"Holiday");
            form.Show();
            ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }, 20000));
            // The folder list is built when the combo's window is made: choose the folder then.
            form.MessageBox = [](const UnicodeString&, int, MsgDlgStdButtons) { return 6; };
            const UnicodeString out((scratch.Path() / "Out").string().c_str());
            std::filesystem::create_directories(scratch.Path() / "Out");
            form.cmbFolder->Add(u"Out", out);
            for (int i = 0; i < form.cmbFolder->Items()->Count(); ++i) {
                if (form.cmbFolder->Info(i) && form.cmbFolder->Info(i)->Path == out) {
                    form.cmbFolder->SetItemIndex(i);
                }
            }
            form.cmbFolder->ItemClick(form.cmbFolder);
            ASSERT_EQ(ExcludeTrailingPathDelimiter(form.cmbFolder->DirectoryName()), out);
            Screenshot("save-dialog-before.png");

            // "Recut Now!" by a real click.
            const TPoint start = form.btnStart->ClientToScreen(TPoint(form.btnStart->Width() / 2, 12));
            pid_t pid = TestSupport::StartXdotool(
                {"mousemove", std::to_string(start.x), std::to_string(start.y), "click", "1"});
            ASSERT_TRUE(
                PumpUntil([&] { return form.RecutFrame->CloseState() == TRecutFrame::csRunning; }, 20000));
            TestSupport::WaitChild(pid, 10);
            EXPECT_EQ(form.btnStart->Caption(), u"Pause");
            EXPECT_EQ(form.btnClose->Caption(), u"Stop");
            EXPECT_FALSE(form.edName->Enabled());
            EXPECT_EQ(form.RecutFrame->GetOutputPath(), out + u"/Holiday.mp4");
            EXPECT_EQ(form.RecutFrame->GetOutputFiles()->Strings(0), out + u"/Holiday_1.mp4");

            Com::ComPtr<IQivCutlaneRecording> component;
            recorder->GetLatest(component.Put());
            component->QueueProgress(60);
            component->Flush();
            ASSERT_TRUE(PumpUntil([&] { return form.RecutFrame->pbProcess->Value() == 20; }, 20000));
            Screenshot("save-dialog-recutting.png");

            // Pause by a click on the same button, which then reads "Resume"; away from the first
            // click's spot, so the two clicks are not one double click.
            const TPoint pause = form.btnStart->ClientToScreen(TPoint(10, 12));
            pid = TestSupport::StartXdotool(
                {"mousemove", std::to_string(pause.x), std::to_string(pause.y), "click", "1"});
            ASSERT_TRUE(PumpUntil([&] { return form.RecutFrame->IsPaused(); }, 20000));
            TestSupport::WaitChild(pid, 10);
            ASSERT_TRUE(PumpUntil([&] { return form.btnStart->Caption() == u"Resume"; }, 20000));
            EXPECT_EQ(form.btnClose->Caption(), u"Stop");
            Screenshot("save-dialog-paused.png");
            ASSERT_TRUE(form.RecutFrame->Resume());

            for (int part = 1; part <= 3; ++part) {
                ASSERT_TRUE(
                    PumpUntil([&] { return form.RecutFrame->GetOutputFiles()->Count() == part; }, 20000));
                recorder->GetLatest(component.Put());
                component->QueueFinished();
                component->Flush();
            }
            ASSERT_TRUE(PumpUntil([&] { return form.ModalResult() == mrOk; }, 20000))
                << "the dialog closes by itself";
            EXPECT_EQ(form.btnStart->Caption(), u"Recut Now!");
        }
        recorder->SetRecording(FALSE);
        timeline.Clear();
        PCConfigData = nullptr;
    }
    CoUninitialize();
}

TEST(SaveMovieXvfbTest, TheDialogAndItsProgressDuringARecut)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("SaveMovieChild.DialogDuringARecut", {std::string(kChild) + "=1"},
                                          "800x600x24", 150, 150),
              0);
}

} // namespace

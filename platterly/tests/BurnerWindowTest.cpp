// The burner window headless on a scripted writer (registered as the running writer, so the
// window's wrapper attaches to it): the disc states as the window shows them, the erase
// question, the burn that follows an erase, the next-disc prompt, the start without a click, and
// the writer that stays busy. Message boxes are answered by a timer and their texts recorded.

#include "platterly/TfrmMain.h"

#include "foundation/TLanguageData.h"
#include "platterly/BurnArguments.h"
#include "platterly/TfrmDlg.h"
#include "platterly/tests/ScriptedWriter.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using BurnerTest::ScriptedWriter;

// Answers every message box the window shows: the next queued result, else the first button.
class DialogAnswers
{
public:
    DialogAnswers() : timer_(nullptr)
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Application->ComponentCount(); ++i) {
                auto* dialog = dynamic_cast<TfrmDlg*>(Application->Components(i));
                if (dialog && dialog->Visible() && dialog->ModalResult() == 0) {
                    texts.push_back(dialog->Label1->Caption());
                    int result = dialog->Result1;
                    if (!answers.empty()) {
                        result = answers.front();
                        answers.pop_front();
                    }
                    dialog->SetModalResult(result);
                }
            }
        });
        timer_.SetEnabled(true);
    }
    int Count(const UnicodeString& text) const
    {
        int n = 0;
        for (const UnicodeString& t : texts) {
            n += t == text ? 1 : 0;
        }
        return n;
    }

    std::vector<UnicodeString> texts;
    std::deque<int> answers;

private:
    TTimer timer_;
};

constexpr int kYes = 6;
constexpr int kNo = 7;

class BurnerWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Application->Initialize();
    }

    void SetUp() override
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        writer_ = new ScriptedWriter();
        ASSERT_EQ(RegisterActiveObject(static_cast<IDataWriter4*>(writer_), CLSID_DataWriter4,
                                       ACTIVEOBJECT_STRONG, &cookie_),
                  S_OK);
        BurnJobs = &jobs_;
        BurnNoWait = false;
        BurnPreselectedDrive = u"";
        for (const char* name : {"First", "Second"}) {
            std::filesystem::create_directories(scratch_.Path() / name);
            std::ofstream(scratch_.Path() / name / "file.dat") << name;
        }
    }

    void TearDown() override
    {
        window_.reset();
        RevokeActiveObject(cookie_, nullptr);
        writer_->Release();
        BurnJobs = nullptr;
        BurnNoWait = false;
        LanguageData = nullptr;
    }

    void AddJob(const char* name)
    {
        jobs_.push_back({UnicodeString((scratch_.Path() / name).string().c_str()) + u"/", BurnKindData});
    }

    // The window after its start-up (what its timer does once it is shown).
    TfrmMain* Start()
    {
        window_ = std::make_unique<TfrmMain>(nullptr);
        window_->LoadOptions();
        window_->Timer1Timer(nullptr);
        return window_.get();
    }

    UnicodeString LastLine() const
    {
        TListItems* items = window_->lvProcess->Items();
        return items->Count() ? items->Item(items->Count() - 1)->Caption() : UnicodeString();
    }

    TestSupport::ScratchFolder scratch_{"burnwin"};
    std::vector<TBurnJob> jobs_;
    std::unique_ptr<TLanguageData> language_;
    ScriptedWriter* writer_ = nullptr;
    DWORD cookie_ = 0;
    std::unique_ptr<TfrmMain> window_;
    DialogAnswers dialogs_;
};

TEST_F(BurnerWindowTest, DiscStatesAsTheWindowShowsThem)
{
    struct Case
    {
        const char* name;
        LONG type, state;
        std::vector<LONG> speeds;
        UnicodeString typeText, stateText;
        UnicodeString TfrmMain::*captionText; // null: the type text only
        bool writable;
        UnicodeString TfrmMain::*blocking; // null: empty
        std::vector<UnicodeString> speedTexts;
    };
    const Case cases[] = {
        {"blank CD-R",
         QivDiscCdR,
         QivDiscStateEmpty,
         {1764, 3528, 7056, 7100},
         u"CD-R",
         u"",
         nullptr,
         true,
         nullptr,
         {u"40 x", u"20 x", u"10 x"}},
        {"BD-RE with data",
         QivDiscBdRe,
         QivDiscStateClosed,
         {4496, 8992},
         u"BD-RE",
         u"",
         nullptr,
         true,
         nullptr,
         {u"2 x", u"1 x"}},
        {"closed CD-R",
         QivDiscCdR,
         QivDiscStateClosed,
         {},
         u"CD-R",
         u"",
         nullptr,
         false,
         &TfrmMain::msgDlgNotWritable,
         {}},
        {"no disc",
         QivDiscNone,
         QivDiscStateEmpty,
         {},
         u"",
         u"",
         nullptr,
         false,
         &TfrmMain::msgDlgNoDisc,
         {}},
    };
    AddJob("First");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writer_->discType = c.type;
        writer_->cdState = c.state;
        writer_->speeds = c.speeds;
        TfrmMain* w = Start();
        // The disc as read again (the start-up's job load has put its own caption over it).
        w->ReadDiscInfo();
        const std::vector<std::pair<LONG, UnicodeString>> stateTexts{{QivDiscStateEmpty, w->msgDiscEmpty},
                                                                     {QivDiscStateClosed, w->msgDiscClosed}};
        if (c.type == QivDiscNone) {
            EXPECT_EQ(w->DiscTypeText, w->msgNoDisc);
            EXPECT_EQ(w->Caption(), w->msgNoDisc + u" - " + w->msgInsertDisc);
        } else {
            EXPECT_EQ(w->DiscTypeText, c.typeText);
            for (const auto& [state, text] : stateTexts) {
                if (state == c.state) {
                    EXPECT_EQ(w->DiscStateText, text);
                    EXPECT_EQ(w->DriveEntryText(0),
                              u"D : Scripted Drive    [" + c.typeText + u" : " + text + u"]");
                }
            }
        }
        if (c.type == QivDiscCdR && c.state == QivDiscStateEmpty) {
            EXPECT_EQ(w->Caption(), u"CD-R - " + w->msgEverythingIsReady);
            EXPECT_EQ(w->lblSpeed->Caption(), u"( CD 1x = 176.4 Kb/sec )");
        } else if (c.type == QivDiscBdRe) {
            EXPECT_EQ(w->Caption(), u"BD-RE - " + w->msgEraseNeeded);
            EXPECT_EQ(w->lblSpeed->Caption(), u"( BD 1x = 4496 Kb/sec )");
        } else if (c.type == QivDiscCdR) {
            EXPECT_EQ(w->Caption(), u"CD-R - " + w->msgDiscNotWritable);
        }
        EXPECT_EQ(w->Writable, c.writable);
        EXPECT_EQ(w->BlockingText, c.blocking ? w->*c.blocking : UnicodeString());
        std::vector<UnicodeString> speeds;
        for (int i = 0; i < w->cmbSpeed->Items()->Count(); ++i) {
            speeds.push_back(w->cmbSpeed->Items()->Strings(i));
        }
        EXPECT_EQ(speeds, c.speedTexts);
        if (!c.speedTexts.empty()) {
            // The fastest is chosen; two speeds with one text are listed once, each entry its own.
            EXPECT_EQ(writer_->SpeedNum(), static_cast<SHORT>(c.speeds.size() - 1));
            w->cmbSpeed->SetItemIndex(1);
            w->cmbSpeedChange(w->cmbSpeed);
            EXPECT_EQ(writer_->SpeedNum(), static_cast<SHORT>(c.speeds.size() == 4 ? 1 : 0));
        }

        // Start Burning on a disc that cannot take the job shows why and writes nothing.
        if (!c.writable) {
            dialogs_.texts.clear();
            w->btnBurnClick(w->btnBurn);
            EXPECT_EQ(dialogs_.texts, std::vector<UnicodeString>{w->*c.blocking});
            EXPECT_EQ(writer_->writes, 0);
        }
        window_.reset();
    }
}

TEST_F(BurnerWindowTest, ADiscWithDataIsErasedOnlyWhenTheUserSaysSoAndWrittenOnce)
{
    AddJob("First");
    writer_->discType = QivDiscBdRe;
    writer_->cdState = QivDiscStateClosed;
    writer_->writeError = QivDWErrorWrite;
    TfrmMain* w = Start();

    dialogs_.answers = {kNo};
    w->btnBurnClick(w->btnBurn);
    EXPECT_EQ(dialogs_.Count(w->msgDiscIsNotEmpty), 1);
    EXPECT_EQ(writer_->erases, 0);
    EXPECT_EQ(writer_->writes, 0);

    dialogs_.texts.clear();
    dialogs_.answers = {kYes};
    w->btnBurnClick(w->btnBurn);
    EXPECT_EQ(writer_->calls, (std::vector<std::string>{"EraseStart", "WriteStart"}));
    // The write's error is shown once, though its wait runs inside the erase's.
    EXPECT_EQ(dialogs_.Count(w->WriterErrorText(QivDWErrorWrite)), 1);
    EXPECT_FALSE(w->ErasePending);
    EXPECT_FALSE(w->Burning);
    // A failed write is no complete burn: its end names the cause.
    EXPECT_EQ(LastLine(), w->BurningFailedText(w->WriterErrorText(QivDWErrorWrite)));
    EXPECT_EQ(dialogs_.Count(w->msgBurningComplete), 0);
}

// What the writer says would stop the write is shown before anything is erased, in the message
// and the caption, and nothing is erased or written; an error without a text of its own ends the
// burn with the writer's words.
TEST_F(BurnerWindowTest, AWriteThatCannotSucceedErasesNothing)
{
    AddJob("First");
    writer_->discType = QivDiscDvdPlusRw;
    writer_->cdState = QivDiscStateClosed;
    writer_->writeCheck = u"the drive /dev/sr0 has no write method: it writes no disc";
    BurnNoWait = true;
    TfrmMain* w = Start();
    const UnicodeString failed =
        u"Burning failed: the drive /dev/sr0 has no write method: it writes no disc.";
    EXPECT_EQ(dialogs_.Count(failed), 1);
    EXPECT_EQ(w->Caption(), failed);
    EXPECT_EQ(writer_->erases, 0);
    EXPECT_EQ(writer_->writes, 0);

    writer_->writeCheck.clear();
    writer_->cdState = QivDiscStateEmpty;
    writer_->writeError = 3863;
    writer_->lastErrorText = u"the files need 900 MB, the disc holds 700 MB";
    dialogs_.texts.clear();
    w->btnBurnClick(w->btnBurn);
    EXPECT_EQ(writer_->writes, 1);
    EXPECT_EQ(LastLine(), u"Burning failed: the files need 900 MB, the disc holds 700 MB.");
    EXPECT_EQ(dialogs_.Count(LastLine()), 1);
}

TEST_F(BurnerWindowTest, NoWaitStartsTheFirstJobAndErasesWithoutAsking)
{
    AddJob("First");
    AddJob("Second");
    writer_->discType = QivDiscDvdPlusRw;
    writer_->cdState = QivDiscStateClosed;
    BurnNoWait = true;
    TfrmMain* w = Start();
    EXPECT_EQ(dialogs_.Count(w->msgDiscIsNotEmpty), 0);
    EXPECT_EQ(writer_->erases, 1);
    EXPECT_EQ(writer_->writes, 1);
    EXPECT_FALSE(BurnNoWait);
    // The second job is loaded and waits for the next disc and a click.
    EXPECT_EQ(w->Caption(), w->msgInsertNextDisc + u"...");
    EXPECT_EQ(LastLine(), w->msgInsertNextDisc + u"...");
    EXPECT_EQ(w->JobIndex, 1);
    ASSERT_EQ(writer_->added.size(), 1u);
    EXPECT_NE(writer_->added[0].find("Second"), std::string::npos);
}

TEST_F(BurnerWindowTest, NoWaitOnADriveLetterThatNoDriveHasStartsNothing)
{
    AddJob("First");
    BurnNoWait = true;
    BurnPreselectedDrive = u"Q";
    Start();
    EXPECT_EQ(writer_->writes, 0);
    EXPECT_FALSE(BurnNoWait);
}

TEST_F(BurnerWindowTest, AWriterThatEstimatesNothingShowsNoProgress)
{
    AddJob("First");
    writer_->sectorsEstimated = 0;
    TfrmMain* w = Start();
    w->btnBurnClick(w->btnBurn);
    EXPECT_EQ(writer_->writes, 1);
    EXPECT_EQ(w->ProgressScale, 0.0);
    EXPECT_EQ(w->sldProgress->Value(), 0);
}

TEST_F(BurnerWindowTest, AWriterThatStaysBusyIsGivenUpWithAMessage)
{
    AddJob("First");
    TfrmMain* w = Start();
    w->WriterPollLimit = 5;
    writer_->busyReads = 1000000;
    writer_->DetectDrives();
    dialogs_.texts.clear();
    EXPECT_FALSE(w->WaitForWriter());
    EXPECT_EQ(dialogs_.texts, std::vector<UnicodeString>{u"Writer busy. Operation failed."});
    // The tight wait gives up too.
    w->SpinUntilIdle();
}

TEST_F(BurnerWindowTest, CancelShowsItsLineOnceAndNothingAfterIt)
{
    AddJob("First");
    AddJob("Second");
    writer_->busyReads = 40;
    TfrmMain* w = Start();
    bool cancelled = false;
    TTimer cancel(nullptr);
    cancel.SetInterval(5);
    cancel.SetOnTimer([&](TObject*) {
        if (!cancelled && w->Burning) {
            cancelled = true;
            w->btnBurnClick(w->btnBurn);
        }
    });
    cancel.SetEnabled(true);
    w->btnBurnClick(w->btnBurn);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(writer_->cancels, 1);
    TListItems* items = w->lvProcess->Items();
    ASSERT_GT(items->Count(), 0);
    int cancelLines = 0;
    for (int i = 0; i < items->Count(); ++i) {
        cancelLines += items->Item(i)->Caption() == w->msgCancel + u"..." ? 1 : 0;
    }
    EXPECT_EQ(cancelLines, 1);
    EXPECT_EQ(items->Item(items->Count() - 1)->Caption(), w->msgCancel + u"...");
    EXPECT_TRUE(w->pnlSettings->Visible());
    EXPECT_EQ(w->btnRefresh->Caption(), w->msgRefresh);
}

TEST_F(BurnerWindowTest, AJobLargerThanTheDiscIsRefused)
{
    AddJob("First");
    struct Case
    {
        LONG sectors;
        bool fits;
    };
    // 702 MB fit a CD without ATIP; 703 MB do not.
    for (const Case c : {Case{702 * 512, true}, Case{703 * 512, false}}) {
        writer_->sectorsEstimated = c.sectors;
        TfrmMain* w = Start();
        dialogs_.texts.clear();
        EXPECT_EQ(w->CheckDiscCapacity(), c.fits) << c.sectors;
        // The message tells how much room the files need and the disc has.
        EXPECT_EQ(dialogs_.Count(w->msgLargerDisc + u"\n\nThe files need 703 MB, the disc holds 702 MB."),
                  c.fits ? 0 : 1);
        w->btnBurnClick(w->btnBurn);
        EXPECT_EQ(writer_->writes, c.fits ? 1 : 0);
        writer_->writes = 0;
        window_.reset();
    }
}

TEST_F(BurnerWindowTest, JobKindsSetTheirFileSystemItemsAndLabel)
{
    std::filesystem::create_directories(scratch_.Path() / "Movie" / "VIDEO_TS");
    std::filesystem::create_directories(scratch_.Path() / "Film" / "BDMV");
    std::filesystem::create_directories(scratch_.Path() / "Film" / "CERTIFICATE");
    std::filesystem::create_directories(scratch_.Path() / "Disc" / "BDMV");
    std::filesystem::create_directories(scratch_.Path() / "Disc" / "CERTIFICATE");
    const std::string root = scratch_.Path().string();
    jobs_.push_back({UnicodeString((root + "/Movie/").c_str()), BurnKindDVDVideo});
    jobs_.push_back({UnicodeString((root + "/Film/BDMV").c_str()), BurnKindBluRay});
    // A Blu-ray job may name the folder that holds BDMV: its entries go in, "." and ".." not.
    jobs_.push_back({UnicodeString((root + "/Disc").c_str()), BurnKindBluRay});
    jobs_.push_back({UnicodeString((root + "/First/file.dat").c_str()), BurnKindData});
    jobs_.push_back({UnicodeString((root + "/Second/").c_str()), BurnKindDataScratch});
    jobs_.push_back({UnicodeString((root + "/Third/").c_str()), BurnKindDataScratchAlt});
    struct Expected
    {
        SHORT fileSystem;
        std::vector<std::string> added;
        UnicodeString label;
        bool scratchFolder; // the writer was handed the system's temporary folder
    };
    const Expected expected[] = {
        {QivFileSystemDvdVideo, {root + "/Movie/"}, u"Movie (DVD-Video)", false},
        {QivFileSystemBluRay,
         {root + "/Film/BDMV", root + "/Film/CERTIFICATE"},
         u"BDMV (Blu-Ray Video)",
         false},
        {QivFileSystemBluRay,
         {root + "/Disc/BDMV", root + "/Disc/CERTIFICATE"},
         u"Disc (Blu-Ray Video)",
         false},
        {QivFileSystemData, {root + "/First/file.dat"}, u"file", false},
        {QivFileSystemData, {root + "/Second/"}, u"Second", true},
        {QivFileSystemData, {root + "/Third/"}, u"Third", true},
    };
    TfrmMain* w = Start();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            ASSERT_TRUE(w->LoadNextJob());
        }
        w->ApplyDiscStructureOptions();
        EXPECT_EQ(writer_->fileSystem, expected[i].fileSystem);
        EXPECT_EQ(writer_->added, expected[i].added);
        EXPECT_EQ(w->edLabel->Text(), expected[i].label);
        const size_t handed =
            std::count(writer_->calls.begin(), writer_->calls.end(), "volumePathToTempDirectory");
        EXPECT_EQ(handed, expected[i].scratchFolder ? 1u : 0u);
        if (expected[i].scratchFolder) {
            EXPECT_FALSE(writer_->tempFolder.empty());
        }
        writer_->calls.clear();
        // A disc structure is always finalized; a data disc leaves the choice to the user.
        EXPECT_EQ(w->chbFinalize->Enabled(), expected[i].fileSystem == QivFileSystemData);
        if (expected[i].fileSystem != QivFileSystemData) {
            EXPECT_TRUE(w->chbFinalize->Checked());
        }
    }
    EXPECT_FALSE(w->LoadNextJob());
    EXPECT_EQ(w->JobIndex, -1);
}

// Items go into the writer under the hourglass, the default cursor back after each job, a folder
// job and a disc-structure job alike.
TEST_F(BurnerWindowTest, JobsAreLoadedUnderTheHourglass)
{
    std::filesystem::create_directories(scratch_.Path() / "Film" / "BDMV");
    std::filesystem::create_directories(scratch_.Path() / "Film" / "CERTIFICATE");
    AddJob("First");
    jobs_.push_back({UnicodeString((scratch_.Path() / "Film" / "BDMV").string().c_str()), BurnKindBluRay});
    TfrmMain* w = Start();
    EXPECT_EQ(writer_->cursorsAtAdd, std::vector<TCursor>{crHourGlass});
    EXPECT_EQ(Screen->Cursor(), crDefault);
    writer_->cursorsAtAdd.clear();
    ASSERT_TRUE(w->LoadNextJob());
    EXPECT_EQ(writer_->cursorsAtAdd, (std::vector<TCursor>{crHourGlass, crHourGlass}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// F1 opens the burning page of the program's help file in the help viewer.
TEST_F(BurnerWindowTest, F1OpensTheBurningHelpPage)
{
    if (Platform::HelpViewerPath().empty()) {
        GTEST_SKIP() << "no help viewer built";
    }
    std::vector<std::u16string> launched;
    Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
        launched.push_back(argv.back());
        return true;
    });
    TfrmMain* w = Start();
    ASSERT_TRUE(w->KeyPreview());
    for (int press = 0; press < 2; ++press) {
        WORD key = VK_F1;
        w->OnKeyDown(w, key, TShiftState());
        EXPECT_EQ(key, 0) << "F1 was left to the focused control";
    }
    WORD other = VK_F2;
    w->OnKeyDown(w, other, TShiftState());
    Platform::SetShellLauncher({});
    const std::u16string folder =
        IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())).c_str();
    ASSERT_EQ(launched.size(), 2u);
    for (const std::u16string& argument : launched) {
        EXPECT_EQ(argument, folder + u"Tallowby.chm::/Working/burning.htm");
    }
}

// The window going away sets the error mode that keeps system error boxes away.
TEST_F(BurnerWindowTest, DestructionSetsTheErrorMode)
{
    AddJob("First");
    Start();
    SetErrorMode(0);
    window_.reset();
    EXPECT_EQ(GetErrorMode(), SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetErrorMode(0);
}

TEST_F(BurnerWindowTest, ClosingIsRefusedWhileAWriteRuns)
{
    AddJob("First");
    TfrmMain* w = Start();
    w->ShowBurningView();
    TCloseAction action = caHide;
    w->FormClose(w, action);
    EXPECT_EQ(action, caNone);
    w->ShowSettingsView();
    w->btnClose->SetEnabled(true);
    action = caHide;
    w->FormClose(w, action);
    EXPECT_EQ(action, caHide);
}

} // namespace

namespace {

// The window on the real writer with its image drive as the only drive.
class BurnerWindowOnImageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Application->Initialize();
    }
    void SetUp() override
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        BurnJobs = &jobs_;
        BurnNoWait = false;
        image_ = (scratch_.Path() / "disc.iso").string();
        setenv("PLATTERLY_IMAGE_FILE", image_.c_str(), 1);
    }
    void TearDown() override
    {
        window_.reset();
        unsetenv("PLATTERLY_IMAGE_FILE");
        BurnJobs = nullptr;
        LanguageData = nullptr;
    }

    TestSupport::ScratchFolder scratch_{"burnimg"};
    std::string image_;
    std::vector<TBurnJob> jobs_;
    std::unique_ptr<TLanguageData> language_;
    std::unique_ptr<TfrmMain> window_;
    DialogAnswers dialogs_;
};

TEST_F(BurnerWindowOnImageTest, CancelDuringWritingLeavesNoImageUnderItsName)
{
    const std::filesystem::path folder = scratch_.Path() / "Big";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "movie.bin", std::ios::binary);
        std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 256; ++i) {
            block[0] = static_cast<char>(i);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    jobs_.push_back({UnicodeString(folder.string().c_str()) + u"/", BurnKindData});
    window_ = std::make_unique<TfrmMain>(nullptr);
    TfrmMain* w = window_.get();
    w->Timer1Timer(nullptr);
    ASSERT_EQ(w->DiscTypeText, u"DVD+RW");
    // An image file takes no session left open for more.
    w->chbFinalize->SetChecked(true);

    // Cancel as soon as the write has data on its way, as the user's click on Cancel.
    bool cancelled = false;
    TTimer cancel(nullptr);
    cancel.SetInterval(5);
    cancel.SetOnTimer([&](TObject*) {
        if (!cancelled && w->Burning && w->dataWriter->get_sectorsWritten() > 0) {
            cancelled = true;
            w->btnBurnClick(w->btnBurn);
        }
    });
    cancel.SetEnabled(true);
    w->btnBurnClick(w->btnBurn);
    std::string shown;
    for (const UnicodeString& text : dialogs_.texts) {
        shown += text.ToUtf8() + "\n";
    }
    ASSERT_TRUE(cancelled) << "the write ended before it could be cancelled; dialogs:\n" << shown;

    EXPECT_FALSE(w->Burning);
    EXPECT_FALSE(std::filesystem::exists(image_));
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("disc.iso.part-", 0), std::string::npos)
            << entry.path();
    }
    // When the writer reports the cancel phase, its line is shown once and nothing follows it.
    TListItems* items = w->lvProcess->Items();
    for (int i = 0; i < items->Count(); ++i) {
        if (items->Item(i)->Caption() == w->msgCancel + u"...") {
            EXPECT_EQ(i, items->Count() - 1);
        }
    }
    // The settings view is back.
    EXPECT_TRUE(w->pnlSettings->Visible());
    EXPECT_FALSE(w->pnlBurning->Visible());
    EXPECT_EQ(w->btnRefresh->Caption(), w->msgRefresh);
}

// What has no content for a disc, named by the burn request or found inside a folder of it, is
// left out with a message that names each item and the reason; the rest is still loaded.
TEST_F(BurnerWindowOnImageTest, ItemsLeftOutOfAJobAreNamedWithTheirReason)
{
    const std::filesystem::path folder = scratch_.Path() / "Mixed";
    std::filesystem::create_directories(folder / "Real");
    std::ofstream(folder / "Real" / "clip.mp4") << "clip";
    std::ofstream(folder / "notes.txt") << "notes";
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink(folder / "Real", folder / "Linked");
    ASSERT_EQ(::mkfifo((scratch_.Path() / "named.fifo").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink(folder / "Real", scratch_.Path() / "LinkedJob");
    const std::string heading = "These items are left out of the disc:";
    const std::string pipeReason = ": a pipe, which has no content that can go to a disc";
    const std::string deviceReason = ": a device, which has no content that can go to a disc";
    const std::string linkReason = ": a link to a folder, which is not followed";
    struct Case
    {
        std::string job;
        std::vector<std::string> lines; // in any order
    };
    const Case cases[] = {
        {folder.string() + "/",
         {(folder / "pipe").string() + pipeReason, (folder / "Linked").string() + linkReason}},
        {(scratch_.Path() / "named.fifo").string(), {(scratch_.Path() / "named.fifo").string() + pipeReason}},
        {"/dev/null", {"/dev/null" + deviceReason}},
        {(scratch_.Path() / "LinkedJob").string(), {(scratch_.Path() / "LinkedJob").string() + linkReason}},
        {(folder / "Real").string() + "/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        jobs_ = {{UnicodeString(c.job.c_str()), BurnKindData}};
        dialogs_.texts.clear();
        window_ = std::make_unique<TfrmMain>(nullptr);
        window_->Timer1Timer(nullptr);
        std::vector<std::string> notices;
        for (const UnicodeString& text : dialogs_.texts) {
            if (text.ToUtf8().rfind(heading, 0) == 0) {
                notices.push_back(text.ToUtf8());
            }
        }
        if (c.lines.empty()) {
            EXPECT_TRUE(notices.empty()) << notices[0];
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        std::vector<std::string> shown;
        std::string rest = notices[0].substr(heading.size());
        while (!rest.empty() && rest[0] == '\n') {
            const size_t end = rest.find('\n', 1);
            shown.push_back(rest.substr(1, end == std::string::npos ? end : end - 1));
            rest = end == std::string::npos ? std::string() : rest.substr(end);
        }
        EXPECT_TRUE(rest.empty()) << rest;
        std::vector<std::string> expected = c.lines;
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
    }
}

} // namespace

// "dvd" before a single video file: the window says that a DVD-Video disc needs a VIDEO_TS
// folder, and the file is neither added nor burnt as a "(DVD-Video)" disc.
TEST_F(BurnerWindowTest, ASingleFileIsNoDvdVideoJob)
{
    const std::filesystem::path movie = scratch_.Path() / "movie.mpg";
    std::ofstream(movie) << "not a DVD";
    jobs_.push_back({UnicodeString(movie.string().c_str()), BurnKindDVDVideo});
    TfrmMain* w = Start();
    EXPECT_EQ(
        dialogs_.Count(u"\"movie.mpg\" is a single video file, not a DVD-Video folder: a DVD-Video disc is "
                       u"made from a folder that holds VIDEO_TS. Make the DVD-Video first, or burn the "
                       u"file on a data disc."),
        1);
    EXPECT_TRUE(writer_->added.empty());
    EXPECT_EQ(w->Caption(), w->msgNoFiles);
}

// A cancelled burn does not end with the caption of a complete one.
TEST_F(BurnerWindowTest, ACancelledBurnIsNotCalledComplete)
{
    AddJob("Only");
    writer_->busyReads = 40;
    TfrmMain* w = Start();
    bool cancelled = false;
    TTimer cancel(nullptr);
    cancel.SetInterval(5);
    cancel.SetOnTimer([&](TObject*) {
        if (!cancelled && w->Burning) {
            cancelled = true;
            w->btnBurnClick(w->btnBurn);
        }
    });
    cancel.SetEnabled(true);
    w->btnBurnClick(w->btnBurn);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(w->Caption(), w->msgCancel + u"...");
}

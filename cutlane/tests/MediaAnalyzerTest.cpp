// The media analysis: what the user sees of each verdict word and what it does to re-encoding,
// the conversion offer, the extensions of the output types, the analyzer holder's calls (with a
// scripted analyzer), and the suite's analyzer judging clips made with ffmpeg.

#include "cutlane/Settings.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/VideoAnalyzer.h"

#include "foundation/QivRegistry.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/lang/TsiEscapes.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinShell.h"
#include "timeline/model/Init.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers every message box shown while it lives with the given result and keeps its text and
// kind.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(int answer) : timer_(nullptr)
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this, answer](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                if (box && box->Visible() && box->ModalResult() == 0) {
                    texts.push_back(box->edMsg->Text());
                    kinds.push_back(box->Kind());
                    box->SetModalResult(answer);
                }
            }
        });
    }

    std::vector<UnicodeString> texts;
    std::vector<int> kinds;

private:
    TTimer timer_;
};

// An analyzer that answers as scripted and records the calls it gets.
class ScriptedAnalyzer : public Com::ComObject<IQivVideoAnalyzer>
{
public:
    HRESULT STDMETHODCALLTYPE SetFilesCache(IUnknown* cache) override
    {
        calls += u"SetFilesCache(" + std::u16string(cache ? u"cache" : u"null") + u");";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddFile(BSTR name, LONG* error, LONG* warning) override
    {
        calls += u"AddFile(" + std::u16string(name, SysStringLen(name)) + u");";
        *error = errorToGive;
        *warning = verdict;
        return addResult;
    }
    HRESULT STDMETHODCALLTYPE IsTypeSupported(LONG type, VARIANT_BOOL* success) override
    {
        calls += u"IsTypeSupported(" + UnicodeString(std::to_string(type)).Std() + u");";
        *success = supportedAnswer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        calls += u"Reset;";
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override
    {
        calls += std::u16string(name, SysStringLen(name)) + u"=" +
                 (value.vt == VT_BOOL ? (value.boolVal == VARIANT_TRUE ? u"true" : u"false") : u"?") + u";";
        return S_OK;
    }

    std::u16string calls;
    LONG verdict = 0;
    LONG errorToGive = 0;
    HRESULT addResult = S_OK;
    VARIANT_BOOL supportedAnswer = VARIANT_FALSE;
};

class MediaAnalyzerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        // As the translation module switches them on for every store made after it.
        siSetEscapeSequences(true);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<TimeLineEditing::Init>();
        scripted = Com::ComPtr<ScriptedAnalyzer>::Adopt(new ScriptedAnalyzer());
        analyzer = std::make_unique<TMediaAnalyzer>(
            nullptr, std::make_unique<VideoAnalyzer>(Com::ComPtr<IQivVideoAnalyzer>(scripted.Get())));
        previousLauncher = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string& dir) {
                launched.push_back(argv);
                launchFolders.push_back(dir);
                return true;
            });
    }
    void TearDown() override
    {
        Platform::SetShellLauncher(previousLauncher);
        analyzer.reset();
        scripted = nullptr;
        init.reset();
        CoUninitialize();
    }

    std::unique_ptr<TimeLineEditing::Init> init;
    Com::ComPtr<ScriptedAnalyzer> scripted;
    std::unique_ptr<TMediaAnalyzer> analyzer;
    Platform::ShellLauncher previousLauncher;
    std::vector<std::vector<std::u16string>> launched;
    std::vector<std::u16string> launchFolders;
};

TEST_F(MediaAnalyzerTest, VerdictWordsShowTheirMessagesAndWithdrawReencoding)
{
    const UnicodeString differs =
        u"The file clip.mp4 cannot be added. \n\nIt differs from the already added files, "
        u"as it is coded with different %2. \n\nPlease, remove all other files before "
        u"editing this one.";
    struct Case
    {
        LONG word;
        bool accepted;
        bool canReencode;
        const char16_t* list; // the differences named, or null
        const char16_t* text; // the whole message, or null
        int kind;
    } cases[] = {
        {0x000, true, true, nullptr, nullptr, -1},
        {0x101, true, false, nullptr, nullptr, -1},
        {0x200, true, true, nullptr, nullptr, -1}, // bits count only for kind 3
        {0x003, false, true, u"parameters", nullptr, 2},
        {0x303, false, true, u"frame size, framerate", nullptr, 2},
        {0x703, false, true, u"frame size, framerate, video codec", nullptr, 2},
        {0x403, false, true, u"video codec", nullptr, 2},
        {0x004, false, true, nullptr, u"Unexpected error.", 1},
        {0x1FF, false, true, nullptr, u"Unexpected error.", 1},
        {0x006, false, true, nullptr, u"Unexpected error.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        analyzer->Reset();
        BoxAnswerer boxes(mrOk);
        EXPECT_EQ(analyzer->ReportVerdict(c.word, 0, u"clip.mp4"), c.accepted);
        EXPECT_EQ(analyzer->CanReencode(), c.canReencode);
        if (c.kind < 0) {
            EXPECT_TRUE(boxes.texts.empty());
            continue;
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.kinds[0], c.kind);
        if (c.list) {
            EXPECT_EQ(boxes.texts[0], StringReplace(differs, u"%2", c.list, TReplaceFlags()));
        } else {
            EXPECT_EQ(boxes.texts[0], UnicodeString(c.text));
        }
    }
}

TEST_F(MediaAnalyzerTest, ReencodingStaysWithdrawnUntilResetAndFollowsTheSuppression)
{
    BoxAnswerer boxes(mrOk);
    EXPECT_TRUE(analyzer->ReportVerdict(0x101, 0, u"a.mp4"));
    EXPECT_TRUE(analyzer->ReportVerdict(0, 0, u"b.mp4"));
    EXPECT_FALSE(analyzer->CanReencode());
    analyzer->Reset();
    EXPECT_TRUE(analyzer->CanReencode());
    analyzer->SetSuppressReencoding(true);
    EXPECT_TRUE(analyzer->GetSuppressReencoding());
    EXPECT_FALSE(analyzer->CanReencode());
    analyzer->Reset();
    EXPECT_FALSE(analyzer->CanReencode()) << "Reset leaves the suppression";
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MediaAnalyzerTest, UnreadableFileShowsTheComponentErrorText)
{
    BoxAnswerer boxes(mrOk);
    EXPECT_FALSE(analyzer->ReportVerdict(5, static_cast<LONG>(0x80040C01), u"clip.mp4"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"clip.mp4\r\n\r\n" + analyzer->ErrorText(static_cast<HRESULT>(0x80040C01)));
}

TEST_F(MediaAnalyzerTest, ConversionOfferStartsTheInstalledConverterOnlyOnYes)
{
    TestSupport::ScratchFolder scratch("converter");
    const std::string program = scratch.Path().string() + "/bin/Converter";
    std::filesystem::create_directories(scratch.Path() / "bin");
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    QivRegistry(HKEY_LOCAL_MACHINE, ConverterRegistryKey).WriteString(u"PathToExe", UnicodeString(program));
    const UnicodeString file = u"my clip \"1\".avi";
    {
        BoxAnswerer no(mrNo);
        EXPECT_FALSE(analyzer->ReportVerdict(2, 0, file));
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_EQ(no.kinds[0], 2);
        EXPECT_TRUE(no.texts[0].Pos(file) == 1);
        EXPECT_TRUE(no.texts[0].Pos(u"right now") > 0);
        EXPECT_TRUE(launched.empty());
    }
    {
        BoxAnswerer yes(mrYes);
        EXPECT_FALSE(analyzer->ReportVerdict(0x702, 0, file)) << "the file is refused in any case";
        ASSERT_EQ(launched.size(), 1u);
        // The program and the file name as its one argument, never a shell text.
        EXPECT_EQ(launched[0], (std::vector<std::u16string>{UnicodeString(program).Std(), file.Std()}));
        EXPECT_EQ(launchFolders[0], UnicodeString(scratch.Path().string() + "/bin/").Std());
    }
}

TEST_F(MediaAnalyzerTest, ConversionOfferWithoutConverterOpensTheDownloadPage)
{
    // A path that names no file counts as not installed.
    QivRegistry(HKEY_LOCAL_MACHINE, ConverterRegistryKey)
        .WriteString(u"PathToExe", u"/nonexistent/Converter");
    BoxAnswerer yes(mrYes);
    EXPECT_FALSE(analyzer->ReportVerdict(2, 0, u"clip.avi"));
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_TRUE(yes.texts[0].Pos(u"download and install") > 0);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), std::u16string(ConverterDownloadLink));
}

TEST_F(MediaAnalyzerTest, ExtensionsOfTheOutputTypes)
{
    const std::pair<int, const char16_t*> cases[] = {
        {13, u""},      {27, u""},    {-1, u""},     {32, u""},     {16, u".3gp"}, {21, u".mp4"},
        {0, u""},       {1, u".avi"}, {8, u".mkv"},  {11, u""},     {18, u".3g2"}, {23, u".m4v"},
        {26, u".m2ts"}, {28, u".ts"}, {31, u".mtv"}, {30, u".flc"}, {2, u".mpg"},  {1000, u""},
    };
    for (const auto& [type, extension] : cases) {
        EXPECT_EQ(TMediaAnalyzer::GetExtension(type), UnicodeString(extension)) << type;
    }
}

TEST_F(MediaAnalyzerTest, HolderPassesTheOptionBeforeEveryFileAndReadsOnlyTrueAsSupported)
{
    BoxAnswerer boxes(mrOk);
    GetSettings().IgnoreExtraDataDifferences = false;
    EXPECT_TRUE(analyzer->AnalyzeFile(u"a.mp4"));
    GetSettings().IgnoreExtraDataDifferences = true;
    EXPECT_TRUE(analyzer->AnalyzeFile(u"b.mp4"));
    EXPECT_EQ(scripted->calls, u"SetFilesCache(cache);IgnoreExtraDataDifferences=false;AddFile(a.mp4);"
                               u"IgnoreExtraDataDifferences=true;AddFile(b.mp4);");
    GetSettings().IgnoreExtraDataDifferences = false;

    for (VARIANT_BOOL answer : {VARIANT_BOOL(-1), VARIANT_BOOL(1), VARIANT_BOOL(0), VARIANT_BOOL(2)}) {
        scripted->supportedAnswer = answer;
        EXPECT_EQ(analyzer->IsTypeSupported(11), answer == -1) << answer;
    }
    // The verdict word and error of the analyzer reach the report.
    scripted->verdict = 5;
    scripted->errorToGive = static_cast<LONG>(0x80040C03);
    EXPECT_FALSE(analyzer->AnalyzeFile(u"c.mp4"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"c.mp4\r\n\r\n" + analyzer->ErrorText(static_cast<HRESULT>(0x80040C03)));
}

TEST_F(MediaAnalyzerTest, EmptyHolderRefusesEveryFile)
{
    VideoAnalyzer empty{Com::ComPtr<IQivVideoAnalyzer>()};
    LONG error = 1234;
    EXPECT_EQ(empty.AddFile(u"a.mp4", error), static_cast<LONG>(E_FAIL));
    EXPECT_EQ(error, 1234);
    EXPECT_FALSE(empty.IsTypeSupported(19));
    EXPECT_EQ(empty.Reset(), S_OK);

    TMediaAnalyzer module(nullptr, std::make_unique<VideoAnalyzer>(Com::ComPtr<IQivVideoAnalyzer>()));
    BoxAnswerer boxes(mrOk);
    EXPECT_FALSE(module.AnalyzeFile(u"a.mp4"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"a.mp4\r\n\r\nUnknown error.");
    EXPECT_EQ(module.CreateSource(u"a.mp4"), nullptr);
}

std::string Clip(int width, int height, double rate, const std::string& codec)
{
    TestSupport::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameRate = rate;
    spec.frames = 5;
    spec.videoCodec = codec;
    spec.pixelFormat = "yuv420p";
    spec.container = ".mkv";
    return TestSupport::CachedClip(spec, "analyzer-" + codec + "-" + std::to_string(width) + "x" +
                                             std::to_string(height) + "-" + std::to_string(int(rate)) +
                                             ".mkv");
}

TEST_F(MediaAnalyzerTest, SuiteAnalyzerComparesEachFileWithTheFirst)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TMediaAnalyzer module(nullptr);
    BoxAnswerer boxes(mrOk);
    const std::string first = Clip(64, 48, 25, "mpeg4");
    const UnicodeString firstName(first);
    EXPECT_TRUE(module.AnalyzeFile(firstName));
    EXPECT_TRUE(module.IsTypeSupported(8));
    EXPECT_TRUE(module.IsTypeSupported(19));
    EXPECT_FALSE(module.IsTypeSupported(11)) << "not a DVD frame size";
    EXPECT_FALSE(module.IsTypeSupported(13));
    EXPECT_TRUE(module.AnalyzeFile(UnicodeString(Clip(64, 48, 25, "mpeg4"))));
    EXPECT_FALSE(module.AnalyzeFile(UnicodeString(Clip(80, 48, 25, "mpeg4"))));
    EXPECT_FALSE(module.AnalyzeFile(UnicodeString(Clip(64, 48, 30, "mpeg4"))));
    EXPECT_FALSE(module.AnalyzeFile(UnicodeString(Clip(80, 60, 30, "libx264"))));
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_TRUE(boxes.texts[0].Pos(u"different frame size.") > 0) << boxes.texts[0];
    EXPECT_TRUE(boxes.texts[1].Pos(u"different framerate.") > 0) << boxes.texts[1];
    EXPECT_TRUE(boxes.texts[2].Pos(u"different frame size, framerate, video codec.") > 0) << boxes.texts[2];

    // A file that is no media file: the analyzer cannot read it.
    TestSupport::ScratchFolder scratch("analyzer");
    const std::string junk = scratch.Path().string() + "/junk.mp4";
    std::ofstream(junk) << "not a video";
    EXPECT_FALSE(module.AnalyzeFile(UnicodeString(junk)));
    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_EQ(boxes.texts[3], UnicodeString(junk) + u"\r\n\r\n" + module.ErrorText(E_FAIL));

    // A file that is not there is reported as not found, by its name.
    const std::string missing = scratch.Path().string() + "/gone.mp4";
    EXPECT_FALSE(module.AnalyzeFile(UnicodeString(missing)));
    ASSERT_EQ(boxes.texts.size(), 5u);
    EXPECT_EQ(boxes.texts[4], UnicodeString(missing) + u"\r\n\r\nFile does not exist.");

    // After a reset the other clip is the first one; the source factory then opens it.
    module.Reset();
    EXPECT_FALSE(module.IsTypeSupported(19)) << "nothing analysed";
    std::unique_ptr<TimeLineEditing::VideoSource> source(
        module.CreateSource(UnicodeString(Clip(80, 60, 30, "libx264"))));
    ASSERT_NE(source, nullptr);
    EXPECT_GE(source->GetVideoTracksCount(), 1);
    EXPECT_EQ(boxes.texts.size(), 5u);
}

} // namespace

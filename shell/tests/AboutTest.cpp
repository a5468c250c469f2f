// The about box: which document it opens on (credits, else the licence, else none), the paths it
// takes, its texts after a language switch, the documents the build ships beside the programs, the credits'
// words against `unrtf --text` of the same file, and the box under a private X display: the credits' text on
// the screen and a screenshot.

#include "shell/TFormAbout.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/gdi/WinGdi.h"
#include "widgets/controls/Rtfparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kCredits[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
                        "\\pard\\qc\\b Cutlane\\b0\\par\n"
                        "\\pard Made by the Orbelle team.\\par\n"
                        "{\\i Thanks} to everyone who tested it.\\par\n"
                        "Sound: the \\cf1 Pulse\\cf0  people.\\par\n}\n";
const char kLicense[] = "{\\rtf1\\ansi License Agreement\\par Use it well.\\par}\n";

std::string Cutlane()
{
    return std::string(ORBELLE_BUILD_DIR) + "/bin/Cutlane";
}

class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        credits = (scratch.Path() / "Credits.rtf").string();
        license = (scratch.Path() / "License Agreement.rtf").string();
        std::ofstream(credits) << kCredits;
        std::ofstream(license) << kLicense;
        box = std::make_unique<TFormAbout>(nullptr);
        box->ProgramFile = UnicodeString(Cutlane());
    }

    TestSupport::ScratchFolder scratch{"about"};
    std::string credits;
    std::string license;
    std::unique_ptr<TFormAbout> box;
};

TEST_F(AboutTest, PathsAreTakenOnlyForExistingFiles)
{
    box->SetDocuments(UnicodeString(credits + ".missing"), u"");
    EXPECT_EQ(box->CreditsPath(), u"");
    EXPECT_EQ(box->LicensePath(), u"");
    box->SetDocuments(UnicodeString(credits), UnicodeString(license));
    EXPECT_EQ(box->CreditsPath(), UnicodeString(credits));
    EXPECT_EQ(box->LicensePath(), UnicodeString(license));
    // A folder is not a document; the path held before stays.
    box->SetDocuments(UnicodeString(scratch.Path().string()), UnicodeString(license + ".missing"));
    EXPECT_EQ(box->CreditsPath(), UnicodeString(credits));
    EXPECT_EQ(box->LicensePath(), UnicodeString(license));
}

TEST_F(AboutTest, OpensOnTheFirstDocumentThereIs)
{
    box->SetDocuments(UnicodeString(credits), UnicodeString(license));
    box->FormShow(box.get());
    EXPECT_TRUE(box->btnCredits->Enabled());
    EXPECT_TRUE(box->btnLicense->Enabled());
    EXPECT_EQ(box->JEXDocumentView->FileName, UnicodeString(credits));
    EXPECT_NE(box->JEXDocumentView->TextImage(), nullptr);
    box->btnLicenseClick(box->btnLicense);
    EXPECT_EQ(box->JEXDocumentView->FileName, UnicodeString(license));
    box->btnCreditsClick(box->btnCredits);
    EXPECT_EQ(box->JEXDocumentView->FileName, UnicodeString(credits));
}

TEST_F(AboutTest, LicenceOnlyAndNoDocument)
{
    box->SetDocuments(u"", UnicodeString(license));
    box->FormShow(box.get());
    EXPECT_FALSE(box->btnCredits->Enabled());
    EXPECT_TRUE(box->btnLicense->Enabled());
    EXPECT_EQ(box->JEXDocumentView->FileName, UnicodeString(license));
    EXPECT_TRUE(box->JEXDocumentView->Enabled());
    EXPECT_NE(box->JEXDocumentView->TextImage(), nullptr);

    TFormAbout empty(nullptr);
    empty.FormShow(&empty);
    EXPECT_FALSE(empty.btnCredits->Enabled());
    EXPECT_FALSE(empty.btnLicense->Enabled());
    EXPECT_FALSE(empty.JEXDocumentView->Enabled());
    EXPECT_EQ(empty.JEXDocumentView->TextImage(), nullptr);
}

TEST_F(AboutTest, TextsFollowTheLanguageAndStayCentred)
{
    TsiLang* lang = box->siLang1;
    lang->SetLangNames({u"English", u"Deutsch"});
    lang->SetTexts(u"IDS_3", {u"Protected:", u"Geschützt:"});
    lang->SetTexts(u"IDS_4", {u"!", u"!"});
    lang->SetTexts(u"IDS_7", {u"Version", u"Fassung"});
    lang->SetTexts(u"IDS_12", {u"About", u"Über"});
    lang->SetActiveLanguage(1);
    box->FormShow(box.get());
    const UnicodeString version = box->labVersion->Caption();
    EXPECT_EQ(version.Pos(u"Version "), 1) << version;
    EXPECT_EQ(box->Caption(), u"About Cutlane");
    EXPECT_EQ(box->labLegalNotice->Caption().Pos(u"Protected: "), 1);

    lang->SetActiveLanguage(2);
    EXPECT_EQ(box->Caption(), u"Über Cutlane");
    const UnicodeString fassung = box->labVersion->Caption();
    EXPECT_EQ(fassung, u"Fassung " + version.SubString(9, version.Length()));
    EXPECT_EQ(box->labLegalNotice->Caption().Pos(u"Geschützt: "), 1);
    for (TLabel* label : {box->labVersion, box->labLegalNotice}) {
        EXPECT_EQ(label->Left(), box->ClientWidth() / 2 - label->Width() / 2) << label->Caption();
    }
}

// Collects the words the document view's text engine draws, in order.
class WordCollector : public RFTParser
{
public:
    void DrawWord(int, int, const UnicodeString& text) override { words.push_back(text.Trim().ToUtf8()); }
    std::vector<std::string> words;
};

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

TEST_F(AboutTest, CreditsTextIsWhatUnrtfReads)
{
    ORBELLE_REQUIRE_TOOL("unrtf");
    box->SetDocuments(UnicodeString(credits), UnicodeString(license));
    box->FormShow(box.get());
    ASSERT_EQ(box->JEXDocumentView->FileName, UnicodeString(credits));
    WordCollector collector;
    TBitmap canvas;
    canvas.SetWidth(box->JEXDocumentView->Width());
    canvas.SetHeight(2000);
    uint8_t charset = 0;
    collector.RenderFile(canvas.Canvas(), box->JEXDocumentView->FileName, charset);
    std::vector<std::string> drawn;
    for (const std::string& word : collector.words) {
        for (const std::string& part : Words(word)) {
            drawn.push_back(part);
        }
    }
    TestSupport::ToolResult unrtf = TestSupport::RunTool({"unrtf", "--text", credits});
    ASSERT_TRUE(unrtf.Succeeded()) << unrtf.Describe();
    // unrtf starts with comment lines of its own ("###") and a rule of dashes.
    std::string text;
    std::istringstream lines(unrtf.out);
    bool header = true;
    for (std::string line; std::getline(lines, line);) {
        if (!header) {
            text += line + "\n";
        } else if (line.starts_with("-----")) {
            header = false;
        }
    }
    EXPECT_EQ(drawn, Words(text));
    EXPECT_FALSE(drawn.empty());
}

// The words the document view's text engine draws for a file.
std::vector<std::string> DrawnWords(const UnicodeString& file, int width)
{
    WordCollector collector;
    TBitmap canvas;
    canvas.SetWidth(width);
    canvas.SetHeight(2000);
    uint8_t charset = 0;
    collector.RenderFile(canvas.Canvas(), file, charset);
    std::vector<std::string> drawn;
    for (const std::string& word : collector.words) {
        for (const std::string& part : Words(word)) {
            drawn.push_back(part);
        }
    }
    return drawn;
}

bool Holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The version record's form of the project version: four numbers.
std::string FourPartVersion(std::string version)
{
    for (auto dots = std::count(version.begin(), version.end(), '.'); dots < 3; ++dots) {
        version += ".0";
    }
    return version;
}

// The documents the build puts beside the programs, under the names each program reads by
// default: the box opens on the suite's information, the License button switches to the licence
// agreement and Information back, and the version is the program's.
TEST(AboutShippedTest, DocumentsBesideTheProgramsAreShown)
{
    const std::string bin = std::string(ORBELLE_BUILD_DIR) + "/bin/";
    struct Case
    {
        const char* program;
        const char* licence;
    };
    for (const Case& c : {Case{"Cutlane", "License Agreement.rtf"}, Case{"Capstow", "Orbelle_EULA.rtf"}}) {
        SCOPED_TRACE(c.program);
        TFormAbout box(nullptr);
        box.ProgramFile = UnicodeString(bin + c.program);
        box.SetDocuments(UnicodeString(bin + "About.rtf"), UnicodeString(bin + c.licence));
        box.FormShow(&box);
        ASSERT_TRUE(box.btnCredits->Enabled());
        ASSERT_TRUE(box.btnLicense->Enabled());
        EXPECT_EQ(box.JEXDocumentView->FileName, UnicodeString(bin + "About.rtf"));
        EXPECT_NE(box.JEXDocumentView->TextImage(), nullptr);
        const int width = box.JEXDocumentView->Width();
        const std::vector<std::string> information = DrawnWords(box.JEXDocumentView->FileName, width);
        EXPECT_TRUE(Holds(information, c.program));
        EXPECT_TRUE(Holds(information, "Orbelle"));

        box.btnLicenseClick(box.btnLicense);
        EXPECT_EQ(box.JEXDocumentView->FileName, UnicodeString(bin + c.licence));
        EXPECT_NE(box.JEXDocumentView->TextImage(), nullptr);
        const std::vector<std::string> licence = DrawnWords(box.JEXDocumentView->FileName, width);
        EXPECT_TRUE(Holds(licence, "Agreement"));
        EXPECT_NE(licence, information);
        box.btnCreditsClick(box.btnCredits);
        EXPECT_EQ(box.JEXDocumentView->FileName, UnicodeString(bin + "About.rtf"));

        EXPECT_EQ(box.labVersion->Caption(),
                  UnicodeString("Version " + FourPartVersion(ORBELLE_PROJECT_VERSION)));
        EXPECT_EQ(box.Caption(), UnicodeString(std::string("About ") + c.program));
    }
}

TEST(ChildProcess, AboutBoxOnScreen)
{
    const char* out = std::getenv("ORBELLE_ABOUT_SHOT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of AboutXvfbTest.Screenshot";
    }
    TestSupport::ScratchFolder scratch("about-shot");
    const std::string credits = (scratch.Path() / "Credits.rtf").string();
    std::ofstream(credits) << kCredits;
    auto box = std::make_unique<TFormAbout>(nullptr);
    box->ProgramFile = UnicodeString(Cutlane());
    box->SetDocuments(UnicodeString(credits), u"");
    box->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(box->Widget()); }, 20000));
    // The credits rise from below the view; a third of the way up they show.
    TJEXDocumentView* view = box->JEXDocumentView;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return view->Position() > -view->Height() * 2 / 3; }, 40000));
    // The credits are in the view's composed frame, which it draws straight onto its window.
    int inked = 0;
    for (int y = 0; y < view->ComposeImage()->Height(); ++y) {
        for (int x = 0; x < view->ComposeImage()->Width(); x += 2) {
            inked += (view->ComposeImage()->Canvas()->Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    EXPECT_GT(inked, 0);
    // And they reach the screen: the X display shows dark text pixels where the view is.
    const TPoint origin = view->ClientToScreen(TPoint(0, 0));
    TBitmap grab(view->Width(), view->Height());
    HDC screen = GetDC(nullptr);
    const bool onScreen = TestSupport::PumpUntil(
        [&] {
            BitBlt(grab.Canvas()->Handle(), 0, 0, grab.Width(), grab.Height(), screen, origin.x, origin.y,
                   SRCCOPY);
            for (int y = 0; y < grab.Height(); ++y) {
                for (int x = 0; x < grab.Width(); ++x) {
                    const TColor c = grab.Canvas()->Pixels(x, y);
                    if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) {
                        return true;
                    }
                }
            }
            return false;
        },
        20000);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(onScreen) << "the view shows no text on the screen";
    TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", out});
    ASSERT_TRUE(shot.Succeeded()) << shot.Describe();
}

TEST(AboutXvfbTest, Screenshot)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("about-xvfb");
    const std::string png = (scratch.Path() / "cutlane-about.png").string();
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.AboutBoxOnScreen", {"ORBELLE_ABOUT_SHOT=" + png},
                                          "640x480x24"),
              0);
    ASSERT_TRUE(fs::exists(png));
    TestSupport::KeepArtifact(png, "cutlane-about.png");
}

} // namespace

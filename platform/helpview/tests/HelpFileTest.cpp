#include "platform/helpview/HelpFile.h"
#include "platform/helpview/HelpWindow.h"
#include "platform/helpview/tests/OtherProgramHelp.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string BuiltHelp(const std::string& name)
{
    return std::string(ORBELLE_BUILD_DIR) + "/bin/" + name;
}

// The help files beside the programs hold the pages the programs open.
TEST(HelpFileTest, ProgramsFindTheirPages)
{
    struct Case
    {
        const char* file;
        std::vector<const char*> pages;
    } cases[] = {
        {"Cutlane.chm", {"NoConnection.htm", "/qiv-cutlane/index.htm", "/qiv-cutlane/features/trim.htm"}},
        {"Capstow.chm", {"NoConnection.htm", "/qiv-capstow/gettingstarted.htm", "e-3.htm", "e-4.htm"}},
        {"capstow.chm", {"NoConnection.htm", "e-3.htm", "e-4.htm"}},
        {"Tallowby.chm", {"/Working/burning.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HelpView::HelpFile file;
        ASSERT_TRUE(file.Load(BuiltHelp(c.file)));
        EXPECT_EQ(file.StartPage(), "index.htm");
        EXPECT_FALSE(file.Title().empty());
        for (const char* page : c.pages) {
            const std::string* text = file.Page(page);
            ASSERT_NE(text, nullptr) << page;
            EXPECT_NE(text->find("<h1>"), std::string::npos) << page;
        }
    }
    HelpView::HelpFile cutlane;
    ASSERT_TRUE(cutlane.Load(BuiltHelp("Cutlane.chm")));
    EXPECT_EQ(cutlane.Title(), "Cutlane Help");
    // Help links do not care about letter case.
    EXPECT_EQ(cutlane.Page("/QIV-Cutlane/Index.HTM"), cutlane.Page("qiv-cutlane/index.htm"));
    EXPECT_EQ(cutlane.Page("qiv-cutlane/missing.htm"), nullptr);
}

using OtherProgramHelp::ReadText;
using OtherProgramHelp::WriteText;

// A compiled HTML Help file of another program, made by chmcmd from a project with a default
// topic that is not "index.htm", a page in a subfolder, a page large enough for several
// compressed blocks and a picture; its pages, title and start page are the ones chmlib's own
// extract_chmLib takes out of it, byte for byte. A cut-off copy is refused.
TEST(HelpFileTest, CompiledHelpOfAnotherProgramOpens)
{
    if (!TestSupport::ToolInstalled("chmcmd") || !TestSupport::ToolInstalled("extract_chmLib")) {
        GTEST_SKIP() << "chmcmd or extract_chmLib is missing";
    }
    TestSupport::ScratchFolder folder;
    const std::string chm = OtherProgramHelp::Make(folder.File("project"));
    ASSERT_FALSE(chm.empty());
    const std::string extracted = folder.File("extracted");
    TestSupport::ToolResult out = TestSupport::RunTool({"extract_chmLib", chm, extracted});
    ASSERT_TRUE(out.Succeeded()) << out.Describe();

    HelpView::HelpFile file;
    ASSERT_TRUE(file.Load(chm));
    EXPECT_EQ(file.Title(), "Other Program Help");
    EXPECT_EQ(file.StartPage(), "start.htm");
    for (const char* page : {"start.htm", "topics/second.htm", "topics/picture.gif"}) {
        SCOPED_TRACE(page);
        const std::string* text = file.Page(std::string("/") + page);
        ASSERT_NE(text, nullptr);
        const std::string expected = ReadText(extracted + "/" + page);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(*text == expected) << text->size() << " bytes against " << expected.size();
    }
    EXPECT_GT(file.Page("topics/second.htm")->size(), 300000u);
    EXPECT_EQ(file.Page("TOPICS/Second.HTM"), file.Page("topics/second.htm"));
    for (const std::string& name : file.PageNames()) {
        EXPECT_NE(name.front(), '#') << name;
        EXPECT_EQ(name.find("::"), std::string::npos) << name;
    }

    // The file cut short of its compressed pages.
    const std::string whole = ReadText(chm);
    WriteText(folder.File("cut.chm"), whole.substr(0, whole.size() / 2));
    HelpView::HelpFile cut;
    EXPECT_FALSE(cut.Load(folder.File("cut.chm")));
    EXPECT_TRUE(cut.PageNames().empty());
    WriteText(folder.File("header.chm"), whole.substr(0, 40));
    EXPECT_FALSE(cut.Load(folder.File("header.chm")));
}

TEST(HelpFileTest, DamagedFilesAreRefused)
{
    TestSupport::ScratchFolder scratch("helpfile");
    struct Case
    {
        const char* what;
        std::string content;
        bool loads;
        size_t pages;
    } cases[] = {
        {"two pages", "ORBELLE-HELP 1 T\n2 a.htm\nab\n0 b.htm\n\n", true, 2},
        {"no pages", "ORBELLE-HELP 1 T\n", true, 0},
        {"page running past the end", "ORBELLE-HELP 1 T\n9 a.htm\nab\n", false, 0},
        {"missing newline after a page", "ORBELLE-HELP 1 T\n2 a.htm\nabX", false, 0},
        {"count that is not a number", "ORBELLE-HELP 1 T\n2x a.htm\nab\n", false, 0},
        {"huge count", "ORBELLE-HELP 1 T\n99999999999999999999999 a.htm\nab\n", false, 0},
        {"no name", "ORBELLE-HELP 1 T\n2 \nab\n", false, 0},
        {"another format", "ITSF\x03\0\0\0", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = (scratch.Path() / "x.chm").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        HelpView::HelpFile file;
        EXPECT_EQ(file.Load(path), c.loads);
        EXPECT_EQ(file.PageNames().size(), c.pages);
    }
    HelpView::HelpFile missing;
    EXPECT_FALSE(missing.Load((scratch.Path() / "none.chm").string()));
}

TEST(HelpFileTest, ArgumentsNameFileAndPage)
{
    struct Case
    {
        const char* argument;
        const char* file;
        const char* page;
        const char* fragment;
    } cases[] = {
        {"/opt/orbelle/Cutlane.chm", "/opt/orbelle/Cutlane.chm", "", ""},
        {"/opt/orbelle/Cutlane.chm::/qiv-cutlane/index.htm", "/opt/orbelle/Cutlane.chm",
         "qiv-cutlane/index.htm", ""},
        {"/opt/My Help/Cutlane.chm::/NoConnection.htm", "/opt/My Help/Cutlane.chm", "NoConnection.htm", ""},
        {"mk:@MSITStore:/opt/orbelle/capstow.chm::/e-3.htm", "/opt/orbelle/capstow.chm", "e-3.htm", ""},
        {"MK:@msitstore:/a.chm::/b.htm#part", "/a.chm", "b.htm", "part"},
        {"\"/opt/My Help/a.chm::/b.htm\"", "/opt/My Help/a.chm", "b.htm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        HelpView::HelpTarget target = HelpView::ParseHelpTarget(c.argument);
        EXPECT_EQ(target.file, c.file);
        EXPECT_EQ(target.page, c.page);
        EXPECT_EQ(target.fragment, c.fragment);
    }
}

// What programs hand the platform (an hh.exe command line, a help link opened by the shell) starts
// the viewer with one argument naming the file and page, from an argument vector.
TEST(HelpFileTest, HelpRequestsStartTheViewer)
{
    std::vector<std::vector<std::u16string>> started;
    Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
        started.push_back(argv);
        return true;
    });
    std::u16string viewer = Platform::HelpViewerPath();
    ASSERT_FALSE(viewer.empty());
    EXPECT_EQ(viewer, Platform::Utf8ToUtf16(BuiltHelp("orbelle-help")));

    EXPECT_TRUE(
        Platform::StartHelpViewer(u"C:\\Windows\\hh.exe /opt/My Help/Cutlane.chm::/qiv-cutlane/index.htm"));
    EXPECT_TRUE(Platform::StartHelpViewer(u"\"C:\\Windows\\hh.exe\" \"/opt/a \\\"b\\\".chm\""));
    EXPECT_TRUE(Platform::StartHelpViewer(u"/opt/x.chm::/$(touch y).htm"));
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open",
                                                      u"mk:@MSITStore:/opt/o/capstow.chm::/e12.htm", nullptr,
                                                      nullptr, SW_SHOWMAXIMIZED)),
              32);
    Platform::SetShellLauncher(nullptr);

    std::vector<std::vector<std::u16string>> expected = {
        {viewer, u"/opt/My Help/Cutlane.chm::/qiv-cutlane/index.htm"},
        {viewer, u"/opt/a \\\"b\\\".chm"},
        {viewer, u"/opt/x.chm::/$(touch y).htm"},
        {viewer, u"/opt/o/capstow.chm::/e12.htm"},
    };
    ASSERT_EQ(started.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Platform::Utf16ToUtf8(started[i][0]), Platform::Utf16ToUtf8(expected[i][0]));
        ASSERT_EQ(started[i].size(), 2u) << i;
        EXPECT_EQ(Platform::Utf16ToUtf8(started[i][1]), Platform::Utf16ToUtf8(expected[i][1])) << i;
    }
}

// The window as a user meets it (offscreen): the page asked for, or a page saying what is wrong.
TEST(HelpWindowTest, ShowsThePageAskedFor)
{
    int argc = 1;
    char name[] = "helpview";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::string cutlane = BuiltHelp("Cutlane.chm");
    struct Case
    {
        std::string argument;
        const char* page;
        const char* title;
    } cases[] = {
        {cutlane + "::/qiv-cutlane/features/trim.htm", "qiv-cutlane/features/trim.htm",
         "Trimming a clip into scenes - Cutlane Help"},
        {cutlane + "::/NoConnection.htm", "NoConnection.htm", "No Internet connection - Cutlane Help"},
        {cutlane, "index.htm", "Cutlane Help"},
        {"mk:@MSITStore:" + BuiltHelp("capstow.chm") + "::/e-3.htm", "e-3.htm",
         "Error -3: the device is not responding - Capstow Help"},
        {cutlane + "::/e12.htm", "", "Page not found - Cutlane Help"},
        {BuiltHelp("Missing.chm") + "::/index.htm", "", "Cannot open the help file - Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        HelpView::HelpWindow window(HelpView::ParseHelpTarget(c.argument));
        EXPECT_EQ(window.CurrentPage(), c.page);
        EXPECT_EQ(window.windowTitle().toStdString(), c.title);
    }

    // A click on a link between pages follows it inside the window; Back returns.
    HelpView::HelpWindow window(HelpView::ParseHelpTarget(cutlane + "::/qiv-cutlane/features/trim.htm"));
    window.show();
    auto* browser = window.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    auto clickText = [&](const QString& text) {
        QTextCursor found = browser->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(browser->document());
        at.setPosition(found.selectionStart() + 2);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                          browser->cursorRect(at).center());
    };
    clickText("The main window");
    EXPECT_EQ(window.CurrentPage(), "qiv-cutlane/index.htm");
    EXPECT_EQ(window.windowTitle().toStdString(), "The main window - Cutlane Help");
    clickText("Contents");
    EXPECT_EQ(window.CurrentPage(), "index.htm");
    browser->backward();
    EXPECT_EQ(window.CurrentPage(), "qiv-cutlane/index.htm");
}

} // namespace

// The capture program's utilities: size labels, numbered file names, the error box's custom
// buttons, the support mail link as a mail program reads it, and files dropped on a hooked edit.

#include "capture/CaptureFileNames.h"
#include "capture/TDropFilesOnEdit.h"
#include "capture/XUQivUseful.h"

#include "foundation/FileHelpers.h"
#include "foundation/SuiteConstants.h"
#include "foundation/SupportMailLink.h"
#include "foundation/TFormMessageDlg.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDropFiles.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FileDrag.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestSupport::PumpUntil;

TEST(FormatByteSizeTest, TwoDecimalsAndTheLargestUnitUpToGB)
{
    struct Case
    {
        uint64_t bytes;
        const char16_t* text;
    };
    const uint64_t KB = 1024;
    const Case cases[] = {
        {0, u"0.00 Bytes"},
        {1, u"1.00 Bytes"},
        {1023, u"1023.00 Bytes"},
        {KB, u"1.00 KB"},
        {1536, u"1.50 KB"},
        {KB * KB - 1, u"1024.00 KB"},
        {KB * KB, u"1.00 MB"},
        {KB * KB * KB, u"1.00 GB"},
        {5 * KB * KB * KB * KB, u"5120.00 GB"},
        {3 * KB * KB / 2, u"1.50 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), UnicodeString(c.text)) << c.bytes;
    }
}

TEST(MakeUniqueFileNameTest, TheFirstFreeNumberedName)
{
    TestSupport::ScratchFolder scratch("unique-names");
    const UnicodeString folder(Platform::Utf8ToUtf16((scratch.Path() / "Video").string()));
    fs::create_directory(scratch.Path() / "Video");
    EXPECT_EQ(MakeUniqueFileName(folder, u"Captured_file", u".avi"), folder + u"/Captured_file_001.avi");
    std::ofstream(scratch.Path() / "Video" / "Captured_file_001.avi") << "x";
    EXPECT_EQ(MakeUniqueFileName(folder, u"Captured_file", u".avi"), folder + u"/Captured_file_002.avi");
    EXPECT_EQ(MakeUniqueFileName(folder + u"/", u"Captured_file", u".avi"),
              folder + u"/Captured_file_002.avi");
    // A folder of the name takes it as well; another extension is free.
    fs::create_directory(scratch.Path() / "Video" / "Captured_file_002.avi");
    EXPECT_EQ(MakeUniqueFileName(folder, u"Captured_file", u".avi"), folder + u"/Captured_file_003.avi");
    EXPECT_EQ(MakeUniqueFileName(folder, u"Captured_file", u".bmp"), folder + u"/Captured_file_001.bmp");

    // Without a folder the names are relative.
    const UnicodeString here = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder));
    EXPECT_EQ(MakeUniqueFileName(u"", u"Captured_file", u".avi"), UnicodeString(u"Captured_file_003.avi"));
    SetCurrentDir(here);

    // All 999 taken: nothing.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Snap_%03d.bmp", i);
        std::ofstream(scratch.Path() / "Video" / name) << "";
    }
    EXPECT_TRUE(MakeUniqueFileName(folder, u"Snap", u".bmp").IsEmpty());
}

// --- The error box ---

class UsefulModuleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override { module = std::make_unique<TXUQivUseful>(nullptr); }

    // Shows the box while a timer waits for it and then acts on it once; a box still open a
    // second later is closed, so a fault never hangs the test.
    int Drive(TUsefulButtons buttons, const std::function<void(TFormMessageDlg*)>& act)
    {
        bool acted = false;
        int ticksAfter = 0;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.SetOnTimer([&](TObject*) {
            TFormMessageDlg* box = nullptr;
            for (int i = 0; i < Screen->FormCount() && !box; ++i) {
                box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
            }
            if (!box || !box->Visible()) {
                return;
            }
            if (!acted) {
                acted = true;
                act(box);
            } else if (++ticksAfter > 200) {
                box->SetModalResult(999);
            }
        });
        const int result = module->ShowMessageDlg(u"The device stopped.", buttons);
        EXPECT_TRUE(acted) << "the box never showed";
        return result;
    }

    std::unique_ptr<TXUQivUseful> module;
};

std::vector<std::u16string> Captions(TFormMessageDlg* box)
{
    std::vector<std::u16string> captions;
    for (int i = 0; i < box->ButtonCount(); ++i) {
        captions.push_back(box->Buttons(i)->Caption().Std());
    }
    return captions;
}

TEST_F(UsefulModuleTest, TheCustomButtonsOfTheSetAnswerTheirOwnCodes)
{
    struct Case
    {
        TUsefulButtons set;
        std::vector<std::u16string> captions;
        // The position pressed; -1: the box is closed from its window frame (Escape does nothing
        // in a box without a cancel-marked button, and custom buttons are not marked).
        int press;
        int result;
    };
    const Case cases[] = {
        {ubOK | ubSendMail, {u"OK", u"Send mail"}, 1, 2},
        {ubOK | ubSendMail, {u"OK", u"Send mail"}, 0, 0},
        {ubOK | ubSendMail, {u"OK", u"Send mail"}, -1, 0},
        {ubOK | ubHelp | ubSendMail, {u"OK", u"Help", u"Send mail"}, 1, 1},
        {ubHelp, {u"Help"}, 0, 1},
        {ubSendMail | ubHelp, {u"Help", u"Send mail"}, 0, 1},
        {0, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << int(c.set) << ", pressed " << c.press);
        std::vector<std::u16string> captions;
        const int result = Drive(c.set, [&](TFormMessageDlg* box) {
            captions = Captions(box);
            if (c.press >= 0 && c.press < box->ButtonCount()) {
                box->Buttons(c.press)->OnClick(box->Buttons(c.press));
            } else {
                box->Close();
            }
        });
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(result, c.result);
    }
}

// --- The support mail ---

// What Python's urllib.parse reads from a mailto link: the recipient, each header field (name and
// value, in order) and the fragment, each value as hexadecimal UTF-8 so that any character comes
// through the pipe unchanged.
struct ParsedMailto
{
    bool read = false;
    std::string recipient;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string fragment;
    std::string error;
};

std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

ParsedMailto ParseWithPython(const UnicodeString& link)
{
    static const char* script =
        "import sys\n"
        "from urllib.parse import urlsplit, unquote, parse_qsl\n"
        "u = urlsplit(sys.argv[1])\n"
        "h = lambda s: s.encode('utf-8').hex()\n"
        "print('scheme', h(u.scheme))\n"
        "print('to', h(unquote(u.path)))\n"
        "print('fragment', h(u.fragment))\n"
        "for k, v in parse_qsl(u.query, keep_blank_values=True, strict_parsing=True):\n"
        "    print('field', h(k), h(v))\n";
    ParsedMailto parsed;
    auto run = TestSupport::RunTool({"python3", "-c", script, Platform::Utf16ToUtf8(link.Std())});
    parsed.error = run.err;
    if (!run.started || run.exitCode != 0) {
        return parsed;
    }
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a >> b;
        if (kind == "scheme") {
            parsed.read = FromHex(a) == "mailto";
        } else if (kind == "to") {
            parsed.recipient = FromHex(a);
        } else if (kind == "fragment") {
            parsed.fragment = FromHex(a);
        } else if (kind == "field") {
            parsed.fields.emplace_back(FromHex(a), FromHex(b));
        }
    }
    return parsed;
}

TEST(SupportMailLinkTest, AMailProgramReadsBackTheSubjectAndBodyExactly)
{
    ORBELLE_REQUIRE_TOOL("python3");
    struct Case
    {
        const char* subject;
        const char* body;
    };
    const Case cases[] = {
        {"(Capstow 3.1.0.12)", "Plain words"},
        {"a&b=c", "cc=boss@example.com&bcc=all@example.com&subject=other"},
        {"why? #1", "100% sure? yes#no %41 %%"},
        {"plus+sign", "line one\r\nline two\r\n\r\nthird; semi/colon:colon"},
        {"\xC3\x9C"
         "ber \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA5",
         "tabs\tand 'quotes' \"double\" <angle> [b] {c} |"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const UnicodeString link =
            MakeMailtoLink(ErrorMailTemplate, ErrorReportMailAddress, Platform::Utf8ToUtf16(c.subject),
                           Platform::Utf8ToUtf16(c.body));
        // Nothing outside the characters a link may carry.
        for (char16_t ch : link.Std()) {
            EXPECT_TRUE(ch > 0x20 && ch < 0x7F && ch != u'"' && ch != u'<' && ch != u'>' && ch != u'#')
                << link;
        }
        const ParsedMailto parsed = ParseWithPython(link);
        ASSERT_TRUE(parsed.read) << parsed.error;
        EXPECT_EQ(parsed.recipient, "Orbelle Support<errors@orbelle.com>");
        EXPECT_EQ(parsed.fragment, "");
        ASSERT_EQ(parsed.fields.size(), 2u) << "no header field of its own";
        EXPECT_EQ(parsed.fields[0].first, "Subject");
        EXPECT_EQ(parsed.fields[0].second, std::string("error Orbelle ") + c.subject + " ");
        EXPECT_EQ(parsed.fields[1].first, "body");
        EXPECT_EQ(parsed.fields[1].second, c.body);
    }
    // A lone line feed becomes a mail's line break.
    EXPECT_EQ(EncodeMailtoField(u"a\nb\rc\r\nd"), UnicodeString(u"a%0D%0Ab%0D%0Ac%0D%0Ad"));
    EXPECT_EQ(EncodeMailtoField(u"A-z_0.9~ +"), UnicodeString(u"A-z_0.9~%20%2B"));
}

TEST_F(UsefulModuleTest, TheSupportMailGoesToTheDesktopsMailProgram)
{
    ORBELLE_REQUIRE_TOOL("python3");
    std::vector<std::u16string> started;
    auto previous =
        Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
            started = argv;
            return true;
        });
    module->WriteToSupport(u"Device: Cam & Co #7\n100% reproducible?");
    Platform::SetShellLauncher(previous);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], u"xdg-open");

    const ParsedMailto parsed = ParseWithPython(UnicodeString(started[1]));
    ASSERT_TRUE(parsed.read) << parsed.error;
    ASSERT_EQ(parsed.fields.size(), 2u);
    const UnicodeString program = Application->ExeName();
    const std::string subject =
        Platform::Utf16ToUtf8((u"(" + REZOVUZI::GetVersionInfo(program, u"ProductName", true) + u" " +
                               REZOVUZI::GetVersionInfo(program, u"FileVersion", true) + u")")
                                  .Std());
    EXPECT_EQ(parsed.fields[0].second, "error Orbelle " + subject + " ");
    const std::string body =
        "Please do not change the subject of your e-mail, as it was generated automatically to help our "
        "support "
        "staff categorize your letter according to the subject used in order to answer it as soon as "
        "possible."
        "\r\n\r\n"
        "Please, describe the encountered problem as detailed as possible: the capture device you use "
        "(device "
        "type, manufacturer, model), the exact succession of actions before the error was encountered.\r\n"
        "Any additional information will help locate the reason for the trouble and fix this problem asap."
        "\r\n\r\n"
        "Device: Cam & Co #7\r\n100% reproducible?";
    EXPECT_EQ(parsed.fields[1].second, body);
}

// --- Files dropped on the edit ---

class DropOnEditTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(50, 50, 300, 100);
        edit = new TspSkinEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 21);
        form->Show();
    }
    void TearDown() override { delete form; }
    void Drop(const std::vector<std::u16string>& paths)
    {
        HDROP drop = Platform::CreateDropFiles(paths, POINT{5, 5}, true);
        PostMessage(edit->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    }

    TForm* form = nullptr;
    TspSkinEdit* edit = nullptr;
};

TEST_F(DropOnEditTest, ADropGivesOneCallWithThePathsInDropOrder)
{
    auto hook = std::make_unique<XU_Useful::TDropFilesOnEdit>(edit);
    std::vector<std::vector<std::u16string>> drops;
    hook->OnDropFiles = [&](TStrings* files) {
        std::vector<std::u16string> names;
        for (int i = 0; i < files->Count(); ++i) {
            names.push_back(files->Strings(i).Std());
        }
        drops.push_back(names);
    };
    const std::u16string longName = u"/tmp/" + std::u16string(300, u'x') + u".avi";
    Drop({u"/tmp/b.avi", u"/tmp/a file.mp4", longName});
    ASSERT_TRUE(PumpUntil([&] { return !drops.empty(); }));
    EXPECT_EQ(drops,
              (std::vector<std::vector<std::u16string>>{{u"/tmp/b.avi", u"/tmp/a file.mp4", longName}}));

    // Other messages reach the edit as before.
    edit->SetText(u"/home/user/Videos");
    EXPECT_EQ(edit->Text(), UnicodeString(u"/home/user/Videos"));

    // Without a handler the drop is consumed.
    hook->OnDropFiles = nullptr;
    Drop({u"/tmp/c.avi"});
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(drops.size(), 1u);

    // Unhooked, the edit no longer accepts files and its own procedure is back.
    hook.reset();
    EXPECT_EQ(edit->Text(), UnicodeString(u"/home/user/Videos"));
    XU_Useful::TDropFilesOnEdit none(nullptr);
}

// --- The same from another program, under Xvfb ---

TEST(ChildProcess, CaptureDragSource)
{
    if (!TestSupport::RunFileDragSource()) {
        GTEST_SKIP() << "runs only as the child of DropOnEditXvfbTest";
    }
}

// The capture folder box: a skinned edit filling a window at (400, 0) on the screen, hooked, writing the
// paths of each OnDropFiles call as one line to ORBELLE_CAPTURE_DROP_OUT (names separated by '|').
TEST(ChildProcess, CaptureFolderBox)
{
    const char* out = std::getenv("ORBELLE_CAPTURE_DROP_OUT");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of DropOnEditXvfbTest";
    }
    Application->Initialize();
    auto* form = new TForm(nullptr);
    form->SetCaption(u"capstow-drop-target");
    form->SetBounds(400, 0, 300, 120);
    auto* edit = new TspSkinEdit(form);
    edit->SetParent(form);
    edit->SetAlign(alClient);
    std::vector<std::string> calls;
    {
        XU_Useful::TDropFilesOnEdit hook(edit);
        hook.OnDropFiles = [&](TStrings* files) {
            std::string line;
            for (int i = 0; i < files->Count(); ++i) {
                line += (i ? "|" : "") + Platform::Utf16ToUtf8(files->Strings(i).Std());
            }
            calls.push_back(line);
        };
        TestSupport::DragEnterNote note(std::string(out) + ".entered");
        // Shown once it takes drops and notes them: the parent starts the drag when it sees it.
        form->Show();
        PumpUntil([&] { return !calls.empty(); }, 30000);
        // A second call for the same drop would come right behind the first.
        PumpUntil([] { return false; }, 300);
    }
    std::ofstream result(out);
    for (const std::string& call : calls) {
        result << call << "\n";
    }
    result.close();
    delete form;
    ASSERT_FALSE(calls.empty());
}

TEST(DropOnEditXvfbTest, ThreeFilesFromAnotherProgramGiveOneCallInDropOrder)
{
    const std::string xvfb = TestSupport::FindProgram("Xvfb");
    if (xvfb.empty() || TestSupport::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    TestSupport::XvfbServer server(xvfb, 130, "1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    TestSupport::ScratchFolder scratch("capture-drop");
    const std::vector<std::string> files = {(scratch.Path() / "take 2.avi").string(),
                                            (scratch.Path() / "b-roll.mp4").string(),
                                            (scratch.Path() / "Intro & titles.mkv").string()};
    for (const std::string& f : files) {
        std::ofstream(f) << "x";
    }
    const std::string out = (scratch.Path() / "dropped.txt").string();
    const pid_t receiver = TestSupport::StartSelf(
        "ChildProcess.CaptureFolderBox",
        {"ORBELLE_CAPTURE_DROP_OUT=" + out, "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(receiver, 0);
    std::string error;
    const pid_t sender =
        TestSupport::DragFilesOnto(server.Display(), "ChildProcess.CaptureDragSource", files,
                                   "capstow-drop-target", 540, 60, out + ".entered", out, error);
    ASSERT_GT(sender, 0) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(TestSupport::WaitChild(receiver, 60), 0);
    EXPECT_EQ(TestSupport::WaitChild(sender, 20), 0);
    std::ifstream in(out);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        calls.push_back(line);
    }
    EXPECT_EQ(calls, std::vector<std::string>{files[0] + "|" + files[1] + "|" + files[2]});
}

} // namespace

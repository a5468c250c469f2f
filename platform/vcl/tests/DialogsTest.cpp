// The common dialogs driven through the dialog host seam: a fake host answers each dialog and
// each message with the answers a test queues, and records what it was asked.

#include "platform/vcl/Dialogs.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

using Platform::TDialogMessageKind;
using Platform::TFileDialogAnswer;
using Platform::TFileDialogKind;
using Platform::TFileDialogRequest;

namespace {

class FakeDialogHost : public Platform::TDialogHost
{
public:
    FakeDialogHost() { previous_ = Platform::SetDialogHost(this); }
    ~FakeDialogHost() override { Platform::SetDialogHost(previous_); }

    // One answer per run of the file dialog; a run without a queued answer cancels.
    struct FileAnswer
    {
        std::vector<UnicodeString> files;
        int filterIndex = 1;
    };
    std::deque<FileAnswer> fileAnswers;
    std::deque<bool> messageAnswers; // Yes/No; an empty queue answers No
    std::vector<TFileDialogRequest> requests;
    std::vector<std::pair<TDialogMessageKind, UnicodeString>> messages;

    bool colorConfirmed = true;
    TColor colorAnswer = clBlack;
    Platform::TColorDialogRequest colorRequest;

    bool RunFileDialog(const TFileDialogRequest& Request, TFileDialogAnswer& Answer) override
    {
        requests.push_back(Request);
        if (fileAnswers.empty()) {
            return false;
        }
        FileAnswer a = fileAnswers.front();
        fileAnswers.pop_front();
        Answer.Files = a.files;
        Answer.FilterIndex = a.filterIndex;
        return true;
    }

    bool RunColorDialog(const Platform::TColorDialogRequest& Request,
                        Platform::TColorDialogAnswer& Answer) override
    {
        colorRequest = Request;
        Answer.Color = colorAnswer;
        Answer.CustomColors = Request.CustomColors;
        Answer.CustomColors[1] = 0x123456;
        return colorConfirmed;
    }

    bool Ask(TDialogMessageKind Kind, const UnicodeString& Caption, const UnicodeString& Text) override
    {
        (void)Caption;
        messages.emplace_back(Kind, Text);
        if (Kind != TDialogMessageKind::YesNo) {
            return true;
        }
        if (messageAnswers.empty()) {
            return false;
        }
        bool a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }

private:
    Platform::TDialogHost* previous_ = nullptr;
};

class DialogsTest : public ::testing::Test
{
protected:
    TestSupport::ScratchFolder scratch{"dialogs"};
    FakeDialogHost host;

    UnicodeString Folder() const { return UnicodeString(scratch.Path().c_str()); }
    UnicodeString PathOf(const char16_t* name) const { return Folder() + u"/" + name; }
    void Touch(const char16_t* name) const { std::ofstream(PathOf(name).ToUtf8()) << "x"; }
};

struct CompletionCase
{
    const char* what;
    const char16_t* filter;
    const char16_t* defaultExt;
    int filterIndex; // the filter the user left shown
    const char16_t* typed;
    const char16_t* expected;
};

} // namespace

TEST(DialogFilterTest, SplitsPairsAndFindsEachFiltersExtension)
{
    auto filters = Platform::ParseDialogFilter(u"Text (*.txt)|*.txt|Pictures|*.jpg;*.jpeg|All|*.*|Odd");
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].first, u"Text (*.txt)");
    EXPECT_EQ(filters[1].second, u"*.jpg;*.jpeg");
    EXPECT_EQ(filters[3].first, u"Odd");
    EXPECT_EQ(filters[3].second, u"");

    struct
    {
        const char16_t* patterns;
        const char16_t* ext;
    } cases[] = {{u"*.txt", u"txt"},  {u"*.jpg;*.jpeg", u"jpg"}, {u"*.*", u""},        {u"*", u""},
                 {u"index.bdm", u""}, {u"*.mp?", u""},           {u" *.ctp ", u"ctp"}, {u"", u""},
                 {u"*.tar.gz", u""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::FilterExtension(c.patterns), UnicodeString(c.ext)) << UnicodeString(c.patterns);
    }
}

TEST_F(DialogsTest, SaveDialogCompletesTheNameByTheShownFilterAndTheDefaultExtension)
{
    const char16_t* textAll = u"Text (*.txt)|*.txt|All|*.*";
    const char16_t* twoTypes = u"Text (*.txt)|*.txt|Comma separated (*.csv)|*.csv|All|*.*";
    const CompletionCase cases[] = {
        {"the shown filter's extension", textAll, u"txt", 1, u"notes", u"notes.txt"},
        {"the default extension under *.*", textAll, u"txt", 2, u"notes", u"notes.txt"},
        {"the second filter's extension", twoTypes, u"txt", 2, u"notes", u"notes.csv"},
        {"a leading dot of DefaultExt", u"Cutlane project (*.ctp)|*.ctp|All files (*.*)|*.*", u".ctp", 2,
         u"movie", u"movie.ctp"},
        {"the typed extension stays", textAll, u"txt", 1, u"notes.md", u"notes.md"},
        {"another filter's extension stays", twoTypes, u"txt", 1, u"table.csv", u"table.csv"},
        {"a dot at the end asks for none", textAll, u"txt", 1, u"README.", u"README"},
        {"no DefaultExt adds nothing", textAll, u"", 1, u"notes", u"notes"},
        {"no filter uses DefaultExt", u"", u"bmp", 1, u"SnapShot", u"SnapShot.bmp"},
        {"a dotted folder is no extension", textAll, u"txt", 1, u"v1.2/notes", u"v1.2/notes.txt"},
    };
    CreateDir(PathOf(u"v1.2"));
    for (const CompletionCase& c : cases) {
        TSaveDialog dialog(nullptr);
        dialog.SetFilter(c.filter);
        dialog.SetDefaultExt(c.defaultExt);
        dialog.SetInitialDir(Folder());
        dialog.SetOptions(TOpenOptions{ofNoChangeDir});
        host.fileAnswers.push_back({{c.typed}, c.filterIndex});
        ASSERT_TRUE(dialog.Execute()) << c.what;
        EXPECT_EQ(dialog.FileName(), PathOf(c.expected)) << c.what;
        EXPECT_EQ(dialog.FilterIndex(), *c.filter ? c.filterIndex : 1) << c.what;
        ASSERT_EQ(dialog.Files()->Count(), 1) << c.what;
        EXPECT_EQ(dialog.Files()->Strings(0), dialog.FileName()) << c.what;
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DialogsTest, SaveDialogShowsItsSettingsToTheHost)
{
    TSaveDialog dialog(nullptr);
    dialog.SetTitle(u"Save Project");
    dialog.SetFilter(u"Cutlane project (*.ctp)|*.ctp|All files (*.*)|*.*");
    dialog.SetFilterIndex(2);
    dialog.SetInitialDir(Folder());
    dialog.SetFileName(u"SnapShot");
    dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly});
    EXPECT_FALSE(dialog.Execute()); // the host cancels
    ASSERT_EQ(host.requests.size(), 1u);
    const TFileDialogRequest& r = host.requests[0];
    EXPECT_EQ(r.Kind, TFileDialogKind::Save);
    EXPECT_EQ(r.Title, u"Save Project");
    ASSERT_EQ(r.Filters.size(), 2u);
    EXPECT_EQ(r.Filters[1].first, u"All files (*.*)");
    EXPECT_EQ(r.FilterIndex, 2);
    EXPECT_EQ(r.InitialDir, Folder());
    EXPECT_EQ(r.FileName, u"SnapShot");
    EXPECT_FALSE(r.MultiSelect);
    EXPECT_FALSE(r.Resizable);
    // A cancelled dialog changes nothing.
    EXPECT_EQ(dialog.FileName(), u"SnapShot");
    EXPECT_EQ(dialog.Files()->Count(), 0);

    // An index out of range shows the first filter.
    dialog.SetFilterIndex(7);
    dialog.Execute();
    EXPECT_EQ(host.requests.back().FilterIndex, 1);
}

TEST_F(DialogsTest, OverwritePromptIsAskedOnlyForAnExistingFileAndNoGoesBackToTheDialog)
{
    Touch(u"old.txt");
    TSaveDialog dialog(nullptr);
    dialog.SetFilter(u"Text (*.txt)|*.txt|All|*.*");
    dialog.SetDefaultExt(u"txt");
    dialog.SetInitialDir(Folder());
    dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofNoChangeDir});

    // A new name: no question.
    host.fileAnswers.push_back({{u"new"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), PathOf(u"new.txt"));
    EXPECT_TRUE(host.messages.empty());

    // The existing file (typed without its extension), No: the dialog comes back showing it;
    // then a new name is taken without a question.
    host.fileAnswers.push_back({{u"old"}, 1});
    host.fileAnswers.push_back({{u"other"}, 1});
    host.messageAnswers.push_back(false);
    host.requests.clear();
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), PathOf(u"other.txt"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, TDialogMessageKind::YesNo);
    EXPECT_EQ(host.messages[0].second, u"old.txt already exists.\nDo you want to replace it?");
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[1].FileName, u"old");

    // No, then the user cancels the dialog: Execute is false and FileName is unchanged.
    host.fileAnswers.push_back({{u"old.txt"}, 1});
    host.messageAnswers.push_back(false);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), PathOf(u"other.txt"));

    // Yes takes the existing file.
    host.fileAnswers.push_back({{u"old.txt"}, 2});
    host.messageAnswers.push_back(true);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), PathOf(u"old.txt"));
    EXPECT_EQ(dialog.FilterIndex(), 2);

    // Without ofOverwritePrompt nothing is asked.
    host.messages.clear();
    dialog.SetOptions(TOpenOptions{ofNoChangeDir});
    host.fileAnswers.push_back({{u"old.txt"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DialogsTest, OpenDialogChecksThatTheFileAndItsFolderExist)
{
    Touch(u"clip.avi");
    TOpenDialog dialog(nullptr);
    dialog.SetTitle(u"Load Media");
    dialog.SetInitialDir(Folder());
    dialog.SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing, ofNoChangeDir});
    host.fileAnswers.push_back({{u"missing.avi"}, 1});
    host.fileAnswers.push_back({{u"nofolder/clip.avi"}, 1});
    host.fileAnswers.push_back({{u"clip.avi"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), PathOf(u"clip.avi"));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].first, TDialogMessageKind::Warning);
    EXPECT_EQ(host.messages[0].second, u"missing.avi\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(host.messages[1].second,
              PathOf(u"nofolder") + u"\nPath does not exist.\nCheck the path and try again.");
    EXPECT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[0].Kind, TFileDialogKind::Open);
    EXPECT_TRUE(host.requests[0].Resizable);

    // A save dialog with ofPathMustExist refuses a missing folder but takes a new file.
    TSaveDialog save(nullptr);
    save.SetInitialDir(Folder());
    save.SetOptions(TOpenOptions{ofPathMustExist, ofNoChangeDir});
    host.messages.clear();
    host.fileAnswers.push_back({{u"nofolder/a.txt"}, 1});
    host.fileAnswers.push_back({{u"a.txt"}, 1});
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), PathOf(u"a.txt"));
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(DialogsTest, OpenDialogReturnsEveryChosenFileInOrder)
{
    Touch(u"b.mp4");
    Touch(u"a.mp4");
    Touch(u"c");
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(Folder());
    dialog.SetDefaultExt(u"mp4");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist, ofNoChangeDir});
    host.fileAnswers.push_back({{u"b.mp4", PathOf(u"a.mp4"), u"c"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(host.requests[0].MultiSelect);
    ASSERT_EQ(dialog.Files()->Count(), 3);
    EXPECT_EQ(dialog.Files()->Strings(0), PathOf(u"b.mp4"));
    EXPECT_EQ(dialog.Files()->Strings(1), PathOf(u"a.mp4"));
    // An open dialog keeps an existing name without extension as it is.
    EXPECT_EQ(dialog.Files()->Strings(2), PathOf(u"c"));
    EXPECT_EQ(dialog.FileName(), PathOf(u"b.mp4"));
}

TEST_F(DialogsTest, OnCanCloseKeepsTheDialogOpen)
{
    TSaveDialog dialog(nullptr);
    dialog.SetInitialDir(Folder());
    dialog.SetOptions(TOpenOptions{ofNoChangeDir});
    int asked = 0;
    dialog.OnCanClose = [&](TObject* Sender, bool& CanClose) {
        EXPECT_EQ(Sender, &dialog);
        CanClose = ++asked > 1;
    };
    host.fileAnswers.push_back({{u"first"}, 1});
    host.fileAnswers.push_back({{u"second"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialog.FileName(), PathOf(u"second"));
}

TEST_F(DialogsTest, ConfirmedChoiceChangesTheCurrentFolderUnlessOfNoChangeDir)
{
    CreateDir(PathOf(u"sub"));
    UnicodeString before = GetCurrentDir();
    TSaveDialog dialog(nullptr);
    dialog.SetInitialDir(Folder());
    dialog.SetOptions(TOpenOptions{ofNoChangeDir});
    host.fileAnswers.push_back({{u"sub/a"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(GetCurrentDir(), before);
    dialog.SetOptions(TOpenOptions{});
    host.fileAnswers.push_back({{u"sub/a"}, 1});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(GetCurrentDir(), PathOf(u"sub"));
    SetCurrentDir(before);
}

TEST_F(DialogsTest, ColorDialogGivesAndReadsBackTheColourAndCustomColours)
{
    TColorDialog dialog(nullptr);
    dialog.SetColor(clBtnFace);
    dialog.CustomColors()->Add(u"ColorA=808022");
    dialog.CustomColors()->Add(u"ColorC=$00FF00");
    dialog.CustomColors()->Add(u"ColorD=FFFFFFFF");
    host.colorAnswer = 0x00FF00FF;
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(host.colorRequest.Color, ColorToRGB(clBtnFace));
    EXPECT_EQ(host.colorRequest.CustomColors[0], 0x808022);
    EXPECT_EQ(host.colorRequest.CustomColors[2], 0x00FF00);
    EXPECT_EQ(host.colorRequest.CustomColors[3], clWhite); // "none"
    EXPECT_EQ(host.colorRequest.CustomColors[15], clWhite);
    EXPECT_EQ(dialog.Color(), 0x00FF00FF);
    ASSERT_EQ(dialog.CustomColors()->Count(), 16);
    EXPECT_EQ(dialog.CustomColors()->Values(u"ColorA"), u"808022");
    EXPECT_EQ(dialog.CustomColors()->Values(u"ColorB"), u"123456");

    // Cancel keeps the colour.
    host.colorConfirmed = false;
    host.colorAnswer = clRed;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), 0x00FF00FF);
}

TEST(DialogsPropertiesTest, TranslationAndSkinPacksReachTheDialogsByName)
{
    TSaveDialog save(nullptr);
    SetStrProp(&save, u"Title", u"Projekt speichern");
    SetStrProp(&save, u"Filter", u"Projekt (*.ctp)|*.ctp");
    SetOrdProp(&save, u"FilterIndex", 1);
    SetStrProp(&save, u"DefaultExt", u"ctp");
    EXPECT_EQ(save.Title(), u"Projekt speichern");
    EXPECT_EQ(save.Filter(), u"Projekt (*.ctp)|*.ctp");
    EXPECT_EQ(GetStrProp(&save, u"DefaultExt"), u"ctp");
    SetOrdProp(&save, u"Options",
               static_cast<NativeInt>(TOpenOptions{ofOverwritePrompt, ofEnableSizing}.ToInt()));
    EXPECT_TRUE(save.Options().Contains(ofOverwritePrompt));
    EXPECT_FALSE(save.Options().Contains(ofHideReadOnly));

    TColorDialog color(nullptr);
    SetOrdProp(&color, u"Color", clRed);
    EXPECT_EQ(color.Color(), clRed);
    EXPECT_NE(GetPropInfo(&color, u"CustomColors"), nullptr);
}

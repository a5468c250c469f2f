// The real Cutlane's output dialog as its users meet it: a list once opened lets the mouse go, the
// keyboard closes the dialog, the lists show their entries (the one chosen for an .mp4 clip, a
// scroll bar, the browse entry) and the audio choice stays the output's, not the project's.

#include "programs/cutlane/tests/RecutDialogDriver.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Point = RecutDialogDriver::Point;

// The program's visible windows of any name (a drop-down list has none).
size_t VisibleWindowCount(const CutlaneProgram& cutlane)
{
    return cutlane.Windows("").size();
}

// Opens a list by a click at its box and waits until its window shows.
bool OpenList(const CutlaneProgram& cutlane, const RecutDialogDriver& recut, Point box)
{
    const size_t before = VisibleWindowCount(cutlane);
    recut.Click(box);
    if (TestSupport::WaitFor([&] { return VisibleWindowCount(cutlane) > before; },
                             std::chrono::seconds(30))) {
        return true;
    }
    cutlane.Screenshot("output-dialog-no-list.png"); // what the screen showed instead
    return false;
}

bool WaitListClosed(const CutlaneProgram& cutlane, size_t windowsWithoutList)
{
    return TestSupport::WaitFor([&] { return VisibleWindowCount(cutlane) <= windowsWithoutList; },
                                std::chrono::seconds(30));
}

size_t DistinctColours(const std::vector<uint32_t>& pixels)
{
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

class OutputDialogTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("Xvfb");
        ORBELLE_REQUIRE_TOOL("xdotool");
        ORBELLE_REQUIRE_TOOL("import");
        ORBELLE_REQUIRE_TOOL("convert");
        cutlane_ = std::make_unique<CutlaneProgram>(GetParam());
        ASSERT_TRUE(cutlane_->Ready()) << cutlane_->Error();
        // A home with a Videos folder: the folder list offers it and the browse entry.
        fs::create_directories(fs::path(cutlane_->Home()) / "Videos");
        recut_ = std::make_unique<RecutDialogDriver>(*cutlane_);
        ASSERT_TRUE(recut_->StartWithClips()) << recut_->Error();
        ASSERT_TRUE(recut_->Open()) << recut_->Error();
    }
    std::string Shot(const std::string& what) const
    {
        return "output-dialog-" + what + "-" + TestSupport::DesktopName(GetParam()) + ".png";
    }

    std::unique_ptr<CutlaneProgram> cutlane_;
    std::unique_ptr<RecutDialogDriver> recut_;
};

// Once the Video list was opened and an entry chosen in it, the next click reaches the button it
// is aimed at: Close closes the dialog.
TEST_P(OutputDialogTest, AClickAfterTheListWasOpenedReachesItsButton)
{
    const size_t withoutList = VisibleWindowCount(*cutlane_);
    ASSERT_TRUE(OpenList(*cutlane_, *recut_, RecutDialogDriver::kVideoBox));
    // The list's second entry.
    recut_->Click({RecutDialogDriver::kListLeft + 60, RecutDialogDriver::kVideoListTop + 22});
    ASSERT_TRUE(WaitListClosed(*cutlane_, withoutList)) << "the list stayed open";
    recut_->Click(RecutDialogDriver::kCloseButton);
    EXPECT_TRUE(recut_->WaitClosed()) << "the click on Close did not close the dialog";
    cutlane_->Screenshot(Shot("closed-by-click"));
}

// Escape closes an open list first, then the dialog, wherever the focus is.
TEST_P(OutputDialogTest, EscapeClosesTheListThenTheDialog)
{
    const size_t withoutList = VisibleWindowCount(*cutlane_);
    ASSERT_TRUE(OpenList(*cutlane_, *recut_, RecutDialogDriver::kVideoBox));
    recut_->Keys({"Escape"});
    ASSERT_TRUE(WaitListClosed(*cutlane_, withoutList)) << "Escape left the list open";
    EXPECT_EQ(cutlane_->Windows("^Recut$").size(), 1U) << "the list's Escape closed the dialog too";
    recut_->Keys({"Escape"});
    EXPECT_TRUE(recut_->WaitClosed()) << "Escape did not close the dialog";
}

// For an .mp4 clip the Video list opens on "MP4 ISO v.2", the fourth type it offers (after AVI,
// MPEG, MP4 ISO v.1), at the list's top with a scroll bar beside the entries; the folder list shows
// the browse entry's text.
TEST_P(OutputDialogTest, TheListsShowTheChosenEntryTheScrollBarAndTheBrowseEntry)
{
    const size_t withoutList = VisibleWindowCount(*cutlane_);
    ASSERT_TRUE(OpenList(*cutlane_, *recut_, RecutDialogDriver::kVideoBox));
    ASSERT_TRUE(cutlane_->Screenshot(Shot("video-list")));
    const Point list = recut_->OnScreen({RecutDialogDriver::kListLeft, RecutDialogDriver::kVideoListTop});
    const int listWidth = RecutDialogDriver::kListRight - RecutDialogDriver::kListLeft;
    // A column through the entries right of their texts, left of a scroll bar: the highlighted
    // entry is the run of pixels unlike the list's ground.
    const int span = 200;
    const std::vector<uint32_t> column =
        CutlaneProgram::Pixels(Shot("video-list"), list.x + listWidth - 40, list.y + 1, 1, span);
    ASSERT_EQ(column.size(), static_cast<size_t>(span));
    const uint32_t ground = column[1];
    int bandTop = -1, bandEnd = -1;
    for (int y = 0; y < span; ++y) {
        if (column[static_cast<size_t>(y)] != ground && bandTop < 0) {
            bandTop = y;
        } else if (column[static_cast<size_t>(y)] == ground && bandTop >= 0) {
            bandEnd = y;
            break;
        }
    }
    ASSERT_GE(bandTop, 0) << "no highlighted entry in the list";
    ASSERT_GT(bandEnd, bandTop);
    const int rowHeight = bandEnd - bandTop;
    EXPECT_EQ((bandTop + rowHeight / 2) / rowHeight, 3)
        << "the highlighted entry is not MP4 ISO v.2 "
        << "(top " << bandTop << ", height " << rowHeight << ")";
    // The scroll bar: its groove, handle and arrows in the list's right strip, where entries
    // alone paint their ground and their highlight.
    const std::vector<uint32_t> strip =
        CutlaneProgram::Pixels(Shot("video-list"), list.x + listWidth - 14, list.y + 2, 12, 6 * rowHeight);
    ASSERT_FALSE(strip.empty());
    EXPECT_GE(DistinctColours(strip), 4U) << "no scroll bar beside the entries";
    recut_->Keys({"Escape"});
    ASSERT_TRUE(WaitListClosed(*cutlane_, withoutList));

    ASSERT_TRUE(OpenList(*cutlane_, *recut_, RecutDialogDriver::kFolderBox));
    ASSERT_TRUE(cutlane_->Screenshot(Shot("folder-list")));
    // Videos, then "Browse...": rows of the box's item height (16).
    const Point folders = recut_->OnScreen({RecutDialogDriver::kListLeft, RecutDialogDriver::kFolderListTop});
    const std::vector<uint32_t> browseRow =
        CutlaneProgram::Pixels(Shot("folder-list"), folders.x + 2, folders.y + 1 + 16 + 2, 80, 12);
    ASSERT_FALSE(browseRow.empty());
    EXPECT_GE(DistinctColours(browseRow), 3U) << "the browse entry shows no text";
    recut_->Keys({"Escape"});
    EXPECT_TRUE(WaitListClosed(*cutlane_, withoutList));
}

// The project file's audio format, as saved (its "AudioFormat" element).
std::string SavedAudioFormat(const fs::path& project)
{
    std::ifstream in(project);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t at = xml.find("<AudioFormat ");
    return at == std::string::npos ? std::string() : xml.substr(at, xml.find('>', at) - at);
}

bool SaveProjectAs(const CutlaneProgram& cutlane, const std::vector<std::string>& keys, const fs::path& file)
{
    cutlane.Keys(keys);
    const std::string dialog = cutlane.WaitForWindow("^Save Project$", std::chrono::seconds(60));
    if (dialog.empty()) {
        return false;
    }
    cutlane.Xdotool({"windowactivate", "--sync", dialog});
    cutlane.Xdotool({"type", "--delay", "20", file.string()});
    cutlane.Xdotool({"key", "Return"});
    return TestSupport::WaitFor([&] { return !SavedAudioFormat(file).empty(); }, std::chrono::seconds(60));
}

// Choosing the AAC entry of the Audio list and closing the dialog leaves the project's own audio
// format (its clips') as it was: the project saved before and after holds the same one.
TEST_P(OutputDialogTest, ChoosingAacLeavesTheProjectsAudioFormat)
{
    recut_->Click(RecutDialogDriver::kCloseButton);
    ASSERT_TRUE(recut_->WaitClosed());
    const fs::path before = fs::path(cutlane_->Files()) / "before.ctp";
    const fs::path after = fs::path(cutlane_->Files()) / "after.ctp";
    ASSERT_TRUE(SaveProjectAs(*cutlane_, {"ctrl+s"}, before));

    ASSERT_TRUE(recut_->Open()) << recut_->Error();
    const size_t withoutList = VisibleWindowCount(*cutlane_);
    ASSERT_TRUE(OpenList(*cutlane_, *recut_, RecutDialogDriver::kAudioBox));
    cutlane_->Screenshot(Shot("audio-list"));
    // The first entry: AAC, the first sound an MP4 output offers.
    recut_->Click({RecutDialogDriver::kListLeft + 60, RecutDialogDriver::kAudioListTop + 8});
    ASSERT_TRUE(WaitListClosed(*cutlane_, withoutList));
    recut_->Click(RecutDialogDriver::kCloseButton);
    ASSERT_TRUE(recut_->WaitClosed());
    ASSERT_TRUE(SaveProjectAs(*cutlane_, {"shift+ctrl+s"}, after));

    EXPECT_EQ(SavedAudioFormat(after), SavedAudioFormat(before));
}

// The desktops with a window manager: on a bare display no window takes the keyboard focus, so
// the dialog's shortcut and keys reach nobody there.
INSTANTIATE_TEST_SUITE_P(, OutputDialogTest,
                         ::testing::Values(TestSupport::Desktop::Openbox,
                                           TestSupport::Desktop::OpenboxComposited),
                         TestSupport::DesktopTestName);

} // namespace

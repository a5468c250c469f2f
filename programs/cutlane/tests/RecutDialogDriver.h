#pragma once

// Cutlane with two H.264/AAC clips on its timeline and its output dialog ("Recut Now!", Ctrl+P)
// driven as a user does: clicks at the dialog's controls, keys, and what its lists show on the
// screen.
//
//   RecutDialogDriver recut(cutlane);
//   ASSERT_TRUE(recut.StartWithClips()) << recut.Error();
//   ASSERT_TRUE(recut.Open());
//   recut.Click(RecutDialogDriver::kCloseButton);
//   EXPECT_TRUE(recut.WaitClosed());

#include "programs/cutlane/tests/CutlaneProgram.h"

#include <string>
#include <vector>

class RecutDialogDriver
{
public:
    // A point of the dialog's client area.
    struct Point
    {
        int x, y;
    };
    // The controls where the dialog lays them out (its client area is 514 x 303).
    static constexpr Point kNameEdit{280, 40};
    static constexpr Point kFolderBox{280, 68};
    static constexpr Point kVideoBox{280, 158};
    static constexpr Point kAudioBox{280, 186};
    static constexpr Point kStartButton{366, 282};
    static constexpr Point kCloseButton{462, 282};
    // The lists open under their boxes, as wide as they are (left 88, right 494).
    static constexpr int kListLeft = 88;
    static constexpr int kListRight = 494;
    static constexpr int kFolderListTop = 79;
    static constexpr int kVideoListTop = 169;
    static constexpr int kAudioListTop = 197;

    explicit RecutDialogDriver(CutlaneProgram& cutlane) : cutlane_(cutlane) {}

    const std::string& Error() const { return error_; }
    // The clips made in the profile's files folder.
    const std::vector<std::string>& Clips() const { return clips_; }

    // Makes the two clips and starts Cutlane with them; false with the reason in Error().
    bool StartWithClips();
    // Opens the dialog from the main window (Ctrl+P) and finds it; false when it did not show.
    bool Open();
    const std::string& Dialog() const { return dialog_; }
    // A click at a point of the dialog's client area.
    void Click(Point at) const;
    // Keys typed into the dialog.
    void Keys(const std::vector<std::string>& keys) const;
    // Waits until the dialog is gone; false when it stays.
    bool WaitClosed() const;
    // Waits until a visible window of the program whose name matches pattern is gone.
    bool WaitGone(const std::string& pattern) const;
    // The screen point of a point of the dialog's client area.
    Point OnScreen(Point at) const;
    // Runs a recut with what the dialog shows ("Recut Now!"), waits for the completion box and
    // closes it as a window; false when no completion box showed (the reason in Error()).
    bool RecutAndClose(const std::string& screenshot = {});

private:
    CutlaneProgram& cutlane_;
    std::vector<std::string> clips_;
    std::string dialog_;
    CutlaneProgram::Geometry where_;
    std::string error_;
};

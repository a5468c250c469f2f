#pragma once

// Files dragged from another process onto a window, under a private X display (XvfbServer.h),
// as a user drags them from the file manager: a child test of the same executable shows a drag
// source, xdotool presses in it and carries the pointer over the target, and the target process
// sees a real XDND drop.
//
//   TEST(ChildProcess, DragSource) { if (!TestSupport::RunFileDragSource()) GTEST_SKIP(); }
//   receiver child: TestSupport::DragEnterNote note(out + ".entered"); ... wait for the drop,
//                   write out
//   parent:         pid_t source = TestSupport::DragFilesOnto(display, "ChildProcess.DragSource",
//                       files, "target title", x, y, out + ".entered", out, error);

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class QObject;

namespace TestSupport {

// The source's side, in a child test: a window "orbelle-drag-source" at (0, 0) whose press drags
// the local files of ORBELLE_DRAG_FILES (separated by '|'), touches ORBELLE_DRAG_MARKER when the
// drag starts and stays until the file ORBELLE_DROP_OUT exists (the receiver fetches the data
// after the drop). False at once when the variables are not set: the test is not the child.
bool RunFileDragSource();

// Touches path whenever a drag enters or moves over a window of this process, while it lives.
class DragEnterNote
{
public:
    explicit DragEnterNote(const std::string& path);
    ~DragEnterNote();
    DragEnterNote(const DragEnterNote&) = delete;
    DragEnterNote& operator=(const DragEnterNote&) = delete;

private:
    std::unique_ptr<QObject> filter_;
};

// Starts the source child (sourceFilter names the child test that calls RunFileDragSource) with
// the files, waits until it and the window titled targetTitle are mapped, presses in the source
// and moves the pointer in steps to (x, y) until enteredFile exists (the receiver's
// DragEnterNote), then releases there. The source's pid (wait for it with WaitChild), or -1 with
// the reason in error.
pid_t DragFilesOnto(const std::string& display, const std::string& sourceFilter,
                    const std::vector<std::string>& files, const std::string& targetTitle, int x, int y,
                    const std::string& enteredFile, const std::string& dropOut, std::string& error);

} // namespace TestSupport

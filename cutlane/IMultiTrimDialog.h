#pragma once

// What the main window's "Trim" command asks of the multi-trim dialog: initialised with the clip's
// video source, shown modally, and read for the ranges of the source the user kept. The window
// makes the dialog through MainFormHooks::MakeMultiTrimDialog, so the program plugs in its dialog
// and tests a double.

#include "cutlane/transitions/TimeBounds.h"

#include "platform/vcl/Controls.h"

#include <vector>

namespace TimeLineEditing {
class Source;
}

class IMultiTrimDialog
{
public:
    virtual ~IMultiTrimDialog() = default;
    // False when the dialog cannot work on the source; the window then frees it unshown.
    virtual bool Initialize(TimeLineEditing::Source* source) = 0;
    // mrOk or mrCancel.
    virtual TModalResult ShowModal() = 0;
    // The kept ranges in order, in milliseconds of the source file.
    virtual std::vector<PX3::tagTimeBounds> Result() const = 0;
};

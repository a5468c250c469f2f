#pragma once

// What the main window's "Transition" command asks of the transition-duration dialog: initialised
// with the first clip of the pair and the limit of "Apply to all" (0: not offered), shown
// modally, and read for the chosen duration and the "Apply to all" choice. The window makes it
// through MainFormHooks::MakeTransitionDialog; the program's hook wraps TFormTransition.

#include "platform/vcl/Controls.h"

namespace TimeLineEditing {
class SourceLineObject;
}

class ITransitionDialog
{
public:
    virtual ~ITransitionDialog() = default;
    // False when the dialog cannot work on the pair; the window then frees it unshown.
    virtual bool Initialize(TimeLineEditing::SourceLineObject* clip, int applyToAllMaximum) = 0;
    // mrOk or mrCancel.
    virtual TModalResult ShowModal() = 0;
    // The chosen duration in whole milliseconds.
    virtual int GetDuration() const = 0;
    virtual bool GetApplyToAll() const = 0;
};

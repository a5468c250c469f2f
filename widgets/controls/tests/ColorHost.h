#pragma once

// A colour dialog for tests: answers without a window, records the colour it was opened with and
// gives back Answer, or cancels while Answer is negative. Installed for its lifetime.

#include "platform/vcl/Dialogs.h"

#include <vector>

class ColorHost : public Platform::TDialogHost
{
public:
    ColorHost() : previous_(Platform::SetDialogHost(this)) {}
    ~ColorHost() override { Platform::SetDialogHost(previous_); }
    bool RunFileDialog(const Platform::TFileDialogRequest&, Platform::TFileDialogAnswer&) override
    {
        return false;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest& Request,
                        Platform::TColorDialogAnswer& Answer) override
    {
        asked.push_back(Request.Color);
        if (answer < 0) {
            return false;
        }
        Answer.Color = static_cast<TColor>(answer);
        return true;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return false;
    }

    std::vector<TColor> asked;
    long answer = -1;

private:
    Platform::TDialogHost* previous_;
};

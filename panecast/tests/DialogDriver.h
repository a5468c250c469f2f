#pragma once

// Drives the message dialog from a timer inside its modal loop, for the tests of the dialog and
// of the windows that ask through it; answers the file dialogs (the viewer's save) with a name.

#include "panecast/Messagedialog.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace ScreenRecTests {

inline TFormMessageDialog* OpenDialog()
{
    for (int i = 0; i < Screen->FormCount(); ++i) {
        if (auto* dialog = dynamic_cast<TFormMessageDialog*>(Screen->Forms(i))) {
            if (dialog->Visible()) {
                return dialog;
            }
        }
    }
    return nullptr;
}

// Runs show and, once a dialog is visible, act on it; a dialog still open two seconds after act
// is closed with 999 so that a fault never hangs the test.
template <class Result>
Result Drive(const std::function<Result()>& show, const std::function<void(TFormMessageDialog*)>& act)
{
    bool acted = false;
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.SetOnTimer([&](TObject*) {
        TFormMessageDialog* dialog = OpenDialog();
        if (!dialog) {
            return;
        }
        if (!acted) {
            acted = true;
            act(dialog);
        } else if (++ticks > 400) {
            dialog->SetModalResult(999);
        }
    });
    Result result = show();
    EXPECT_TRUE(acted) << "the dialog never showed";
    return result;
}

// Answers every file dialog with one name, and yes to every question; no colour is chosen.
class ChosenName : public Platform::TDialogHost
{
public:
    explicit ChosenName(UnicodeString name) : name_(std::move(name)) {}
    bool RunFileDialog(const Platform::TFileDialogRequest&, Platform::TFileDialogAnswer& answer) override
    {
        answer.Files = {name_};
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }

private:
    UnicodeString name_;
};

} // namespace ScreenRecTests

#pragma once

// Answers every message box Capstow's window shows, as a user would, and notes its text and
// buttons: by default with its first button.

#include "foundation/TFormMessageDlg.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <string>
#include <vector>

namespace CaptureTests {

class BoxWatcher
{
public:
    struct Box
    {
        std::string text;
        std::vector<std::string> buttons;
    };

    BoxWatcher() : timer_(nullptr)
    {
        timer_.SetInterval(5);
        timer_.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                if (!box || !box->Visible() || box->ModalResult() != 0) {
                    continue;
                }
                Box seen;
                seen.text = box->edMsg->Text().ToUtf8();
                for (int b = 0; b < box->ButtonCount(); ++b) {
                    seen.buttons.push_back(box->Buttons(b)->Caption().ToUtf8());
                }
                boxes.push_back(seen);
                if (tick && box->chbCheck->Visible()) {
                    box->chbCheck->SetChecked(true);
                }
                const int pressed = answer < box->ButtonCount() ? answer : 0;
                box->Buttons(pressed)->OnClick(box->Buttons(pressed));
            }
        });
        timer_.SetEnabled(true);
    }

    std::vector<Box> boxes;
    // Ticks a box's check box before closing it.
    bool tick = false;
    // The button (in the box's order) that answers it.
    int answer = 0;

private:
    TTimer timer_;
};

} // namespace CaptureTests

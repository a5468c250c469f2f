#pragma once

// Answers every message box the program shows while it lives: a timer finds each shown box that
// has no result yet, notes its text, buttons, button widths and countdown, and hands it to the
// test's answer, which gives it a result (a button, Escape, the close box or the countdown running
// out). BoxWatcher answers them as a user would.

#include "foundation/TFormMessageDlg.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CaptureTests {

class MessageBoxAnswers
{
public:
    struct Box
    {
        std::string text;
        std::vector<std::string> buttons;
        std::vector<int> widths;
        int countdown = 0;
    };
    using Answer = std::function<void(TFormMessageDlg& box)>;

    explicit MessageBoxAnswers(Answer answer) : answer_(std::move(answer)), timer_(nullptr)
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
                    seen.widths.push_back(box->Buttons(b)->Width());
                }
                seen.countdown = box->Countdown();
                boxes.push_back(seen);
                answer_(*box);
            }
        });
        timer_.SetEnabled(true);
    }

    // The box's first button.
    static void FirstButton(TFormMessageDlg& box) { box.Buttons(0)->OnClick(box.Buttons(0)); }

    std::vector<Box> boxes;

private:
    Answer answer_;
    TTimer timer_;
};

// Answers every box as a user would: with the button `answer` names (the first by default),
// ticking its check box first when `tick` is set.
class BoxWatcher
{
public:
    using Box = MessageBoxAnswers::Box;

    BoxWatcher()
        : answers_([this](TFormMessageDlg& box) {
              if (tick && box.chbCheck->Visible()) {
                  box.chbCheck->SetChecked(true);
              }
              const int pressed = answer < box.ButtonCount() ? answer : 0;
              box.Buttons(pressed)->OnClick(box.Buttons(pressed));
          })
    {
    }

    // Ticks a box's check box before closing it.
    bool tick = false;
    // The button (in the box's order) that answers it.
    int answer = 0;

private:
    MessageBoxAnswers answers_;

public:
    std::vector<Box>& boxes = answers_.boxes;
};

} // namespace CaptureTests

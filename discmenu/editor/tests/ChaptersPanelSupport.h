#pragma once

// What the chapters panel's tests share: COM and the model's globals, a timeline of colour clips
// on the source line with its undo recording, the panel on a form, a receiver that notes the
// panel's events, message boxes closed as they show (their texts kept) and an interval dialog
// that answers by itself.

#include "discmenu/editor/Framechapters.h"

#include "editor/TimeLineUndoRecorder.h"
#include "foundation/TFormMessageDlg.h"

#include "timeline/model/ColorSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ChaptersTest {

inline std::string Utf8(const UnicodeString& text)
{
    return Platform::Utf16ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.Length())));
}

// The panel's events in the order they came, as "Selected", "AutoSet(1)" ...; updates of the
// actions are only counted.
struct NotedEvents : IChaptersEventsReceiver
{
    void OnActionsUpdated(TFrameChapters*) override { ++actionUpdates; }
    void OnChapterImagesUpdated(TFrameChapters*) override { events.push_back("ImagesUpdated"); }
    void OnChapterSelected(TFrameChapters* sender) override
    {
        events.push_back("Selected(" + std::to_string(sender->GetSelectedIndex()) + ")");
    }
    void OnRemoveAllChapters(TFrameChapters*, bool starting) override
    {
        events.push_back(std::string("RemoveAll(") + (starting ? "1" : "0") + ")");
    }
    void OnAutoSetChapters(TFrameChapters*, bool starting) override
    {
        events.push_back(std::string("AutoSet(") + (starting ? "1" : "0") + ")");
    }
    std::vector<std::string> events;
    int actionUpdates = 0;
};

// Closes every message box that shows, keeping its text.
class BoxCloser
{
public:
    BoxCloser()
    {
        timer_.SetInterval(20);
        timer_.SetOnTimer([this](TObject*) {
            for (int i = 0; i < Screen->FormCount(); ++i) {
                auto* box = dynamic_cast<TFormMessageDlg*>(Screen->Forms(i));
                if (box && box->Visible() && box->ModalResult() == 0) {
                    texts.push_back(Utf8(box->edMsg->Text()));
                    box->SetModalResult(mrOk);
                }
            }
        });
    }
    std::vector<std::string> texts;

private:
    TTimer timer_{nullptr};
};

// An interval dialog that closes itself with the given result and value as soon as it shows, and
// notes what the panel set up.
struct AnsweringDialog : IChapterIntervalDialog
{
    struct Note
    {
        int setupValue = -1;
        bool showApplyToAll = true;
        int minimum = 0;
        UnicodeString caption;
        int shown = 0;
        TPoint place{-1, -1};
    };
    AnsweringDialog(TComponent* owner, int result, int value, Note* note)
        : form(new TForm(owner)), value_(value), note_(note)
    {
        form->SetBounds(0, 0, 187, 109);
        form->OnShow = [this, result](TObject*) {
            ++note_->shown;
            note_->caption = form->Caption();
            note_->place = TPoint(form->Left(), form->Top());
            form->SetModalResult(result);
        };
    }
    ~AnsweringDialog() override { delete form; }
    TForm* GetForm() override { return form; }
    bool Setup(int value, bool showApplyToAll) override
    {
        note_->setupValue = value;
        note_->showApplyToAll = showApplyToAll;
        return value >= 0;
    }
    void SetMinimum(int ms) override { note_->minimum = ms; }
    int GetValue() override { return value_; }

    TForm* form;
    int value_;
    Note* note_;
};

class ChaptersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init_ = std::make_unique<TimeLineEditing::Init>();
        timeLine_ = std::make_unique<TimeLineEditing::TimeLine>();
        recorder_ = std::make_unique<TimeLineUndoRecorder>(timeLine_.get(), &undo_);
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 440, 520);
        panel_ = new TFrameChapters(form_);
        panel_->SetParent(form_);
        panel_->SetBounds(0, 0, 420, 500);
        panel_->GetEventsDispatcher()->AddReceiver(&noted_);
        panel_->SetTimeLine(timeLine_.get(), &undo_);
    }
    void TearDown() override
    {
        SetChapterIntervalDialogFactory(nullptr);
        if (panel_) {
            panel_->GetEventsDispatcher()->RemoveReceiver(&noted_);
        }
        delete form_;
        recorder_.reset();
        timeLine_.reset();
        init_.reset();
        CoUninitialize();
    }

    // Colour clips of these lengths (and of the colour) one after the other on the source line.
    void AddClips(const std::vector<double>& lengths, int color = 0)
    {
        TimeLineEditing::SourceLine* line = timeLine_->GetSourceLine();
        double begin = line->GetLast() ? line->GetLast()->GetEnd() : 0;
        for (double length : lengths) {
            auto* clip =
                new TimeLineEditing::SourceLineObject(TimeLineEditing::ColorSource::Create(color), true);
            clip->SetBeginRaw(begin, true);
            clip->SetEndRaw(begin + length, true);
            ASSERT_TRUE(line->AddObject(clip));
            begin += length;
        }
        // The player tells its position after every edit, which updates the actions.
        panel_->SetCurrentTime(panel_->GetCurrentTime());
    }
    std::vector<double> MarkerTimes() const
    {
        std::vector<double> times;
        for (int i = 0; i < timeLine_->GetMarkers()->GetCount(); ++i) {
            times.push_back(timeLine_->GetMarkers()->GetAt(i)->GetTime());
        }
        return times;
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < timeLine_->GetMarkers()->GetCount(); ++i) {
            captions.push_back(Utf8(timeLine_->GetMarkers()->GetAt(i)->GetCaption()));
        }
        return captions;
    }
    // The four text lines of the item at index, joined with "|".
    std::string ItemText(int index) const
    {
        auto* item = static_cast<ExtendedListItem*>(panel_->colChapters->GetItem(index));
        if (!item || !item->GetSubItems()) {
            return "";
        }
        std::string text = Utf8(item->GetCaption());
        for (int i = 0; i < item->GetSubItems()->Count(); ++i) {
            text += "|" + Utf8(item->GetSubItems()->Strings(i));
        }
        return text;
    }
    void PressKey(WORD key) { panel_->conChapters->OnKeyDown(panel_->conChapters, key, TShiftState()); }
    // The interval dialog answers with result and value.
    void AnswerIntervalWith(int result, int value)
    {
        SetChapterIntervalDialogFactory([this, result, value](TComponent* owner) {
            return std::make_unique<AnsweringDialog>(owner, result, value, &dialogNote_);
        });
    }

    std::unique_ptr<TimeLineEditing::Init> init_;
    std::unique_ptr<TimeLineEditing::TimeLine> timeLine_;
    Undo::UndoManager undo_;
    std::unique_ptr<TimeLineUndoRecorder> recorder_;
    TForm* form_ = nullptr;
    TFrameChapters* panel_ = nullptr;
    NotedEvents noted_;
    AnsweringDialog::Note dialogNote_;
};

} // namespace ChaptersTest

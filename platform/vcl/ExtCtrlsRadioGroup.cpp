// The radio group: a group box that makes and arranges a radio button per item.

#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner), items_(std::make_unique<TStringList>())
{
    items_->OnChange = [this](TObject*) { UpdateButtons(); };
}

TRadioGroup::~TRadioGroup() = default;

TStrings* TRadioGroup::Items() const
{
    return items_.get();
}

void TRadioGroup::SetItems(TStrings* Value)
{
    items_->Assign(Value);
}

TRadioButton* TRadioGroup::Buttons(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(buttons_.size())) {
        return nullptr;
    }
    return buttons_[static_cast<size_t>(Index)];
}

void TRadioGroup::UpdateButtons()
{
    int count = items_->Count();
    updating_ = true;
    while (static_cast<int>(buttons_.size()) > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < count) {
        auto* button = new TRadioButton(this);
        button->SetParent(this);
        button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
        buttons_.push_back(button);
    }
    if (itemIndex_ >= count) {
        itemIndex_ = count - 1;
    }
    for (int i = 0; i < count; ++i) {
        buttons_[static_cast<size_t>(i)]->SetCaption(items_->Strings(i));
        buttons_[static_cast<size_t>(i)]->SetChecked(i == itemIndex_);
    }
    updating_ = false;
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    int count = static_cast<int>(buttons_.size());
    if (count == 0) {
        return;
    }
    Canvas()->Font()->Assign(Font());
    int textHeight = Canvas()->TextHeight(u"0");
    int perColumn = (count + columns_ - 1) / columns_;
    int buttonWidth = (Width() - 10) / columns_;
    int free = Height() - textHeight - 5;
    int buttonHeight = free / perColumn;
    int topMargin = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        int left = (i / perColumn) * buttonWidth + 8;
        int top = (i % perColumn) * buttonHeight + topMargin;
        buttons_[static_cast<size_t>(i)]->SetBounds(left, top, buttonWidth, buttonHeight);
    }
}

void TRadioGroup::SetItemIndex(int Value)
{
    Value = std::clamp(Value, -1, items_->Count() - 1);
    if (Value == itemIndex_) {
        return;
    }
    if (Value < 0) {
        updating_ = true;
        if (TRadioButton* b = Buttons(itemIndex_)) {
            b->SetChecked(false);
        }
        updating_ = false;
        itemIndex_ = -1;
        return;
    }
    // Checking the button runs its click, which makes the choice and runs the group's OnClick.
    buttons_[static_cast<size_t>(Value)]->SetChecked(true);
}

void TRadioGroup::ButtonClick(TObject* Sender)
{
    if (updating_) {
        return;
    }
    auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
    if (it == buttons_.end()) {
        return;
    }
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    Click();
}

void TRadioGroup::SetColumns(int Value)
{
    columns_ = std::clamp(Value, 1, 16);
    ArrangeButtons();
}

void TRadioGroup::BoundsChanged(bool SizeChanged)
{
    TGroupBox::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        ArrangeButtons();
    }
}

void TRadioGroup::FontChanged()
{
    TGroupBox::FontChanged();
    ArrangeButtons();
}

#include "widgets/controls/Jexactionbutton.h"

#include "platform/skin/SkinCtrlData.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

namespace {

constexpr int kScrollButtonWidth = 15;
constexpr int kDelayInterval = 10;

int RepeatInterval(int speed)
{
    return 200 - speed * 199 / 10;
}

} // namespace

TJEXActionButton::TJEXActionButton(TComponent* AOwner) : TspSkinPanel(AOwner)
{
    RegisterControlsProperties();
    auto scrollButton = [this](int x, int image) {
        auto* b = new TspSkinButton(this);
        b->SetParent(this);
        b->SetUseSkinSize(false);
        b->SetBounds(x, 0, kScrollButtonWidth, Height());
        b->SetSkinData(SkinData());
        b->SetSkinDataName(scrollSkinDataName_);
        b->SetImageIndex(image);
        b->SetVisible(false);
        b->OnClick = [this, b](TObject*) {
            SetScrollValue(scrollValue_ + (b == left_ ? -increment_ : increment_));
        };
        b->OnMouseDown = [this, b](TObject*, TMouseButton, TShiftState, int, int) { ScrollPressed(b); };
        b->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ScrollReleased(); };
        return b;
    };
    left_ = scrollButton(0, 0);
    right_ = scrollButton(Width() - kScrollButtonWidth, 1);
    delayTimer_ = new TTimer(this);
    delayTimer_->SetEnabled(false);
    delayTimer_->SetInterval(kDelayInterval);
    delayTimer_->OnTimer = [this](TObject*) { DelayTick(); };
    repeatTimer_ = new TTimer(this);
    repeatTimer_->SetEnabled(false);
    repeatTimer_->SetInterval(RepeatInterval(autoScrollSpeed_));
    repeatTimer_->OnTimer = [this](TObject*) { RepeatTick(); };
}

TJEXActionButton::~TJEXActionButton()
{
    delayTimer_->SetEnabled(false);
    repeatTimer_->SetEnabled(false);
    Clear();
}

TspSkinButton* TJEXActionButton::MakeButton()
{
    auto* b = new TspSkinButton(this);
    b->SetParent(this);
    b->SetUseSkinSize(true);
    b->SetSkinData(SkinData());
    b->SendToBack();
    return b;
}

TspSkinButton* TJEXActionButton::AddButton()
{
    TspSkinButton* b = MakeButton();
    if (buttons_.empty()) {
        b->SetBounds(0, 0, Height(), Height());
    } else {
        const TspSkinButton* last = buttons_.back();
        b->SetBounds(last->Left() + last->Width(), last->Top(), last->Width(), Height());
    }
    buttons_.push_back(b);
    ApplyRowSkinNames();
    UpdateItems();
    return b;
}

TspSkinButton* TJEXActionButton::InsertButton(int i)
{
    if (i >= GetCount() - 1) {
        return AddButton();
    }
    i = std::max(i, 0);
    TspSkinButton* b = MakeButton();
    const TspSkinButton* neighbour =
        i < 1 ? buttons_[static_cast<size_t>(i)] : buttons_[static_cast<size_t>(i - 1)];
    b->SetBounds(0, 0, neighbour->Width(), Height());
    buttons_.insert(buttons_.begin() + i, b);
    ApplyRowSkinNames();
    UpdateItems();
    return b;
}

void TJEXActionButton::DeleteItems(int i)
{
    if (i < 0 || i >= GetCount()) {
        return;
    }
    TspSkinButton* b = buttons_[static_cast<size_t>(i)];
    if (i + 1 < GetCount()) {
        const int distance = buttons_[static_cast<size_t>(i + 1)]->Left() - b->Left();
        for (size_t k = static_cast<size_t>(i) + 1; k < buttons_.size(); ++k) {
            TspSkinButton* n = buttons_[k];
            n->SetBounds(n->Left() - distance, n->Top(), n->Width(), n->Height());
        }
    }
    buttons_.erase(buttons_.begin() + i);
    delete b;
    ApplyRowSkinNames();
    UpdateItems();
}

void TJEXActionButton::Clear()
{
    std::vector<TspSkinButton*> buttons;
    buttons.swap(buttons_);
    for (TspSkinButton* b : buttons) {
        delete b;
    }
}

TspSkinButton* TJEXActionButton::GetButton(int i) const
{
    return i >= 0 && i < GetCount() ? buttons_[static_cast<size_t>(i)] : nullptr;
}

int TJEXActionButton::IndexOf(TspSkinButton* button) const
{
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

void TJEXActionButton::ApplyRowSkinNames()
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const UnicodeString& name = i == 0                ? leftSkinDataName_
                                    : i == n - 1 && n > 1 ? rightSkinDataName_
                                                          : middleSkinDataName_;
        if (buttons_[static_cast<size_t>(i)]->SkinDataName() != name) {
            buttons_[static_cast<size_t>(i)]->SetSkinDataName(name);
        }
    }
}

void TJEXActionButton::SetLeftSkinDataName(const UnicodeString& Value)
{
    leftSkinDataName_ = Value;
    ApplyRowSkinNames();
}

void TJEXActionButton::SetMiddleSkinDataName(const UnicodeString& Value)
{
    middleSkinDataName_ = Value;
    ApplyRowSkinNames();
}

void TJEXActionButton::SetRightSkinDataName(const UnicodeString& Value)
{
    rightSkinDataName_ = Value;
    ApplyRowSkinNames();
}

void TJEXActionButton::SetScrollSkinDataName(const UnicodeString& Value)
{
    scrollSkinDataName_ = Value;
    left_->SetSkinDataName(Value);
    right_->SetSkinDataName(Value);
}

void TJEXActionButton::SetImageList(TCustomImageList* Value)
{
    imageList_ = Value;
    left_->SetImageList(Value);
    right_->SetImageList(Value);
}

int TJEXActionButton::Overlap(const UnicodeString& sectionName) const
{
    if (!SkinData()) {
        return 0;
    }
    const auto* entry =
        dynamic_cast<const TspDataSkinButtonControl*>(SkinData()->GetControlByName(sectionName));
    return entry ? entry->LTPoint.x : 0;
}

void TJEXActionButton::UpdateItems()
{
    left_->SetBounds(0, 0, kScrollButtonWidth, Height());
    right_->SetBounds(Width() - kScrollButtonWidth, 0, kScrollButtonWidth, Height());
    const int middle = Overlap(middleSkinDataName_);
    const int last = Overlap(rightSkinDataName_);
    const int n = GetCount();
    auto overlapOf = [&](int i) { return i == 0 || n < 2 ? 0 : i == n - 1 ? last : middle; };
    contentWidth_ = 0;
    for (int i = 0; i < n; ++i) {
        contentWidth_ += buttons_[static_cast<size_t>(i)]->Width() - overlapOf(i);
    }
    const bool scroll = contentWidth_ > Width();
    left_->SetVisible(scroll);
    right_->SetVisible(scroll);
    int x = scroll ? -scrollValue_ : 0;
    for (int i = 0; i < n; ++i) {
        TspSkinButton* b = buttons_[static_cast<size_t>(i)];
        x -= overlapOf(i);
        // Each button lies behind its left neighbour; the scroll buttons stay in front.
        b->SendToBack();
        b->SetBounds(x, 0, b->Width(), Height());
        x += b->Width();
    }
    if (!inSkinChange_) {
        SetSkinData(SkinData());
    }
}

void TJEXActionButton::SetScrollValue(int v)
{
    v = std::clamp(v, 0, std::max(0, contentWidth_ - right_->Left()));
    if (v == scrollValue_) {
        return;
    }
    const int shift = scrollValue_ - v;
    for (TspSkinButton* b : buttons_) {
        b->SetBounds(b->Left() + shift, b->Top(), b->Width(), b->Height());
    }
    scrollValue_ = v;
    UpdateItems();
}

void TJEXActionButton::SetAutoScrollSpeed(int s)
{
    if (s == autoScrollSpeed_) {
        return;
    }
    autoScrollSpeed_ = std::clamp(s, 1, 10);
    repeatTimer_->SetInterval(RepeatInterval(autoScrollSpeed_));
}

void TJEXActionButton::SetAutoScrollDelay(int d)
{
    if (d != autoScrollDelay_) {
        autoScrollDelay_ = std::clamp(d, 50, 700);
    }
}

void TJEXActionButton::SetSkinData(TspSkinData* Value)
{
    inSkinChange_ = true;
    TspSkinPanel::SetSkinData(Value);
    for (TspSkinButton* b : buttons_) {
        b->SetSkinData(Value);
    }
    left_->SetSkinData(Value);
    right_->SetSkinData(Value);
    inSkinChange_ = false;
    ChangeSkinData();
}

void TJEXActionButton::ChangeSkinData()
{
    TspSkinPanel::ChangeSkinData();
    if (!left_ || inSkinChange_) {
        return;
    }
    inSkinChange_ = true;
    UpdateItems();
    inSkinChange_ = false;
}

void TJEXActionButton::Resize()
{
    TspSkinPanel::Resize();
    if (left_) {
        UpdateItems();
    }
}

void TJEXActionButton::ScrollPressed(TspSkinButton* button)
{
    held_ = button;
    heldTime_ = 0;
    delayTimer_->SetEnabled(true);
}

void TJEXActionButton::ScrollReleased()
{
    delayTimer_->SetEnabled(false);
    repeatTimer_->SetEnabled(false);
    held_ = nullptr;
}

void TJEXActionButton::DelayTick()
{
    heldTime_ += static_cast<int>(delayTimer_->Interval());
    if (heldTime_ >= autoScrollDelay_) {
        heldTime_ = 0;
        delayTimer_->SetEnabled(false);
        repeatTimer_->SetEnabled(true);
    }
}

void TJEXActionButton::RepeatTick()
{
    if (held_) {
        SetScrollValue(scrollValue_ + (held_ == left_ ? -increment_ : increment_));
    }
}

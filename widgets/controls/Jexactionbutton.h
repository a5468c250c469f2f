#pragma once

// A row of skinned buttons drawn as a bread-crumb trail: each button after the first slides under
// its left neighbour by the width of its skin's left end, so that the arrow-shaped ends
// interlock. When the row is wider than the panel, two small scroll buttons appear at the ends
// and scroll it, by click or, held down, by auto-repeat after AutoScrollDelay.

#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <vector>

class TJEXActionButton : public TspSkinPanel
{
public:
    explicit TJEXActionButton(TComponent* AOwner);
    ~TJEXActionButton() override;

    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    TspSkinButton* AddButton();
    TspSkinButton* InsertButton(int i);
    void DeleteItems(int i);
    // Frees every row button (no relayout).
    void Clear();
    // Null outside the range.
    TspSkinButton* GetButton(int i) const;
    TspSkinButton* Button(int i) const { return GetButton(i); }
    int IndexOf(TspSkinButton* button) const;
    int GetCount() const { return static_cast<int>(buttons_.size()); }
    int Count() const { return GetCount(); }
    void UpdateItems();

    const UnicodeString& ScrollSkinDataName() const { return scrollSkinDataName_; }
    void SetScrollSkinDataName(const UnicodeString& Value);
    const UnicodeString& LeftSkinDataName() const { return leftSkinDataName_; }
    void SetLeftSkinDataName(const UnicodeString& Value);
    const UnicodeString& MiddleSkinDataName() const { return middleSkinDataName_; }
    void SetMiddleSkinDataName(const UnicodeString& Value);
    const UnicodeString& RightSkinDataName() const { return rightSkinDataName_; }
    void SetRightSkinDataName(const UnicodeString& Value);
    TCustomImageList* ImageList() const { return imageList_; }
    void SetImageList(TCustomImageList* Value);
    int ScrollValue() const { return scrollValue_; }
    // Clamped to [0, max(0, content width - the right scroll button's left edge)].
    void SetScrollValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int Value) { increment_ = Value; }
    int AutoScrollSpeed() const { return autoScrollSpeed_; }
    // Clamped to 1 ... 10; the repeat interval becomes 200 - speed * 199 div 10 ms.
    void SetAutoScrollSpeed(int s);
    int AutoScrollDelay() const { return autoScrollDelay_; }
    // Clamped to 50 ... 700 ms.
    void SetAutoScrollDelay(int d);

    // The total width of the row, overlaps taken off.
    int ContentWidth() const { return contentWidth_; }
    TspSkinButton* LeftScrollButton() const { return left_; }
    TspSkinButton* RightScrollButton() const { return right_; }
    // The hold-delay and repeat timers; their OnTimer is what the running timers call.
    TTimer* DelayTimer() const { return delayTimer_; }
    TTimer* RepeatTimer() const { return repeatTimer_; }

protected:
    void Resize() override;

private:
    TspSkinButton* MakeButton();
    void ApplyRowSkinNames();
    int Overlap(const UnicodeString& sectionName) const;
    void ScrollPressed(TspSkinButton* button);
    void ScrollReleased();
    void DelayTick();
    void RepeatTick();

    std::vector<TspSkinButton*> buttons_;
    TspSkinButton* left_ = nullptr;
    TspSkinButton* right_ = nullptr;
    TTimer* delayTimer_ = nullptr;
    TTimer* repeatTimer_ = nullptr;
    TspSkinButton* held_ = nullptr;
    int heldTime_ = 0;
    int contentWidth_ = 0;
    bool inSkinChange_ = false;
    UnicodeString scrollSkinDataName_ = u"button";
    UnicodeString leftSkinDataName_ = u"ActionLine_first";
    UnicodeString middleSkinDataName_ = u"ActionLine_mid";
    UnicodeString rightSkinDataName_ = u"ActionLine_last";
    TCustomImageList* imageList_ = nullptr;
    int scrollValue_ = 0;
    int increment_ = 1;
    int autoScrollSpeed_ = 3;
    int autoScrollDelay_ = 200;
};

#pragma once

// A column of picture buttons with a caption under each. Three image lists give every button its
// pictures: small (rest), select (pointer over it) and down (the button clicked last). A button
// the pointer enters grows from the small to the select picture, by cross-fading the two or by
// stretching the picture, and shrinks back when the pointer leaves it; one button at a time is
// down. Each button can carry its own hint. There are as many buttons as the smallest of the
// three lists has pictures, and none while a list is missing.

#include "platform/gdiplus/GdiPlus.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>
#include <vector>

enum TJEXTypeAnimation
{
    abTransparent = 0,
    abStretch = 1
};

class TJEXAnimateButton;

// 0 hot changed, 1 down changed, 2 hot lost, 3 other.
using TJEXAnimateButtonChange = std::function<void(TJEXAnimateButton* Button, int Kind)>;

class TJEXAnimateButton : public TObject
{
public:
    enum
    {
        stGrowing = 0,
        stShrinking = 1,
        stSmall = 2,
        stFull = 3,
        stDown = 4
    };

    TJEXAnimateButton() = default;
    ~TJEXAnimateButton() override;

    // Ignored when unchanged or the button is disabled.
    void SetHot(bool Value);
    // Down is the state 4, up the state 2; both start the phase at 0.
    void SetDown(bool Value);
    void Animate(double Step);
    bool IsAnimating() const { return State < stSmall; }

    double Phase = 0;
    bool Hot = false;
    bool Down = false;
    // A disabled button neither animates nor goes down.
    bool Enabled = true;
    double Width = 0, Height = 0;
    int State = stSmall;
    // Where the picture is painted (control client coordinates).
    TRect Rect;
    UnicodeString Caption;
    UnicodeString Hint;
    std::unique_ptr<Gdiplus::Bitmap> SmallPicture;
    std::unique_ptr<Gdiplus::Bitmap> SelectPicture;
    TJEXAnimateButtonChange OnChange;
};

using TJEXAnimateButtonsClick = std::function<void(class TJEXAnimateButtons* Sender, int ButtonIndex)>;

class TJEXAnimateButtons : public TspSkinCustomControl
{
public:
    explicit TJEXAnimateButtons(TComponent* AOwner);
    ~TJEXAnimateButtons() override;

    TJEXTypeAnimation AnimationType() const { return FAnimationType; }
    void SetAnimationType(TJEXTypeAnimation Value);
    TCustomImageList* SmallImage() const { return FSmallImage; }
    void SetSmallImage(TCustomImageList* Value);
    TCustomImageList* DownImage() const { return FDownImage; }
    void SetDownImage(TCustomImageList* Value);
    TCustomImageList* SelectImage() const { return FSelectImage; }
    void SetSelectImage(TCustomImageList* Value);
    // Milliseconds of a full animation; takes effect when the timer is made or the step is set.
    int AnimationTime() const { return FAnimationTime; }
    void SetAnimationTime(int Value) { FAnimationTime = Value; }
    // Frames of a full animation; values below 1 are taken as 1.
    int AnimationStep() const { return FAnimationStep; }
    void SetAnimationStep(int Value);
    int BtnInterval() const { return FBtnInterval; }
    void SetBtnInterval(int Value);
    int TextOffset() const { return FTextOffset; }
    void SetTextOffset(int Value);
    int ButtonsCount() const { return static_cast<int>(FButtons.size()); }
    double PhaseStep() const { return FPhaseStep; }
    int HotIndex() const { return FHotIndex; }
    int DownIndex() const { return FDownIndex; }

    // Null for a bad index.
    TJEXAnimateButton* GetButton(int Index) const;
    int IndexOfButton(const TJEXAnimateButton* Button) const;
    int ButtonAt(int X, int Y);
    void UpdateButtonsCount();
    void SetButtonsCount(int N);
    // One animation step and the layout; the animation timer's handler.
    void UpdateButtons(TObject* Sender);
    // None until the pointer first moves over the control.
    TTimer* AnimationTimer() const { return FAnimationTimer; }
    TTimer* HintTimer() const { return FHintTimer; }

    TJEXAnimateButtonsClick OnClick;

protected:
    void ButtonChanged(TJEXAnimateButton* Button, int Kind);
    void PaintButtons(TBitmap* B);
    void HintTimerTick(TObject* Sender);
    void ImagesChanged(TObject* Sender);
    void LoadPngPicture(TspPngImage* Png, std::unique_ptr<Gdiplus::Bitmap>& Picture);
    void DrawCrossFade(Gdiplus::Graphics* G, int Index);

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Both looks paint the same way: the face colour, then the buttons.
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;

private:
    void SetList(TCustomImageList*& Field, TCustomImageList* Value);
    void PaintImage(TBitmap* B);
    int TextLineHeight(TCanvas* C);
    void CMMouseLeave();
    // A picture made from an image list's bitmap, for lists that are not PNG lists.
    std::unique_ptr<Gdiplus::Bitmap> ListPicture(TCustomImageList* List, int Index);

    ULONG_PTR FGdiplusToken = 0;
    TJEXTypeAnimation FAnimationType = abTransparent;
    TCustomImageList* FSmallImage = nullptr;
    TCustomImageList* FDownImage = nullptr;
    TCustomImageList* FSelectImage = nullptr;
    TspPngImageList* FSmallPng = nullptr;
    TspPngImageList* FSelectPng = nullptr;
    std::unique_ptr<TChangeLink> FChangeLink;
    bool FImagesChanged = true;
    int FAnimationTime = 500;
    int FAnimationStep = 20;
    int FHotIndex = -1;
    int FDownIndex = -1;
    int FBtnInterval = 20;
    int FTextOffset = 0;
    double FPhaseStep = 0.05;
    std::vector<std::unique_ptr<TJEXAnimateButton>> FButtons;
    TTimer* FAnimationTimer = nullptr;
    TTimer* FHintTimer = nullptr;
    UnicodeString FSavedHint;
};

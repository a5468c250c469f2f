#pragma once

// Image lists: pictures of one size (16 x 16 by default), kept with their alpha, drawn by index.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class PLATFORM_API TCustomImageList : public TComponent
{
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size clears the list, as the class library does.
    void SetWidth(int Value) { SetSize(Value, height_); }
    void SetHeight(int Value) { SetSize(width_, Value); }
    void SetSize(int AWidth, int AHeight);
    int Count() const { return static_cast<int>(images_.size()); }

    // The image is cut into pictures of Width from left to right; Mask (optional) marks the
    // transparent pixels in white. Returns the index of the first picture added, -1 for none.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor become transparent.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void Delete(int Index);
    void Clear();

    // Disabled pictures are drawn grey at half strength.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    // Image becomes a 32-bit premultiplied copy of the picture.
    void GetBitmap(int Index, TBitmap* Image);

    TNotifyEvent OnChange;

private:
    void Changed();
    int AddPictures(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key);

    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TBitmap>> images_;
};

class PLATFORM_API TImageList : public TCustomImageList
{
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};

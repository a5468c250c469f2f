#pragma once

// The disk space view: a used share in percent (Value, 0 to 100) as a picture. Without a skin
// entry a two-colour bar (used green on the left, free red on the right); with one a pie in which
// the entry's "used" picture is revealed over its "free" picture in a sector from the left end of
// the horizontal axis, clockwise, proportional to the value. The control only draws: the caller
// supplies the percentage. The picture is rendered once per change and painting copies it.

#include "foundation/TJEXDiskInfoViewSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"

#include <memory>

class TJEXDiskInfoView : public TspSkinCustomControl
{
public:
    explicit TJEXDiskInfoView(TComponent* AOwner);
    ~TJEXDiskInfoView() override;

    double Value() const { return value_; }
    // Below 0 (or not a number) stores 0, above 100 stores 100; the picture is rebuilt.
    void SetValue(double v);

    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    // The rendered picture (none before the first paint or change).
    TBitmap* Image() const { return image_.get(); }

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void Resize() override;
    void WndProc(TMessage& Message) override;

private:
    void RebuildImage();
    void DrawImage(TBitmap* B);

    ULONG_PTR gdiplusToken_ = 0;
    std::unique_ptr<TBitmap> image_;
    double value_ = 0;
};

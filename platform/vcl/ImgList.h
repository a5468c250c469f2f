#pragma once

// Image lists: pictures of one size (16 x 16 by default), kept with their alpha, drawn by index.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinShellItems.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomImageList;

// A listener of an image list: OnChange runs after each change of the list it is registered
// with. A link that goes away unregisters itself; a list that goes away leaves Sender null.
class PLATFORM_API TChangeLink : public TObject
{
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    TCustomImageList* Sender() const { return sender_; }
    void SetSender(TCustomImageList* Value) { sender_ = Value; }
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* sender_ = nullptr;
};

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
    // Image becomes a 32-bit premultiplied copy of the picture; false for a bad index.
    bool GetBitmap(int Index, TBitmap* Image);
    // Image becomes an icon of the picture with its alpha.
    void GetIcon(int Index, TIcon* Image);

    // Change links: each registered link hears every change, before OnChange runs. Registering twice
    // is one registration.
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);
    // Changes inside BeginUpdate/EndUpdate are told once, at the last EndUpdate.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    // A system image list (SHGetFileInfoW with SHGFI_SYSICONINDEX) as the list's handle: the list
    // takes that list's size and copies of the desktop's icons at the system's icon indexes
    // (SystemImageList.cpp). A null handle empties the list; Handle is null for a list of its own.
    HIMAGELIST Handle() const { return handle_; }
    void SetHandle(HIMAGELIST Value);
    // Whether the handle's pictures belong to the system: the pictures are copies, so this only
    // tells what the owner asked for.
    bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool Value) { shareImages_ = Value; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    void Changed();
    int AddPictures(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key, bool notify = true);

    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TBitmap>> images_;
    std::vector<TChangeLink*> links_;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
    HIMAGELIST handle_ = nullptr;
    bool shareImages_ = false;
};

class PLATFORM_API TImageList : public TCustomImageList
{
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};

// Adds a picture of the list's size that draw paints on a ground of clFuchsia, which turns
// transparent, with the canvas's brush and pen set to ink first; the index of the picture.
PLATFORM_API int AddDrawnPicture(TCustomImageList* list, TColor ink,
                                 const std::function<void(TCanvas*)>& draw);

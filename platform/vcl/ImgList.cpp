/*
 * Keeps equally sized pictures and tells listeners when they change. Add, AddMasked and Replace go
 * through AddPictures, which cuts the source and settles transparency from a mask or key colour,
 * so drawing needs neither afterwards. Changes are reported through Changed, which calls Change at
 * once or, between BeginUpdate and EndUpdate, leaves a flag for the last EndUpdate. Links and list
 * point at each other without owning, and each side's destructor clears the other's pointer.
 */
#include "platform/vcl/ImgList.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>

#include <algorithm>

TChangeLink::~TChangeLink()
{
    if (sender_) {
        sender_->UnRegisterChanges(this);
    }
}

void TChangeLink::Change()
{
    if (OnChange) {
        OnChange(sender_);
    }
}

// ---------------------------------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// A link may outlive the list; with its sender null, its own destructor does not call back into
// the freed list.
TCustomImageList::~TCustomImageList()
{
    for (TChangeLink* link : links_) {
        link->SetSender(nullptr);
    }
}

void TCustomImageList::RegisterChanges(TChangeLink* Value)
{
    if (!Value || std::find(links_.begin(), links_.end(), Value) != links_.end()) {
        return;
    }
    // A link listens to one list at a time, so it leaves its old list before joining this one.
    if (Value->Sender() && Value->Sender() != this) {
        Value->Sender()->UnRegisterChanges(Value);
    }
    Value->SetSender(this);
    links_.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value)
{
    auto it = std::find(links_.begin(), links_.end(), Value);
    if (it == links_.end()) {
        return;
    }
    links_.erase(it);
    Value->SetSender(nullptr);
}

void TCustomImageList::EndUpdate()
{
    // With two nested BeginUpdate calls the count goes 2, 1, 0 and listeners hear of the changes
    // at 0. A surplus EndUpdate does nothing, as the count stays at 0. The flag is cleared before
    // Change, so a handler that opens its own update block does not report the old change again.
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Change();
    }
}

void TCustomImageList::Changed()
{
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    Change();
}

void TCustomImageList::Change()
{
    // A link's handler may unregister links (its own among them): walk a copy, skipping the gone.
    std::vector<TChangeLink*> links = links_;
    for (TChangeLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
            link->Change();
        }
    }
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomImageList::SetSize(int AWidth, int AHeight)
{
    if (AWidth == width_ && AHeight == height_) {
        return;
    }
    // At least 1 in each direction, which also keeps the division by width_ in AddPictures valid.
    width_ = AWidth > 0 ? AWidth : 1;
    height_ = AHeight > 0 ? AHeight : 1;
    Clear();
}

// Appends one picture per whole width_ of the source and returns the index of the first, or -1,
// with no notification, for a missing or empty image. With width_ 16, a source 40 wide gives 40 /
// 16 = 2 pictures and its last 8 columns are dropped; one 10 wide still gives one picture, with 6
// transparent columns at the right.
int TCustomImageList::AddPictures(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key, bool notify)
{
    if (!Image || Image->Empty()) {
        return -1;
    }
    QImage source = ToQImage(Image).convertToFormat(QImage::Format_ARGB32);
    QImage mask = Mask && !Mask->Empty() ? ToQImage(Mask).convertToFormat(QImage::Format_RGB32) : QImage();
    const QRgb keyRgb = useKey ? (static_cast<QRgb>(ColorToRGB(key)) & 0xFFFFFF) : 0;
    // A TColor holds red in its low byte, a QRgb in its third: key 0x0000FF becomes 0xFF0000 here.
    // Alpha is masked off so that the comparison below looks at colour alone.
    const QRgb keyQt = qRgb(GetRValue(keyRgb), GetGValue(keyRgb), GetBValue(keyRgb)) & 0xFFFFFF;
    int first = -1;
    int pieces = std::max(1, source.width() / width_);
    for (int i = 0; i < pieces; ++i) {
        QImage part(width_, height_, QImage::Format_ARGB32);
        part.fill(0);
        for (int y = 0; y < height_ && y < source.height(); ++y) {
            for (int x = 0; x < width_ && i * width_ + x < source.width(); ++x) {
                QRgb p = source.pixel(i * width_ + x, y);
                // Any mask pixel that is not pure black makes its picture pixel transparent.
                // Source pixels beyond the mask's edges keep their own value.
                bool transparent = (useKey && (p & 0xFFFFFF) == keyQt) ||
                                   (!mask.isNull() && x + i * width_ < mask.width() && y < mask.height() &&
                                    (mask.pixel(i * width_ + x, y) & 0xFFFFFF) != 0);
                part.setPixel(x, y, transparent ? 0 : p);
            }
        }
        auto bitmap = std::make_unique<TBitmap>();
        AssignQImage(bitmap.get(), part);
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetAlphaFormat(afPremultiplied);
        images_.push_back(std::move(bitmap));
        if (first < 0) {
            first = Count() - 1;
        }
    }
    if (notify) {
        Changed();
    }
    return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask)
{
    return AddPictures(Image, Mask, false, clNone);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    return AddPictures(Image, nullptr, true, MaskColor);
}

// Appends the new pictures, moves the first into Index and cuts the list back to its old length.
// With 5 pictures, Index 2 and an image two pictures wide, the new ones land at 5 and 6; 5 moves
// to 2 and 6 is dropped. AddPictures is told not to notify, so listeners do not see the longer
// list in between. An empty image leaves the list as it was.
void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask)
{
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(u"Invalid ImageList Index");
    }
    size_t before = images_.size();
    if (AddPictures(Image, Mask, false, clNone, false) < 0) {
        return;
    }
    images_[static_cast<size_t>(Index)] = std::move(images_[before]);
    images_.resize(before);
    Changed();
}

void TCustomImageList::Delete(int Index)
{
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(u"Invalid ImageList Index");
    }
    images_.erase(images_.begin() + Index);
    Changed();
}

void TCustomImageList::Clear()
{
    images_.clear();
    Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled)
{
    // A bad index draws nothing, whereas Replace and Delete throw for it.
    if (!Canvas || Index < 0 || Index >= Count()) {
        return;
    }
    TBitmap* picture = images_[static_cast<size_t>(Index)].get();
    if (Enabled) {
        Canvas->Draw(X, Y, picture);
        return;
    }
    // ToQImage gives straight alpha, so the grey is computed from the full colour even where a
    // pixel is half transparent; premultiplying comes last, as DrawPremultiplied expects.
    QImage grey = ToQImage(picture);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            QRgb p = grey.pixel(x, y);
            int g = qGray(p);
            grey.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
        }
    }
    DrawPremultiplied(Canvas, TRect(X, Y, X + width_, Y + height_),
                      grey.convertToFormat(QImage::Format_ARGB32_Premultiplied), 128);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image)
{
    if (!Image || Index < 0 || Index >= Count()) {
        return false;
    }
    Image->Assign(images_[static_cast<size_t>(Index)].get());
    return true;
}

void TCustomImageList::GetIcon(int Index, TIcon* Image)
{
    if (!Image || Index < 0 || Index >= Count()) {
        return;
    }
    // Through the icon file format, which keeps the alpha channel.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ToQImage(images_[static_cast<size_t>(Index)].get()).save(&buffer, "ico")) {
        throw EInvalidGraphic(u"The picture cannot be made an icon");
    }
    TMemoryStream stream;
    stream.Write(bytes.constData(), static_cast<int>(bytes.size()));
    // Writing left the position at the end; loading has to start from the first byte.
    stream.SetPosition(0);
    Image->LoadFromStream(&stream);
}

// The key is matched exactly: whatever draw paints in clFuchsia disappears as well, and an edge
// pixel blended with the ground stays visible in its mixed colour.
int AddDrawnPicture(TCustomImageList* list, TColor ink, const std::function<void(TCanvas*)>& draw)
{
    TBitmap bitmap(list->Width(), list->Height());
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect(0, 0, list->Width(), list->Height()));
    c->Brush()->SetColor(ink);
    c->Pen()->SetColor(ink);
    draw(c);
    return list->AddMasked(&bitmap, clFuchsia);
}

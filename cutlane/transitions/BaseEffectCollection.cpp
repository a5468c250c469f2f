/*
 * Presents a grouped catalogue of effects to item views as one flat list, built from the visible
 * groups in order and falling back to the base class's plain list when there are no groups.
 * SetCategory decides which enabled groups are visible, and that choice drives counting, indexing
 * and enumeration. Assigning the large picture fires its change handler, which converts it into a
 * video frame through GDI+ and has the listed items prepare new previews. The small picture's
 * handler only repaints the containers. GDI+ is started in the constructor and must outlive every
 * GDI+ object made here.
 */
#include "cutlane/transitions/BaseEffectCollection.h"

#include "foundation/MediaFrameHelpers.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ComStream.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/win/WinGlobalMemory.h"

#include <cstring>

void MubBaseEffectGroup::SetVisible(bool Value)
{
    // A request to show a disabled group becomes a request to hide it, so callers may pass true
    // without checking FEnabled first.
    MubStandardGroup::SetVisible(Value && FEnabled);
}

void MubBaseEffectGroup::SetEnabled(bool Value)
{
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    // Only the change to disabled touches visibility. After SetEnabled(false) and then
    // SetEnabled(true) the group stays hidden until something calls SetVisible(true), as
    // SetCategory does.
    if (!Value) {
        MubStandardGroup::SetVisible(false);
    }
}

BaseEffectCollection::BaseEffectCollection(TComponent* AOwner)
    : MubStandardListCollection(AOwner), FLargeImage(std::make_unique<TPngImage>()),
      FSmallImage(std::make_unique<TPngImage>())
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&FGdiplusToken, &input, nullptr);
    // The handlers capture this, so the destructor detaches them before the pictures go.
    FLargeImage->OnChange = [this](TObject* Sender) { OnLargeImageChange(Sender); };
    FSmallImage->OnChange = [this](TObject* Sender) { OnSmallImageChange(Sender); };
}

IImageTransforms* BaseEffectCollection::GetPictureTransformer() const
{
    // Without the image-processing object the collection still works: previews fall back to
    // picture A.
    if (!FPictureTransformerMade) {
        // Set before the attempt, so a failure is remembered too: later calls return null at once
        // instead of repeating a costly creation. COM must therefore be initialised on the calling
        // thread before the first call, or the null stays for the life of the collection.
        FPictureTransformerMade = true;
        if (FAILED(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_ALL, IID_IImageTransforms,
                                    FPictureTransformer.PutVoid()))) {
            FPictureTransformer.Reset();
        }
    }
    return FPictureTransformer.Get();
}

BaseEffectCollection::~BaseEffectCollection()
{
    // Detached first, so that no change notice can run a handler on a half-destroyed collection.
    FLargeImage->OnChange = nullptr;
    FSmallImage->OnChange = nullptr;
    FLargeImage.reset();
    FSmallImage.reset();
    FPreviewFrameA.Reset();
    FPictureTransformer.Reset();
    // Comes last because GDI+ objects must not be used or deleted after the shutdown.
    Gdiplus::GdiplusShutdown(FGdiplusToken);
}

// Index counts all groups, enabled or not. The result is null when it is out of range or when the
// group is of another class, so callers test it.
MubBaseEffectGroup* BaseEffectCollection::Category(int Index)
{
    MubGroups* groups = GetGroups();
    if (!groups || Index < 0 || Index >= groups->GetCount()) {
        return nullptr;
    }
    return dynamic_cast<MubBaseEffectGroup*>(groups->GetItem(Index));
}

int BaseEffectCollection::CategoryCount()
{
    MubGroups* groups = GetGroups();
    return groups ? groups->GetCount() : 0;
}

namespace {

bool Shown(MubGroup* group)
{
    return group && group->Visible();
}

} // namespace

MubItem* BaseEffectCollection::GetFirstItem()
{
    const int categories = CategoryCount();
    if (categories == 0) {
        return MubStandardListCollection::GetFirstItem();
    }
    MubGroups* groups = GetGroups();
    for (int g = 0; g < categories; ++g) {
        MubGroup* group = groups->GetItem(g);
        // Empty visible groups are passed over; otherwise the enumeration would end before
        // reaching the items of later groups.
        if (Shown(group) && group->GetItemsCount() > 0) {
            return group->GetItem(0);
        }
    }
    return nullptr;
}

// The walk stays inside the visible categories, so that enumeration and indices agree.
MubItem* BaseEffectCollection::GetNextItem(MubItem* AItem)
{
    const int categories = CategoryCount();
    if (categories == 0) {
        return MubStandardListCollection::GetNextItem(AItem);
    }
    if (!AItem) {
        return nullptr;
    }
    MubGroups* groups = GetGroups();
    for (int g = 0; g < categories; ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!Shown(group)) {
            continue;
        }
        // The position is found by searching for the item again, since no cursor is kept between
        // calls. An item of a hidden group is not found, and the walk then ends with null.
        const int at = group->IndexOf(AItem);
        if (at < 0) {
            continue;
        }
        if (at + 1 < group->GetItemsCount()) {
            return group->GetItem(at + 1);
        }
        for (int next = g + 1; next < categories; ++next) {
            MubGroup* later = groups->GetItem(next);
            if (Shown(later) && later->GetItemsCount() > 0) {
                return later->GetItem(0);
            }
        }
        return nullptr;
    }
    return nullptr;
}

int BaseEffectCollection::IndexOf(MubItem* AItem)
{
    const int categories = CategoryCount();
    if (categories == 0) {
        return MubStandardListCollection::IndexOf(AItem);
    }
    MubGroups* groups = GetGroups();
    int before = 0;
    for (int g = 0; g < categories; ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!Shown(group)) {
            continue;
        }
        // The result is the item's place in its group plus the sizes of the visible groups before
        // it. With a visible group of 3, a hidden one of 5 and a visible one of 2, the last item
        // gets 3 + 1 = 4. GetItem must skip the same groups to stay its inverse.
        const int at = group->IndexOf(AItem);
        if (at >= 0) {
            return before + at;
        }
        before += group->GetItemsCount();
    }
    return -1;
}

MubItem* BaseEffectCollection::GetItem(int Index)
{
    const int categories = CategoryCount();
    if (categories == 0) {
        return MubStandardListCollection::GetItem(Index);
    }
    if (Index < 0) {
        return nullptr;
    }
    MubGroups* groups = GetGroups();
    for (int g = 0; g < categories; ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!Shown(group)) {
            continue;
        }
        const int count = group->GetItemsCount();
        if (Index < count) {
            return group->GetItem(Index);
        }
        // Turns Index into an offset from the start of the next visible group. With visible groups
        // of 3 and 2 items, index 4 becomes 1 and picks the second item of the second group; index
        // 5 runs past both and gives null.
        Index -= count;
    }
    return nullptr;
}

int BaseEffectCollection::GetCount()
{
    const int categories = CategoryCount();
    if (categories == 0) {
        return MubStandardListCollection::GetCount();
    }
    MubGroups* groups = GetGroups();
    int count = 0;
    for (int g = 0; g < categories; ++g) {
        MubGroup* group = groups->GetItem(g);
        if (Shown(group)) {
            count += group->GetItemsCount();
        }
    }
    return count;
}

int BaseEffectCollection::GetCategoriesCount()
{
    int count = 0;
    for (int g = 0; g < CategoryCount(); ++g) {
        MubBaseEffectGroup* category = Category(g);
        // Tests enabled, not visible, so the number stays the same while SetCategory hides all
        // groups but one.
        if (category && category->GetEnabled()) {
            ++count;
        }
    }
    return count;
}

UnicodeString BaseEffectCollection::GetCategoryName(int Index)
{
    const int categories = CategoryCount();
    if (Index < 0 || Index >= categories) {
        return UnicodeString();
    }
    int n = 0;
    for (int g = 0; g < categories; ++g) {
        MubBaseEffectGroup* category = Category(g);
        if (!category || !category->GetEnabled()) {
            continue;
        }
        // n counts enabled groups only, the same numbering SetCategory uses, so an index that
        // yields a name here selects that same category there.
        if (n == Index) {
            return category->GetCaption();
        }
        ++n;
    }
    return UnicodeString();
}

void BaseEffectCollection::SetCategory(int Index)
{
    BeginUpdate();
    const int categories = CategoryCount();
    MubGroups* groups = GetGroups();
    // Everything is hidden first, so an Index beyond the last enabled category leaves nothing
    // shown and nothing selected. With no group list categories is 0, and the null groups pointer
    // is never used.
    for (int g = 0; g < categories; ++g) {
        groups->GetItem(g)->SetVisible(false);
    }
    int remembered = -1;
    int n = 0;
    for (int g = 0; g < categories; ++g) {
        MubBaseEffectGroup* category = Category(g);
        if (!category || !category->GetEnabled()) {
            continue;
        }
        if (Index < 0) {
            category->SetVisible(true);
            if (remembered < 0) {
                remembered = g;
            }
        } else if (n == Index) {
            category->SetVisible(true);
            // Holds the raw group index g, not n, because SelectItem addresses groups by their
            // place among all of them. With groups enabled, disabled, enabled, Index 1 shows group
            // 2 and calls SelectItem(0, 2).
            remembered = g;
            break;
        }
        ++n;
    }
    if (FSelectFirstItem && remembered >= 0) {
        SelectItem(0, remembered);
    }
    EndUpdate();
}

double BaseEffectCollection::GetMaxTime()
{
    return 100;
}

void BaseEffectCollection::SelectItem(int ItemIndex, int CategoryIndex)
{
    if (ItemIndex < 0 || CategoryIndex < 0) {
        return;
    }
    const MubGroupedItemInfo place(ItemIndex, CategoryIndex);
    for (int i = 0; i < GetContainerCount(); ++i) {
        MubContainer* container = GetContainer(i);
        // Containers without a view, or whose view or selection is not of the grouped kind, are
        // skipped, so differently laid out containers can share the collection.
        auto* view = container ? dynamic_cast<MubGroupedView*>(container->GetView()) : nullptr;
        if (!view) {
            continue;
        }
        auto* selection = dynamic_cast<MubSelectedItemsGrouped*>(view->GetSelectedItems());
        if (!selection) {
            continue;
        }
        // The old selection is dropped first, leaving the given item as the only one selected.
        selection->Clear();
        selection->Select(place);
        selection->SetFocusedItemIndexGrouped(place);
        view->MakeVisibleGrouped(place, false);
    }
}

void BaseEffectCollection::UpdatePreview()
{
    // GetCount and GetItem are the overrides here, so items of hidden categories are not reached.
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* item = dynamic_cast<BaseEffectItem*>(GetItem(i))) {
            item->SetImageToRender();
        }
    }
    InvalidateContainers();
}

void BaseEffectCollection::RenderPendingPreviews()
{
    // Every item, those of the categories not shown too.
    for (int i = 0; i < MubStandardListCollection::GetCount(); ++i) {
        if (auto* item = dynamic_cast<BaseEffectItem*>(MubStandardListCollection::GetItem(i))) {
            item->RenderImage();
        }
    }
}

TBitmap* BaseEffectCollection::GetBasePreview()
{
    if (FLargeImage->Empty()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(FLargeImage.get());
    // Ownership passes to the caller; until then the unique_ptr frees the bitmap should Assign
    // throw.
    return bitmap.release();
}

void BaseEffectCollection::InvalidateContainers()
{
    for (int i = 0; i < GetContainerCount(); ++i) {
        if (MubContainer* container = GetContainer(i)) {
            container->Invalidate();
        }
    }
}

void BaseEffectCollection::AssignPicture(TPngImage* Target, TPngImage* Value)
{
    if (Value) {
        Target->Assign(Value);
        return;
    }
    TPngImage empty;
    // The target object itself is kept, so its OnChange handler and pointers handed out by the
    // getters stay valid.
    Target->Assign(&empty);
}

void BaseEffectCollection::SetLargeImage(TPngImage* Value)
{
    if (!Value || Value->Empty()) {
        // Has to precede the assignment: emptying the picture makes OnLargeImageChange drop
        // FPreviewFrameA, which the waiting previews may still need.
        RenderPendingPreviews();
    }
    AssignPicture(FLargeImage.get(), Value);
}

void BaseEffectCollection::SetSmallImage(TPngImage* Value)
{
    AssignPicture(FSmallImage.get(), Value);
}

void BaseEffectCollection::OnLargeImageChange(TObject* /*Sender*/)
{
    // Dropped before anything else, so an emptied picture leaves no stale frame behind. In that
    // case the items are not told to render anew and keep the stills they have.
    FPreviewFrameA.Reset();
    if (FLargeImage->Empty()) {
        return;
    }
    // A failed conversion leaves the frame empty: later renders fall back to picture A.
    if (!PngImageToVideoData(FLargeImage.get(), FPreviewFrameA.Put(), false, false)) {
        FPreviewFrameA.Reset();
    }
    UpdatePreview();
}

void BaseEffectCollection::OnSmallImageChange(TObject* /*Sender*/)
{
    InvalidateContainers();
}

bool BaseEffectCollection::PngImageToVideoData(TPngImage* APng, IUnknown** AFrame, bool Flip, bool KeepAlpha)
{
    if (!APng || !AFrame || APng->Width() <= 0 || APng->Height() <= 0) {
        return false;
    }
    TMemoryStream data;
    APng->SaveToStream(&data);
    const auto size = static_cast<size_t>(data.Size());
    // CreateStreamOnHGlobal needs a movable block, hence GMEM_MOVEABLE.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        return false;
    }
    if (void* bytes = GlobalLock(block)) {
        std::memcpy(bytes, data.Memory(), size);
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. Only when no stream
    // was made must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        GlobalFree(block);
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream, FALSE));
    // GDI+ holds its own reference to the stream for as long as the bitmap needs it, so ours can
    // go now.
    stream->Release();
    if (!bitmap) {
        return false;
    }
    const auto width = static_cast<INT>(bitmap->GetWidth());
    const auto height = static_cast<INT>(bitmap->GetHeight());
    const Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData locked{};
    if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return false;
    }
    if (!locked.Scan0) {
        bitmap->UnlockBits(&locked);
        return false;
    }
    // The frame takes the rows without gaps.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (INT y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + size_t(y) * size_t(width) * 4,
                    static_cast<unsigned char*>(locked.Scan0) + ptrdiff_t(y) * locked.Stride,
                    size_t(width) * 4);
    }
    if (!KeepAlpha) {
        // Alpha is the fourth byte of each 32-bit ARGB pixel in memory. A picture of two pixels
        // has 8 bytes, and those at 3 and 7 are set.
        for (size_t i = 3; i < pixels.size(); i += 4) {
            pixels[i] = 255;
        }
    }
    const bool ok = PX3::ByteArrayToVideoData(pixels.data(), width, height, AFrame, Flip);
    bitmap->UnlockBits(&locked);
    return ok;
}

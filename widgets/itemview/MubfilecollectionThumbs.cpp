// Thumbnail loading of the file collection: requests from the item view's drawing, handed to
// the worker when the window's view is idle, and their results on the user-interface thread.

#include "widgets/itemview/Mubfilecollection.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubutils.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/SysUtils.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Pictures larger than this in either direction are not decoded: a damaged or hostile file
// must not make the worker allocate gigabytes.
constexpr UINT kMaxPictureSide = 30000;

// GDI+ reports zero for the sides of a bitmap that failed to load, so this rejects both a null
// picture and an unusable one.
bool HasSize(Gdiplus::Bitmap* picture)
{
    return picture && picture->GetWidth() > 0 && picture->GetHeight() > 0;
}

// Matches by window and not by item, so one request blocks the requests for all other items of
// that window. A null container matches requests made without a window.
bool HoldsTaskFor(MubTaskList& list, MubContainer* container)
{
    list.Lock();
    bool found = false;
    for (int i = 0; i < list.GetCount() && !found; ++i) {
        auto* task = dynamic_cast<MubTaskLoadThumbnail*>(list.GetTask(i));
        found = task && task->GetContainer() == container;
    }
    list.Unlock();
    return found;
}

} // namespace

// ---- MubTaskLoadThumbnail ----------------------------------------------------------------------

MubTaskLoadThumbnail::MubTaskLoadThumbnail(MubFileCollection* ACollection, int AThumbWidth, int AThumbHeight,
                                           MubItem* AItem, MubContainer* AContainer)
    : FCollection(ACollection), FThumbWidth(AThumbWidth), FThumbHeight(AThumbHeight), FItem(AItem),
      FContainer(AContainer)
{
    // The name is copied here so that the worker needs only the text and never touches the item,
    // which may be gone by the time the task runs.
    if (auto* item = dynamic_cast<MubFileItem*>(AItem)) {
        FFileName = item->GetFileName(true);
    }
}

MubTaskLoadThumbnail::~MubTaskLoadThumbnail() = default;

// Owns whatever picture the loaders leave in the local pointer and frees it on both paths, so the
// loaders must leave there either null or a bitmap that may be deleted. Only the thumbnail and the
// picture's size outlive the call.
bool MubTaskLoadThumbnail::Process()
{
    Gdiplus::Bitmap* loaded = nullptr;
    try {
        bool result = false;
        if (LoadImageW(loaded) && HasSize(loaded)) {
            FImageWidth = static_cast<int>(loaded->GetWidth());
            FImageHeight = static_cast<int>(loaded->GetHeight());
            FThumbnail.reset(GetThumbnailImage(loaded));
            result = true;
        }
        // Deleting the bitmap also ends GDI+'s hold on the picture file, which stays locked as
        // long as a bitmap made from it exists.
        delete loaded;
        return result;
    } catch (...) {
        delete loaded;
        return false;
    }
}

// AllowDefaultThumbLoading sets the order: on, the file is tried first and the callback route only
// after it fails; off, the callback route goes first and a true result from it keeps the file from
// being opened.
bool MubTaskLoadThumbnail::LoadImageW(Gdiplus::Bitmap*& Picture)
{
    const bool sync = FCollection->ThumbLoadCallbackMode == tlcmSync;
    if (FCollection->AllowDefaultThumbLoading) {
        if (LoadImageFromFile(Picture)) {
            return true;
        }
        return sync ? LoadSync(Picture) : LoadAsync(Picture);
    }
    if (sync ? LoadSync(Picture) : LoadAsync(Picture)) {
        return true;
    }
    return LoadImageFromFile(Picture);
}

bool MubTaskLoadThumbnail::LoadImageFromFile(Gdiplus::Bitmap*& Picture)
{
    auto* bitmap = new Gdiplus::Bitmap(reinterpret_cast<const WCHAR*>(FFileName.c_str()), FALSE);
    // The sides are checked before the rotation and the drawing, the steps that need all the
    // pixels.
    if (bitmap->GetLastStatus() != Gdiplus::Ok || !HasSize(bitmap) || bitmap->GetWidth() > kMaxPictureSide ||
        bitmap->GetHeight() > kMaxPictureSide) {
        delete bitmap;
        return false;
    }
    const UnicodeString extension = ExtractFileExt(FFileName).LowerCase();
    if (extension == u".jpg" || extension == u".jpeg" || extension == u".jpe") {
        const UINT size = bitmap->GetPropertyItemSize(Gdiplus::PropertyTagOrientation);
        // The property's size comes from the file: only a plausible one is read.
        if (size >= sizeof(Gdiplus::PropertyItem) + sizeof(WORD) && size <= 4096) {
            // The buffer must outlive the item, because the item's value pointer points into this
            // same block.
            std::vector<BYTE> buffer(size);
            auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
            if (bitmap->GetPropertyItem(Gdiplus::PropertyTagOrientation, size, item) == Gdiplus::Ok &&
                item->type == 3 /* short */ && item->value && item->length >= sizeof(WORD)) {
                WORD orientation = 0;
                std::memcpy(&orientation, item->value, sizeof(orientation));
                // Indexed by the orientation value. For example, 6 turns the picture by 90
                // degrees, so a 4000 x 3000 file becomes 3000 x 4000, and Process records the
                // turned size.
                static const Gdiplus::RotateFlipType kRotations[9] = {
                    Gdiplus::RotateNoneFlipNone, Gdiplus::RotateNoneFlipNone, Gdiplus::RotateNoneFlipX,
                    Gdiplus::Rotate180FlipNone,  Gdiplus::Rotate180FlipX,     Gdiplus::Rotate90FlipX,
                    Gdiplus::Rotate90FlipNone,   Gdiplus::Rotate270FlipX,     Gdiplus::Rotate270FlipNone,
                };
                // 1 means upright, and other values would index outside the table or change
                // nothing.
                if (orientation >= 2 && orientation <= 8) {
                    bitmap->RotateFlip(kRotations[orientation]);
                }
            }
        }
    }
    Picture = bitmap;
    return HasSize(Picture);
}

bool MubTaskLoadThumbnail::LoadAsync(Gdiplus::Bitmap*& Picture)
{
    if (!FCollection->OnLoadThumb) {
        return false;
    }
    bool defaultLoading = false;
    try {
        FCollection->OnLoadThumb(FCollection, FFileName, Picture, defaultLoading);
    } catch (...) {
        // Cleared after the delete, since Process deletes the same pointer again and a later file
        // load may reuse it.
        delete Picture;
        Picture = nullptr;
        return false;
    }
    if (HasSize(Picture)) {
        return true;
    }
    // With no usable picture, true means the handler has declined default loading: LoadImageW
    // stops there and Process fails on the missing size. Setting the flag returns false, which
    // lets LoadImageW go on to the file when the callback came first.
    return !defaultLoading;
}

bool MubTaskLoadThumbnail::LoadSync(Gdiplus::Bitmap*& Picture)
{
    return HasSize(Picture);
}

Gdiplus::Bitmap* MubTaskLoadThumbnail::GetThumbnailImage(Gdiplus::Bitmap* Picture)
{
    if (!HasSize(Picture) || FThumbWidth <= 0 || FThumbHeight <= 0) {
        return nullptr;
    }
    const int width = static_cast<int>(Picture->GetWidth());
    const int height = static_cast<int>(Picture->GetHeight());
    int w = width;
    int h = height;
    if (width > FThumbWidth || height > FThumbHeight) {
        const double gx = static_cast<double>(width) / FThumbWidth;
        const double gy = static_cast<double>(height) / FThumbHeight;
        // The side with the smaller ratio is set to the thumb size and the other may exceed it, so
        // the box is covered. A 4000 x 3000 picture for 100 x 100 has ratios 40 and 30 and gives
        // 133 x 100.
        if (gx >= gy) {
            w = static_cast<int>(std::trunc(width / gy));
            h = FThumbHeight;
        } else {
            w = FThumbWidth;
            h = static_cast<int>(std::trunc(height / gx));
        }
    }
    if (FCollection->OnGenerateThumb) {
        Gdiplus::Bitmap* thumbnail = nullptr;
        FCollection->OnGenerateThumb(FCollection, Picture, w, h, thumbnail);
        // A handler that leaves this null falls through to the drawing below; one that throws ends
        // in the catch of Process, and the task fails.
        if (thumbnail) {
            return thumbnail;
        }
    }
    auto* thumbnail = new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(thumbnail);
    Gdiplus::HatchBrush checker(Gdiplus::HatchStyleLargeCheckerBoard, Gdiplus::Color(255, 255, 255, 255),
                                Gdiplus::Color(255, 159, 159, 159));
    // Painted before the picture so that the pattern shows through its transparent parts.
    graphics.FillRectangle(&checker, 0, 0, w, h);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
    graphics.DrawImage(Picture, 0, 0, w, h);
    return thumbnail;
}

// ---- MubFileCollection's side ------------------------------------------------------------------

void MubFileCollection::LoadThumbnail(const TSize& ASize, MubItem* AItem, MubContainer* AContainer)
{
    auto* item = dynamic_cast<MubImageFileItem*>(AItem);
    if (!item || item->GetSkipLoadingThumbnail()) {
        return;
    }
    int w = ASize.cx;
    int h = ASize.cy;
    // One missing side is enough to drop both and use the minimum size.
    if (w == 0 || h == 0) {
        w = FMinThumbnailWidth;
        h = FMinThumbnailHeight;
    }
    // Enlarges a too small request, keeping its aspect, until both sides reach the minimum. With a
    // minimum of 100 x 100, 50 x 80 has ratios 0.5 and 0.8 and becomes 100 x 160.
    if (w < FMinThumbnailWidth || h < FMinThumbnailHeight) {
        const double rx = static_cast<double>(w) / FMinThumbnailWidth;
        const double ry = static_cast<double>(h) / FMinThumbnailHeight;
        if (rx >= ry) {
            w = static_cast<int>(std::trunc(w / ry));
            h = FMinThumbnailHeight;
        } else {
            h = static_cast<int>(std::trunc(h / rx));
            w = FMinThumbnailWidth;
        }
    }
    // The picture's size is known only after a first successful load, so the first request uses
    // the plain box and later ones the picture's own proportions.
    if (item->GetImageWidth() > 0 && item->GetImageHeight() > 0) {
        const TRect fitted = MubStratchRect(
            TRect(0, 0, w, h), TSize(item->GetImageWidth(), item->GetImageHeight()), stFitInside);
        w = fitted.Width();
        h = fitted.Height();
    }
    if (MubGraphicContainer* container = item->GetGraphicContainer()) {
        TGraphic* picture = container->GetGraphic();
        if (picture) {
            const int pw = picture->Width();
            const int ph = picture->Height();
            // No reload if the present picture is already as wide or as high as the original,
            // since loading again could bring no more detail, or if it covers the wanted size.
            if ((item->GetImageWidth() > 0 && pw >= item->GetImageWidth()) ||
                (item->GetImageHeight() > 0 && ph >= item->GetImageHeight()) || (pw >= w && ph >= h)) {
                return;
            }
        }
    }
    if (HoldsTaskFor(FThumbnailTasks, AContainer)) {
        return;
    }
    auto* task = new MubTaskLoadThumbnail(this, w, h, item, AContainer);
    FThumbnailTasks.Add(task);
    MubView* view = AContainer ? AContainer->GetView() : nullptr;
    // A request that is not handed over here stays in the list until OnViewIdle picks it up. The
    // pending list is checked separately because it can still hold a task that DropThumbnailTasks
    // has taken out of FThumbnailTasks.
    if ((!view || view->IsIdle()) && !HoldsTaskFor(FTaskProcessor->GetPending(), AContainer)) {
        task->Handed = true;
        FTaskProcessor->GetPending().Add(task);
        FTaskProcessor->Run();
    }
}

void MubFileCollection::DropThumbnailTasks()
{
    // The pointers are copied before Clear empties the list, and released after Unlock so that no
    // task is destroyed while the lock is held.
    std::vector<MubTask*> tasks;
    FThumbnailTasks.Lock();
    for (int i = 0; i < FThumbnailTasks.GetCount(); ++i) {
        tasks.push_back(FThumbnailTasks.GetTask(i));
    }
    FThumbnailTasks.Clear();
    FThumbnailTasks.Unlock();
    // Each request's reference of its creation goes with it.
    for (MubTask* task : tasks) {
        task->Release();
    }
}

void MubFileCollection::OnViewIdle(MubContainer* AContainer)
{
    FThumbnailTasks.Lock();
    MubTaskLoadThumbnail* first = nullptr;
    for (int i = 0; i < FThumbnailTasks.GetCount() && !first; ++i) {
        auto* task = dynamic_cast<MubTaskLoadThumbnail*>(FThumbnailTasks.GetTask(i));
        if (task && task->GetContainer() == AContainer) {
            first = task;
        }
    }
    FThumbnailTasks.Unlock();
    // A finished task is only waiting for TaskComplete to remove it and must not be queued again.
    if (!first || first->Done()) {
        return;
    }
    // A task is handed to the processor at most once.
    if (!first->Handed) {
        first->Handed = true;
        FTaskProcessor->GetPending().Add(first);
    }
    // Runs also for a task handed over earlier, so that one still pending gets its turn.
    FTaskProcessor->Run();
}

void MubFileCollection::TaskComplete(MubTaskProcessor*, MubTask* Task)
{
    auto* task = dynamic_cast<MubTaskLoadThumbnail*>(Task);
    if (!task) {
        return;
    }
    MubItem* anyItem = task->GetItem();
    // The task's item pointer may be stale, so it is looked up in the collection before the cast,
    // which would read a deleted object.
    auto* item =
        MubStandardListCollection::IndexOf(anyItem) >= 0 ? dynamic_cast<MubImageFileItem*>(anyItem) : nullptr;
    if (item) {
        if (task->Done() && task->GetThumbnail()) {
            Gdiplus::Bitmap* thumbnail = task->GetThumbnail();
            const int w = static_cast<int>(thumbnail->GetWidth());
            const int h = static_cast<int>(thumbnail->GetHeight());
            MubGraphicContainer* container = nullptr;
            if (FUseGdiplusGraphicContainer) {
                auto* gdiplus = new MubGdiplusGraphicContainer();
                // The item gets its own copy, because the task's thumbnail is destroyed with the
                // task.
                gdiplus->GetGdiplusGraphic()->SetGdiplusBitmap(
                    thumbnail->Clone(0, 0, w, h, Gdiplus::PixelFormat32bppARGB));
                container = gdiplus;
            } else {
                auto* bitmap = new MubBitmapContainer();
                HBITMAP handle = nullptr;
                if (thumbnail->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &handle) == Gdiplus::Ok && handle) {
                    bitmap->GetBitmap()->SetHandle(handle);
                }
                container = bitmap;
            }
            item->SetGraphicContainer(container);
            // Gives up the reference from creation, now that the item has been handed the
            // container.
            container->Release();
            if (task->GetContainer()) {
                task->GetContainer()->Invalidate();
            }
            // This is the original picture's size, not the thumbnail's; LoadThumbnail uses it to
            // fit later requests and to know when a larger load is pointless.
            item->SetImageSize(task->GetImageWidth(), task->GetImageHeight());
        } else {
            item->SetImageSize(0, 0);
            // Makes LoadThumbnail return at once for this item; otherwise each drawing could
            // request the same failing picture again.
            item->SetSkipLoadingThumbnail(true);
        }
    }
    // Done even when the item is gone, since a request left in the list would block its window's
    // further requests. A task already dropped by DropThumbnailTasks is not found, which prevents
    // a second release.
    if (FThumbnailTasks.Remove(task) >= 0) {
        task->Release();
    }
}

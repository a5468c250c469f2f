/*
 * Holds one frame's drawing target, draw rectangle and repaint region, with a stack of saved
 * canvas states. Nested drawing code pushes before it changes anything and pops in reverse order;
 * the destructor unwinds whatever is left, so the bitmap has to outlive the descriptor.
 */
#include "widgets/itemview/Mubdrawdescriptor.h"

MubInvalidateInfo::MubInvalidateInfo(HRGN ARegion)
{
    // CombineRgn needs an existing region as its destination, so an empty one is made first. With
    // a null ARegion it stays empty.
    FRegion = CreateRectRgn(0, 0, 0, 0);
    if (ARegion) {
        CombineRgn(FRegion, ARegion, nullptr, RGN_COPY);
    }
}

MubInvalidateInfo::~MubInvalidateInfo()
{
    DeleteObject(FRegion);
}

MubDrawDescriptor::MubDrawDescriptor(TBitmap* ABitmap, const TRect& ADrawRect, MubInvalidateInfo* AInfo)
    : FBitmap(ABitmap), FDrawRect(ADrawRect), FInvalidateInfo(AInfo)
{
}

MubDrawDescriptor::MubDrawDescriptor(const MubDrawDescriptor* ADescriptor)
{
    if (ADescriptor) {
        FBitmap = ADescriptor->FBitmap;
        FDrawRect = ADescriptor->FDrawRect;
        FInvalidateInfo = ADescriptor->FInvalidateInfo;
    }
}

MubDrawDescriptor::~MubDrawDescriptor()
{
    while (!FStates.empty()) {
        PopState();
    }
}

void MubDrawDescriptor::PushState()
{
    State state;
    state.DrawRect = FDrawRect;
    state.Font = std::make_unique<TFont>();
    if (FBitmap) {
        TCanvas* canvas = FBitmap->Canvas();
        state.SavedDC = SaveDC(canvas->Handle());
        state.Font->Assign(canvas->Font());
    }
    FStates.push_back(std::move(state));
}

void MubDrawDescriptor::PopState()
{
    if (FStates.empty()) {
        return;
    }
    // Moved out before pop_back, which would otherwise destroy the saved font that is assigned
    // back below.
    State state = std::move(FStates.back());
    FStates.pop_back();
    if (FBitmap) {
        TCanvas* canvas = FBitmap->Canvas();
        // The canvas puts its font, pen and brush into the DC again before its next drawing call,
        // so restoring the DC leaves no stale drawing object behind.
        RestoreDC(canvas->Handle(), state.SavedDC);
        canvas->Font()->Assign(state.Font.get());
    }
    FDrawRect = state.DrawRect;
}

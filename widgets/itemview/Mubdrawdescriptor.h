#pragma once

// The drawing context of the item-view framework and the description of a partial repaint. Every
// drawing operation (views, item views, group headers, skin painters, sub-controls) draws into the
// target bitmap of one descriptor, made by the container for each frame. A drawing operation that
// changes the draw rectangle, the canvas font or the clipping pushes the descriptor's state first
// and pops it afterwards, so the caller finds everything as it left it.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win/gdi/WinGdi.h"

#include <memory>
#include <vector>

// The region a partial repaint has to draw. The object keeps its own copy of the region.
class MubInvalidateInfo : public TObject
{
public:
    explicit MubInvalidateInfo(HRGN ARegion);
    ~MubInvalidateInfo() override;
    virtual MubInvalidateInfo* Clone() = 0;

    HRGN FRegion = nullptr;
};

class MubDrawDescriptor : public TObject
{
public:
    // Neither the bitmap nor the info is owned.
    MubDrawDescriptor(TBitmap* ABitmap, const TRect& ADrawRect, MubInvalidateInfo* AInfo);
    // Bitmap, draw rectangle and info of the other descriptor (none gives an empty one); the saved
    // states are not copied.
    explicit MubDrawDescriptor(const MubDrawDescriptor* ADescriptor);
    // Restores every state still pushed, newest first.
    ~MubDrawDescriptor() override;

    // Saves the canvas's device context, the draw rectangle and the canvas font.
    virtual void PushState();
    // Restores what the matching PushState saved; nothing without a saved state.
    virtual void PopState();

    TRect& GetDrawRect() { return FDrawRect; }
    bool GetPartialRepaint() const { return FInvalidateInfo != nullptr; }
    int StateCount() const { return static_cast<int>(FStates.size()); }

    struct State
    {
        int SavedDC = 0;
        TRect DrawRect;
        std::unique_ptr<TFont> Font;
    };

    std::vector<State> FStates;
    TBitmap* FBitmap = nullptr;
    TRect FDrawRect;
    MubInvalidateInfo* FInvalidateInfo = nullptr;
};

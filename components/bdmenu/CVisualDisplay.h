#pragma once

// The on-screen display of the menu control: the active page draws itself into the display's
// picture of the menu's size, and the display scales that picture into the control's window with
// the menu's display aspect (view correction), fills the bars black, and converts window points
// back to menu pixels for hit tests. Presenting goes through an off-screen back buffer of the
// window's size, copied to the window in one block transfer.
//
// The control's thread draws and presents; a job on the menu manager's worker may meanwhile make
// a new picture (a menu of another size, Resize), so the picture, its surface, the window and the
// back buffer are kept under a lock of the display's own, which every call that reads or changes
// them takes. The surface a caller is given is drawn on only while the manager keeps jobs out
// (its model lock), as it does while the display reads the menu's aspect. A window or target of
// no size presents nothing and converts no points, so no size is ever divided by zero.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <mutex>

namespace BluRayMenu {

class CVisualDisplay : public IVisualDisplayImp
{
public:
    // A 1280 x 720 picture with view correction; view correction is off when the picture cannot
    // be made.
    CVisualDisplay();
    ~CVisualDisplay() override;
    CVisualDisplay(const CVisualDisplay&) = delete;
    CVisualDisplay& operator=(const CVisualDisplay&) = delete;

    // Reads the menu's aspect (none without a menu) and clears the picture.
    void SetTarget(HDC dc, int left, int top, int right, int bottom, IBluRayMenuImp* menu) override;
    // As SetTarget with the aspect read last, keeping the picture: to present the last page
    // again without reading the menu.
    void SetWindow(HDC dc, int left, int top, int right, int bottom);
    Gdiplus::Graphics* GetSurface() override;
    Gdiplus::Status Present(int requestedWidth, bool highSpeed) override;
    // The longest side of a picture the display makes.
    static constexpr int kMaxPictureSide = 4096;

    // Makes a new picture of the size, cleared to opaque black; a size that is not positive, or
    // has a side longer than kMaxPictureSide, keeps no picture.
    void Resize(int width, int height) override;
    // 1 scales with the display aspect, 0 draws 1:1 from the top left.
    void SetViewCorrection(int value) override { viewCorrection_ = value != 0 ? 1 : 0; }
    int GetViewCorrection() const override { return viewCorrection_; }
    bool WindowToMenu(int x, int y, int& menuX, int& menuY) override;

    // The menu size.
    int GetWidth() const { return menuWidth_; }
    int GetHeight() const { return menuHeight_; }

    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Area&) const = default;
    };
    // Where the picture goes in the window.
    Area GetTargetRect() const { return target_; }
    // Where the picture is drawn: the target, or for a standard-definition 16:9 menu the target
    // stretched by 4/3 upright about its middle.
    Area GetDrawnRect() const;
    int GetRefresh() const { return refresh_; }
    Gdiplus::Bitmap* GetPicture() const { return picture_.get(); }
    // A copy of the back buffer as last presented (the window's size); null before the first.
    std::unique_ptr<Gdiplus::Bitmap> BackBufferCopy() const;

private:
    bool IsStandardDefinition() const;
    bool IsWideStandardDefinition() const;
    void ComputeTarget();
    bool PrepareBackBuffer();
    void FreeBackBuffer();
    void MakePicture();

    // The display aspect of the menu of the last SetTarget; 0 and 0 without one.
    int aspectX_ = 0;
    int aspectY_ = 0;
    int viewCorrection_ = 1;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    // Draws on picture_, so it goes first.
    std::unique_ptr<Gdiplus::Graphics> surface_;
    // The window relative to itself.
    Area window_;
    Area target_;
    int menuWidth_ = 0;
    int menuHeight_ = 0;
    int refresh_ = 0;
    HDC backDC_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    Area backRect_;
    HDC windowDC_ = nullptr;
    Area windowRect_;
    // Held by every call that reads or changes the state above; SetTarget holds it through its
    // SetWindow.
    mutable std::recursive_mutex lock_;
};

} // namespace BluRayMenu

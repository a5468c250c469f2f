#pragma once

// The menu object model of the Blu-ray menu builder: one menu, its pages, each page's buttons and
// each button's appearance states, reached only through these interfaces. Counts and indexes are
// 32-bit; -1 means "none". Times are seconds. Containers own what they hold (std::unique_ptr);
// pointers up the tree (an element's menu) never own.
//
// The build pipeline implements the services at the end of this file (the display, the picture
// and effect renderers); the model calls them and works without them.

#include "platform/com/ComInterfaces.h"
#include "platform/gdiplus/GdiPlus.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace BluRayMenu {

class IBluRayMenuImp;
class IBluRayMenuPage;
class IBluRayMenuButton;
class IMenuButtonState;
class IVisualDisplayImp;

// Pointer handlers, x and y in menu pixels; the answer is "hit" or "handled". The two reserved
// handlers keep their places in the table and answer false everywhere.
class IEventHandlers
{
public:
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual bool OnLeftButtonDown(int x, int y) = 0;
    virtual bool OnReservedPointer(int, int) { return false; }
    virtual bool OnLeftButtonUp(int x, int y) = 0;
    virtual bool OnReservedPointerAfterUp(int, int) { return false; }
    virtual ~IEventHandlers() = default;
};

// What the page cache calls to keep only recently used pages rendered.
class ICacheElement
{
public:
    // Frees rendered pictures and frames.
    virtual void Unload() = 0;
    // Renders them now.
    virtual void Load() = 0;
    virtual ~ICacheElement() = default;
};

class IBluRayMenuElement : public IEventHandlers, public ICacheElement
{
public:
    virtual std::unique_ptr<IBluRayMenuElement> Clone() const = 0;
    virtual void DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top, int right,
                            int bottom) = 0;
    virtual void Draw(Gdiplus::Graphics* graphics, double time) = 0;
    virtual void Render(Gdiplus::Graphics* graphics, double time, int mode, double scale) = 0;
    // Reads the element's builder XML; never fails (a malformed text leaves it cleared).
    virtual void FromXml(const std::u16string& text) = 0;
    virtual std::u16string ToXml() = 0;
    // -1 for menus, pages and states; the button's kind for buttons.
    virtual int GetKind() const = 0;
    // The owning menu of pages, buttons and video states; ignored by the others.
    virtual void SetMenu(IBluRayMenuImp* menu) = 0;
};

class IBluRayMenuImp : public IBluRayMenuElement
{
public:
    // Inserts before index (0 <= index <= page count).
    virtual bool InsertPage(int index, std::unique_ptr<IBluRayMenuPage> page) = 0;
    virtual bool AddPage(std::unique_ptr<IBluRayMenuPage> page) = 0;
    virtual bool DeletePage(int index) = 0;
    virtual int GetPageCount() const = 0;
    virtual void RemoveAllPages() = 0;
    virtual int GetActivePage() const = 0;
    virtual void SetActivePage(int index) = 0;
    virtual IBluRayMenuPage* GetPage(int index) const = 0;
    // Only 720 x 480, 720 x 576, 1280 x 720 and 1920 x 1080; other pairs are ignored.
    virtual void SetSize(int width, int height) = 0;
    // Snaps a rate near a standard one to it; other rates are ignored.
    virtual void SetFrameRate(double rate) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual double GetFrameRate() const = 0;
    // Only 4:3 and 16:9.
    virtual void SetAspect(int x, int y) = 0;
    virtual int GetAspectX() const = 0;
    virtual int GetAspectY() const = 0;
    virtual void SetDisplay(IVisualDisplayImp* display) = 0;
};

class IBluRayMenuPage : public IBluRayMenuElement
{
public:
    virtual bool InsertButton(int index, std::unique_ptr<IBluRayMenuButton> button) = 0;
    virtual bool AddButton(std::unique_ptr<IBluRayMenuButton> button) = 0;
    virtual bool DeleteButton(int index) = 0;
    virtual int GetButtonCount() const = 0;
    virtual IBluRayMenuButton* GetButton(int index) const = 0;
    virtual int GetSelectedButton() const = 0;
    // Only a mask button (kind 2) can be selected.
    virtual void SetSelectedButton(int index) = 0;
    virtual int GetHotButton() const = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
    virtual void MoveLeft() = 0;
    virtual void MoveRight() = 0;
    // Keeps its place in the table; does nothing.
    virtual void NoOperation() {}
    virtual void SetDuration(double seconds) = 0;
    virtual double GetDuration() const = 0;
    virtual void SetSoundXml(const std::u16string& text) = 0;
    virtual std::u16string GetSoundXml() const = 0;
    // The sound source without a reference of its own (the page keeps it), or null.
    virtual IUnknown* GetSoundSource() const = 0;
    virtual bool IsBackgroundVideo() const = 0;
    virtual bool IsPopUp() const = 0;
    virtual int GetTitle() const = 0;
    virtual int GetDefaultSelectedButton() const = 0;
    // The position of the mask button whose number (`index`) is number; -1 when there is none.
    // Neighbours name buttons by number, which the reader's dropping of empty buttons does not
    // shift.
    virtual int FindButtonByNumber(int number) const = 0;
};

class IBluRayMenuButton : public IBluRayMenuElement
{
public:
    virtual void SetRect(int left, int top, int right, int bottom, int resize) = 0;
    virtual int GetIndex() const = 0;
    // 0 up, 1 over, -1 down; null otherwise.
    virtual IMenuButtonState* GetState(int which) const = 0;
    virtual int GetActionType() const = 0;
    // 0 link, 1 title, 2 the third value; -1 otherwise.
    virtual int GetActionValue(int which) const = 0;
    virtual int GetLeft() const = 0;
    virtual int GetTop() const = 0;
    virtual int GetRight() const = 0;
    virtual int GetBottom() const = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
    virtual void MoveLeft() = 0;
    virtual void MoveRight() = 0;
    virtual int GetMoveUp() const = 0;
    virtual int GetMoveDown() const = 0;
    virtual int GetMoveLeft() const = 0;
    virtual int GetMoveRight() const = 0;
    virtual int GetKey() const = 0;
    virtual int GetSelectedSoundId() const = 0;
    virtual int GetActivatedSoundId() const = 0;
    // The state's picture, kept by the state; null when there is none.
    virtual Gdiplus::Bitmap* GetStateImage(double time, int which) = 0;
    virtual void DrawHighlighted(Gdiplus::Graphics* graphics, double time) = 0;
    virtual int GetDrawToBackgroundUpState() const = 0;
    virtual std::u16string GetPreviewFile() const = 0;
};

class IMenuButtonState : public IBluRayMenuElement
{
public:
    virtual void SetRect(int left, int top, int right, int bottom, int resize) = 0;
    // The state takes the picture.
    virtual void SetImage(std::unique_ptr<Gdiplus::Bitmap> picture) = 0;
    // The rendered picture, kept by the state; null when there is none.
    virtual Gdiplus::Bitmap* GetImage(double time) = 0;
    virtual void SetEffectsXml(const std::u16string& text) = 0;
};

class IBluRayMenuFactory
{
public:
    // The first creation slot of the table: creates nothing.
    virtual std::unique_ptr<IBluRayMenuElement> CreateNothing() { return nullptr; }
    virtual std::unique_ptr<IBluRayMenuElement> CreateElement(const std::u16string& kind) = 0;
    virtual std::unique_ptr<IBluRayMenuButton> CreateButton(const std::u16string& kind) = 0;
    virtual std::unique_ptr<IBluRayMenuPage> CreatePage() = 0;
    virtual std::unique_ptr<IBluRayMenuImp> CreateMenu() = 0;
    virtual std::unique_ptr<IVisualDisplayImp> CreateDisplay() = 0;
    virtual ~IBluRayMenuFactory() = default;
};

// A job of the background queues.
class IAsynTask
{
public:
    virtual ~IAsynTask() = default;
    virtual bool Run() = 0;
};

// ---- Services of the build pipeline ----

// The menu control's on-screen display: the active page draws itself into the display's picture
// of the menu's size, and the display presents that picture in the control's window. The
// operations beyond the menu size answer "nothing done" in a display that cannot present.
class IVisualDisplayImp
{
public:
    virtual ~IVisualDisplayImp() = default;
    // The window to present into (its DC and rectangle) and the menu whose aspect is shown;
    // clears the picture to opaque black.
    virtual void SetTarget(HDC, int, int, int, int, IBluRayMenuImp*) {}
    // What the page draws into; null when there is no picture.
    virtual Gdiplus::Graphics* GetSurface() { return nullptr; }
    // Shows the picture in the window: requestedWidth -1 fits it to the target rectangle.
    virtual Gdiplus::Status Present(int, bool) { return Gdiplus::NotImplemented; }
    // The menu's size in pixels.
    virtual void Resize(int width, int height) = 0;
    virtual void SetViewCorrection(int) {}
    virtual int GetViewCorrection() const { return 0; }
    // A window point in menu pixels; false (and the point unchanged) when it cannot convert.
    virtual bool WindowToMenu(int x, int y, int& menuX, int& menuY)
    {
        menuX = x;
        menuY = y;
        return false;
    }
};

// Renders an image-transform description (and an effects description longer than one
// character) into a width x height picture; null when it cannot.
class IElementPictureRenderer
{
public:
    virtual ~IElementPictureRenderer() = default;
    virtual std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string& transformsXml,
                                                              const std::u16string& effectsXml, int width,
                                                              int height) = 0;
};

// Applies an effects description to a picture: into picture when it is given (the same size),
// else into a new one. False when it cannot.
class IEffectRenderer
{
public:
    virtual ~IEffectRenderer() = default;
    virtual bool RenderEffects(Gdiplus::Bitmap* source, const std::u16string& effectsXml,
                               std::unique_ptr<Gdiplus::Bitmap>& picture) = 0;
};

// The process-wide services, set by the pipeline (not owned; null: none).
void SetElementPictureRenderer(IElementPictureRenderer* renderer);
IElementPictureRenderer* GetElementPictureRenderer();
void SetEffectRenderer(IEffectRenderer* renderer);
IEffectRenderer* GetEffectRenderer();
// The build's stop flag: non-zero asks long jobs (the palette quantizer) to give up.
std::atomic<int32_t>& BuildStopFlag();

} // namespace BluRayMenu

#pragma once

// The one implementation of the menu model: the "simple" menu, page and button, and their
// factory, which makes the on-screen display (CVisualDisplay.h) too. The model has no locks of its own: its
// users run every change under the menu manager's command lock; only the active page is exchanged atomically,
// for the preview and build threads that read it meanwhile.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/CVisualDisplay.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace BluRayMenu {

class CBluRayMenuSimpleFactory : public IBluRayMenuFactory
{
public:
    // Always null: the model has no free elements.
    std::unique_ptr<IBluRayMenuElement> CreateElement(const std::u16string& kind) override;
    // A new button, whatever the kind text.
    std::unique_ptr<IBluRayMenuButton> CreateButton(const std::u16string& kind) override;
    std::unique_ptr<IBluRayMenuPage> CreatePage() override;
    std::unique_ptr<IBluRayMenuImp> CreateMenu() override;
    std::unique_ptr<IVisualDisplayImp> CreateDisplay() override;
};

class CBluRayMenuSimple : public IBluRayMenuImp
{
public:
    CBluRayMenuSimple();
    ~CBluRayMenuSimple() override;

    bool OnMouseMove(int, int) override { return false; }
    bool OnLeftButtonDown(int, int) override { return false; }
    bool OnLeftButtonUp(int, int) override { return false; }
    void Unload() override {}
    void Load() override {}
    std::unique_ptr<IBluRayMenuElement> Clone() const override;
    void DrawInRect(Gdiplus::Graphics*, double, int, int, int, int) override {}
    void Draw(Gdiplus::Graphics*, double) override {}
    void Render(Gdiplus::Graphics*, double, int, double) override {}
    void FromXml(const std::u16string& text) override;
    std::u16string ToXml() override;
    int GetKind() const override { return -1; }
    void SetMenu(IBluRayMenuImp*) override {}

    bool InsertPage(int index, std::unique_ptr<IBluRayMenuPage> page) override;
    bool AddPage(std::unique_ptr<IBluRayMenuPage> page) override;
    bool DeletePage(int index) override;
    int GetPageCount() const override { return pageCount_; }
    void RemoveAllPages() override;
    int GetActivePage() const override { return activePage_.load(); }
    void SetActivePage(int index) override;
    IBluRayMenuPage* GetPage(int index) const override;
    void SetSize(int width, int height) override;
    void SetFrameRate(double rate) override;
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    double GetFrameRate() const override { return frameRate_; }
    void SetAspect(int x, int y) override;
    int GetAspectX() const override { return aspectX_; }
    int GetAspectY() const override { return aspectY_; }
    void SetDisplay(IVisualDisplayImp* display) override { display_ = display; }

private:
    std::u16string xmlText_;
    std::unique_ptr<CBluRayMenuSimpleFactory> factory_;
    IVisualDisplayImp* display_ = nullptr;
    int pageCount_ = 0;
    std::atomic<int> activePage_{-1};
    std::vector<std::unique_ptr<IBluRayMenuPage>> pages_;
    int width_ = 1280;
    int height_ = 720;
    double frameRate_ = 25.0;
    int aspectX_ = 16;
    int aspectY_ = 9;
};

class CBluRayMenuPageSimple : public IBluRayMenuPage
{
public:
    CBluRayMenuPageSimple();
    ~CBluRayMenuPageSimple() override;

    // The topmost mask button under the point becomes the hot button.
    bool OnMouseMove(int x, int y) override;
    bool OnLeftButtonDown(int x, int y) override;
    bool OnLeftButtonUp(int x, int y) override;
    // The reserved handlers walk the mask buttons as the others do.
    bool OnReservedPointer(int x, int y) override;
    bool OnReservedPointerAfterUp(int x, int y) override;
    void Unload() override;
    void Load() override;
    std::unique_ptr<IBluRayMenuElement> Clone() const override;
    void DrawInRect(Gdiplus::Graphics*, double, int, int, int, int) override {}
    // Time -1 draws only the selected button's highlight.
    void Draw(Gdiplus::Graphics* graphics, double time) override;
    void Render(Gdiplus::Graphics* graphics, double time, int mode, double scale) override;
    void FromXml(const std::u16string& text) override;
    std::u16string ToXml() override;
    int GetKind() const override { return -1; }
    void SetMenu(IBluRayMenuImp* menu) override { menu_ = menu; }

    bool InsertButton(int index, std::unique_ptr<IBluRayMenuButton> button) override;
    bool AddButton(std::unique_ptr<IBluRayMenuButton> button) override;
    bool DeleteButton(int index) override;
    int GetButtonCount() const override { return buttonCount_; }
    IBluRayMenuButton* GetButton(int index) const override;
    int GetSelectedButton() const override { return selectedButton_; }
    void SetSelectedButton(int index) override;
    int GetHotButton() const override { return hotButton_; }
    int FindButtonByNumber(int number) const override;
    void MoveUp() override;
    void MoveDown() override;
    void MoveLeft() override;
    void MoveRight() override;
    void SetDuration(double seconds) override { duration_ = seconds; }
    double GetDuration() const override { return duration_; }
    void SetSoundXml(const std::u16string& text) override;
    std::u16string GetSoundXml() const override { return soundXml_; }
    IUnknown* GetSoundSource() const override { return soundSource_.Get(); }
    bool IsBackgroundVideo() const override { return backgroundVideo_; }
    bool IsPopUp() const override { return popUp_; }
    int GetTitle() const override { return title_; }
    int GetDefaultSelectedButton() const override { return defaultSelectedButton_; }

private:
    void OpenSoundSource(const std::u16string& multiSourceXml);
    void SelectFirstMask();
    // The first mask button from the top that answers the handler.
    int TopmostHit(int x, int y, bool (IBluRayMenuButton::*handler)(int, int)) const;

    std::u16string xmlText_;
    std::u16string soundXml_;
    Com::ComPtr<IUnknown> soundSource_;
    std::unique_ptr<CBluRayMenuSimpleFactory> factory_;
    IBluRayMenuImp* menu_ = nullptr;
    int buttonCount_ = 0;
    int selectedButton_ = -1;
    std::vector<std::unique_ptr<IBluRayMenuButton>> buttons_;
    double duration_ = 10.0;
    bool backgroundVideo_ = true;
    bool popUp_ = false;
    int title_ = 0;
    int hotButton_ = -1;
    int defaultSelectedButton_ = 0;
};

class CBluRayButtonSimple : public IBluRayMenuButton
{
public:
    CBluRayButtonSimple();
    ~CBluRayButtonSimple() override;

    // All three answer the hit test.
    bool OnMouseMove(int x, int y) override { return HitTest(x, y); }
    bool OnLeftButtonDown(int x, int y) override { return HitTest(x, y); }
    bool OnLeftButtonUp(int x, int y) override { return HitTest(x, y); }
    void Unload() override;
    void Load() override;
    std::unique_ptr<IBluRayMenuElement> Clone() const override;
    void DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top, int right,
                    int bottom) override;
    void Draw(Gdiplus::Graphics* graphics, double time) override;
    void Render(Gdiplus::Graphics* graphics, double time, int mode, double scale) override;
    void FromXml(const std::u16string& text) override;
    // The text as last read.
    std::u16string ToXml() override { return xmlText_; }
    int GetKind() const override { return kind_; }
    void SetMenu(IBluRayMenuImp* menu) override { menu_ = menu; }

    void SetRect(int left, int top, int right, int bottom, int resize) override;
    int GetIndex() const override { return index_; }
    IMenuButtonState* GetState(int which) const override;
    int GetActionType() const override { return actionType_; }
    int GetActionValue(int which) const override;
    int GetLeft() const override { return left_; }
    int GetTop() const override { return top_; }
    int GetRight() const override { return right_; }
    int GetBottom() const override { return bottom_; }
    void MoveUp() override { MoveTo(moveUp_); }
    void MoveDown() override { MoveTo(moveDown_); }
    void MoveLeft() override { MoveTo(moveLeft_); }
    void MoveRight() override { MoveTo(moveRight_); }
    int GetMoveUp() const override { return moveUp_; }
    int GetMoveDown() const override { return moveDown_; }
    int GetMoveLeft() const override { return moveLeft_; }
    int GetMoveRight() const override { return moveRight_; }
    int GetKey() const override { return key_; }
    int GetSelectedSoundId() const override { return selectedSoundId_; }
    int GetActivatedSoundId() const override { return activatedSoundId_; }
    Gdiplus::Bitmap* GetStateImage(double time, int which) override;
    void DrawHighlighted(Gdiplus::Graphics* graphics, double time) override;
    int GetDrawToBackgroundUpState() const override { return drawToBackgroundUpState_; }
    std::u16string GetPreviewFile() const override { return previewFile_; }

private:
    bool HitTest(int x, int y) const;
    void MoveTo(int number);

    std::u16string xmlText_;
    std::u16string effectsXml_;
    int kind_ = -1;
    int index_ = -1;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int resize_ = -1;
    IBluRayMenuImp* menu_ = nullptr;
    int actionType_ = -1;
    int actionLink_ = -1;
    int actionTitle_ = -1;
    int actionThird_ = -1;
    std::unique_ptr<IMenuButtonState> upState_;
    std::unique_ptr<IMenuButtonState> overState_;
    std::unique_ptr<IMenuButtonState> downState_;
    int moveUp_ = -1;
    int moveDown_ = -1;
    int moveLeft_ = -1;
    int moveRight_ = -1;
    int key_ = -1;
    int selectedSoundId_ = 255;
    int activatedSoundId_ = 255;
    int drawToBackgroundUpState_ = 1;
    std::u16string previewFile_;
};

} // namespace BluRayMenu

#pragma once

// The appearance states of menu buttons: a still picture rendered from an image-transform
// description, or a moving picture taken frame by frame from the XML video source. Pictures are
// made lazily, on first use.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "components/shared/MediaTransform.h"

#include "platform/com/ComPtr.h"

#include <memory>
#include <mutex>
#include <string>

struct IQivXMLVideoSource;

namespace BluRayMenu {

class CMenuElementStaticState;

// Sets every byte of the bitmap to 0 (transparent black) in its own pixel format.
void ClearPicture(Gdiplus::Bitmap* picture);

// Where a source of sw x sh goes in a w x h destination by fit mode (0 cover, 1 fit inside,
// 2 natural size), centred; false for other modes.
struct FitRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool FitPicture(int resize, int w, int h, int sw, int sh, FitRect& rect);

// Renders a static state's picture through the pipeline's picture renderer and hands it to the
// state.
class TaskImTransform : public IAsynTask
{
public:
    TaskImTransform(std::u16string transformsXml, std::u16string effectsXml, int width, int height,
                    CMenuElementStaticState* state);
    bool Run() override;

private:
    std::u16string transformsXml_;
    std::u16string effectsXml_;
    int width_;
    int height_;
    CMenuElementStaticState* state_;
};

class CMenuElementStaticState : public IMenuButtonState
{
public:
    CMenuElementStaticState() = default;
    ~CMenuElementStaticState() override = default;

    bool OnMouseMove(int, int) override { return false; }
    bool OnLeftButtonDown(int, int) override { return false; }
    bool OnLeftButtonUp(int, int) override { return false; }
    void Unload() override;
    void Load() override;
    std::unique_ptr<IBluRayMenuElement> Clone() const override;
    void DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top, int right,
                    int bottom) override;
    // Draws the picture when there is one; never renders.
    void Draw(Gdiplus::Graphics* graphics, double time) override;
    void Render(Gdiplus::Graphics* graphics, double time, int mode, double scale) override;
    void FromXml(const std::u16string& text) override;
    std::u16string ToXml() override { return {}; }
    int GetKind() const override { return -1; }
    void SetMenu(IBluRayMenuImp*) override {}

    void SetRect(int left, int top, int right, int bottom, int resize) override;
    void SetImage(std::unique_ptr<Gdiplus::Bitmap> picture) override;
    Gdiplus::Bitmap* GetImage(double time) override;
    void SetEffectsXml(const std::u16string& text) override { effectsXml_ = text; }

    const std::u16string& GetTransformsXml() const { return transformsXml_; }

private:
    void RenderPicture();

    std::u16string xmlText_;
    std::u16string transformsXml_;
    std::u16string effectsXml_;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int resize_ = -1;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    std::mutex lock_;
};

class CMenuElementVideoState : public IMenuButtonState
{
public:
    CMenuElementVideoState();
    ~CMenuElementVideoState() override;

    bool OnMouseMove(int, int) override { return false; }
    bool OnLeftButtonDown(int, int) override { return false; }
    bool OnLeftButtonUp(int, int) override { return false; }
    // Deletes the poster; the source stays open.
    void Unload() override;
    // Opens the source and takes the poster.
    void Load() override;
    std::unique_ptr<IBluRayMenuElement> Clone() const override;
    void DrawInRect(Gdiplus::Graphics* graphics, double time, int left, int top, int right,
                    int bottom) override;
    void Draw(Gdiplus::Graphics* graphics, double time) override;
    // Takes the frame for the time (a negative time catches up with a late clock) and draws it.
    void Render(Gdiplus::Graphics* graphics, double time, int mode, double scale) override;
    void FromXml(const std::u16string& text) override;
    std::u16string ToXml() override { return {}; }
    int GetKind() const override { return -1; }
    void SetMenu(IBluRayMenuImp* menu) override { menu_ = menu; }

    void SetRect(int left, int top, int right, int bottom, int resize) override;
    void SetImage(std::unique_ptr<Gdiplus::Bitmap> picture) override { poster_ = std::move(picture); }
    Gdiplus::Bitmap* GetImage(double) override { return nullptr; }
    void SetEffectsXml(const std::u16string& text) override { effectsXml_ = text; }

    const std::u16string& GetSourceXml() const { return sourceXml_; }
    IQivXMLVideoSource* GetSource() const { return source_.Get(); }
    Gdiplus::Bitmap* GetPoster() const { return poster_.get(); }
    // The last frame Render took, reused for the next one.
    Gdiplus::Bitmap* GetFrame() const { return frame_.get(); }

private:
    void OpenSource();
    // Takes the frame for time t into frame_; false when there is none to draw.
    void TakeFrame(double time);
    // The source's current frame at the state's size (into frame_ when reuse).
    bool ConvertCurrent(bool reuse, std::unique_ptr<Gdiplus::Bitmap>& into);
    void Advance();

    std::u16string xmlText_;
    std::u16string sourceXml_;
    std::u16string effectsXml_;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int resize_ = -1;
    Com::ComPtr<IQivXMLVideoSource> source_;
    double timeBase_ = 0;
    int furthestFrame_ = 0;
    std::unique_ptr<Gdiplus::Bitmap> poster_;
    std::unique_ptr<Gdiplus::Bitmap> frame_;
    IBluRayMenuImp* menu_ = nullptr;
    std::unique_ptr<MediaTransform> transform_;
};

} // namespace BluRayMenu

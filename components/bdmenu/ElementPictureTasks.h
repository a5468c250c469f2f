#pragma once

// The pictures that menu elements show, made by small tasks on the resource loader's thread (or
// on the drawing and build threads): the first frame of a state's video from the XML video
// source, and pictures drawn by the image-processing component from an image-processing
// description, with the state's own image-transform description applied afterwards. All of them
// end by turning a 32-bit media frame into a 32-bit ARGB bitmap.
//
// A description counts as present when it has at least 2 characters. Every failure is only a
// false answer (or no bitmap): the state keeps the picture it had. Nothing is shared between
// calls but the loader's caches and memory storage; COM is initialised by the calling thread.

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "platform/com/ComPtr.h"

#include <memory>
#include <string>

struct IQivXMLVideoSource;

namespace BluRayMenu {

// A description of at least 2 characters.
bool IsPresent(const std::u16string& text);

// A new 32-bit ARGB bitmap of the frame's size holding its pixels; a frame with a negative stride
// (stored bottom row first) ends upright. Null without a frame, for a frame whose stride is not
// width x 4 bytes or whose buffer holds less than width x height x 4 bytes, or when the bitmap
// cannot be made.
std::unique_ptr<Gdiplus::Bitmap> FrameToBitmap(IUnknown* frame);
// The same into the caller's bitmap of the frame's size; false when the copy was not made.
bool FrameToBitmap(IUnknown* frame, Gdiplus::Bitmap* bitmap);

// Applies a state's image-transform description to a frame through the image-processing
// component (the loader's memory storage and image files cache as further sources when set):
// into a new bitmap, or into the caller's. Fails (null, false) when the component cannot be
// made, the description is absent or refused, the run fails or gives no picture.
std::unique_ptr<Gdiplus::Bitmap> ApplyStateTransforms(const std::u16string& transformsXml, IUnknown* frame);
bool ApplyStateTransforms(const std::u16string& transformsXml, IUnknown* frame, Gdiplus::Bitmap* bitmap);

// The first picture of a video state's source: loads the source XML into a new XML video source
// (with the loader's video files cache), reads the picture at 0 s and gives it to the state. The
// source stays with the task for the state's owner to take.
class TaskXmlVideo : public IAsynTask
{
public:
    TaskXmlVideo(std::u16string sourceXml, IMenuButtonState* state);
    ~TaskXmlVideo() override;
    // False without a source XML, when the source cannot be made or load it, or when it has no
    // first picture.
    bool Run() override;
    IQivXMLVideoSource* GetSource() const { return source_.Get(); }

private:
    std::u16string sourceXml_;
    IMenuButtonState* state_; // not owned
    Com::ComPtr<IQivXMLVideoSource> source_;
};

// The element picture services of the build pipeline: a still state's picture drawn by the
// image-processing component from its generate description on an empty frame of the state's
// size, then its transforms applied (the untransformed picture when they fail); and effects
// applied to a picture the same way.
class ImTransformRenderer : public IElementPictureRenderer, public IEffectRenderer
{
public:
    // Null without a generate description, when the component cannot be made or refuses it, or
    // when the run gives no picture.
    std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string& generateXml,
                                                      const std::u16string& transformsXml, int width,
                                                      int height) override;
    bool RenderEffects(Gdiplus::Bitmap* source, const std::u16string& effectsXml,
                       std::unique_ptr<Gdiplus::Bitmap>& picture) override;
};

// A new 32-bit frame holding the bitmap's pixels, top row first; null when it cannot be made.
Com::ComPtr<IUnknown> BitmapToFrame(Gdiplus::Bitmap* bitmap);

// Makes the process's one ImTransformRenderer the picture and effect renderer, where none is set.
void InstallElementPictureServices();

} // namespace BluRayMenu

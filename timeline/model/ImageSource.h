#pragma once

// A source that shows a still picture, on a background colour, optionally cropped.

#include "timeline/model/Source.h"

#include "platform/com/OleAuto.h"
#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class ImageSource : public Source
{
public:
    // The crop rectangle in picture coordinates; one without a positive width or height means
    // no crop.
    struct Rect
    {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

    // Decodes the picture through the global image files cache to learn its size. Null on
    // failure, with hr: E_FAIL without a cache component, the cache's code when the picture
    // cannot be read, E_NOINTERFACE for an object that is no picture; 0 on success.
    static ImageSource* Create(const UnicodeString& fileName, HRESULT& hr);
    // From stored values; opens nothing.
    static ImageSource* FromValues(const UnicodeString& fileName, int width, int height);

    Source* Clone() override;
    // An empty video format of the picture's width and height.
    bool GetVideoFormat(IUnknown** out) override;
    // An empty audio format.
    bool GetAudioFormat(IUnknown** out) override;

    // Frees the string in *out and puts a copy of the file name there; nothing for a null out.
    void GetFileName(BSTR* out) const;
    const UnicodeString& FileName() const { return fileName_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBackColor() const { return backColor_; }
    void SetBackColor(int color);
    Rect GetRect() const { return rect_; }
    void SetRect(double left, double top, double right, double bottom);

private:
    ImageSource(const UnicodeString& fileName, int width, int height)
        : fileName_(fileName), width_(width), height_(height)
    {
    }

    UnicodeString fileName_;
    int width_ = 0;
    int height_ = 0;
    int backColor_ = 0;
    Rect rect_;
};

} // namespace TimeLineEditing

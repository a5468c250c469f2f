#pragma once

// A source that fills its clip with one colour, stored and passed on as handed over.

#include "timeline/model/Source.h"

namespace TimeLineEditing {

class ColorSource : public Source
{
public:
    // Opens nothing and always succeeds.
    static ColorSource* Create(int color);

    Source* Clone() override;
    // An empty video (audio) format object.
    bool GetVideoFormat(IUnknown** out) override;
    bool GetAudioFormat(IUnknown** out) override;

    int GetColor() const { return color_; }

private:
    explicit ColorSource(int color) : color_(color) {}

    int color_;
};

} // namespace TimeLineEditing

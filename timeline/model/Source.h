#pragma once

// The media behind a clip: a video file, an audio file, a still picture or a solid colour. A
// source is made detached by a factory or from stored values, then owned by exactly one clip
// (SetParent); only then do its setters announce their changes (OnSourceChange) to the clip's
// timeline. A source holds no outside object between calls: whatever it knows about its file
// beyond its own fields is asked again from the global files caches on every query.

#include "timeline/model/TimeLineObject.h"

#include "platform/com/ComInterfaces.h"

namespace TimeLineEditing {

class BaseLineObject;

class Source : public TimeLineObject
{
public:
    ~Source() override = default;

    // The owning clip; null while detached.
    TimeLineObject* GetParent() override;
    // A new detached source of the same class with the same stored values; it opens nothing.
    virtual Source* Clone() = 0;
    // False for a null out; otherwise *out is cleared and, on true, holds a new format object
    // (an IQivVideoFormat or IQivAudioFormat) that the caller releases.
    virtual bool GetVideoFormat(IUnknown** out) = 0;
    virtual bool GetAudioFormat(IUnknown** out) = 0;
    // Only the first call with no owner yet takes effect (true); later ones change nothing.
    virtual bool SetParent(BaseLineObject* clip);

protected:
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // OnSourceChange(this, before) when the source belongs to a timeline.
    void FireSourceChange(bool before);

private:
    BaseLineObject* parent_ = nullptr;
};

} // namespace TimeLineEditing

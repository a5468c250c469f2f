#pragma once

// A receiver of the model's global events.

#include "platform/com/OleAuto.h"

#include <typeinfo>

namespace TimeLineEditing {

class IGlobalEventsReceiver
{
public:
    virtual ~IGlobalEventsReceiver() = default;
    // A clip's source file name was read and its source is about to be made: the receiver may
    // replace the name (freeing the old string). sourceType is VideoSource, AudioSource or
    // ImageSource.
    virtual void OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType) = 0;
};

} // namespace TimeLineEditing

#pragma once

// One place of a movie description: what is shown (or which action runs) on which frames, at
// which depth, through which matrix.

#include "components/swf/MovieObjects.h"

#include "platform/swf/FSCoordTransform.h"

#include <optional>
#include <string>

namespace Core::Reelmint {

struct PlaceObject
{
    enum Kind
    {
        VideoPlace = 0,
        CharacterPlace = 2,
        ActionPlace = 4,
    };

    std::optional<MovieEntry> entry; // the entry as it was when the place was read
    std::u16string name;
    int begin = 0;
    int end = 0;
    int layer = -1;
    Kind kind = ActionPlace;
    transform::FSCoordTransform matrix;
};

} // namespace Core::Reelmint

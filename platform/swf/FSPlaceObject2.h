/*
 * Writes a flag byte that says which optional fields follow, then the depth and just those fields.
 * Unset optionals and an empty name take no space, so a Modify can carry a single change.
 */
#pragma once

#include "platform/swf/FSColorTransform.h"
#include "platform/swf/FSCoordTransform.h"
#include "platform/swf/FSMovieObject.h"

#include <optional>
#include <string>

namespace transform {

// PlaceObject2 (26): places a new character at a depth (New) or changes the one there (Modify).
class FSPlaceObject2 : public FSMovieObject
{
public:
    enum Place
    {
        New,
        Modify,
    };

    FSPlaceObject2(Place place, int depth) : FSMovieObject(26), place(place), depth(depth) {}
    const char* name() const override { return "FSPlaceObject2"; }
    void EncodeBody(FSCoder& coder) const override
    {
        // A New placement with a matrix and a name gives 0x20 + 0x04 + 0x02 = 0x26. Each flag's
        // condition must match the one guarding its field below, and the fields must keep their
        // order, or a reader misplaces all that follows.
        int flags = 0;
        flags |= name_.empty() ? 0 : 0x20;
        flags |= ratio ? 0x10 : 0;
        flags |= colorTransform ? 0x08 : 0;
        flags |= matrix ? 0x04 : 0;
        flags |= place == New ? 0x02 : 0;
        flags |= place == Modify ? 0x01 : 0;
        coder.WriteByte(flags);
        coder.WriteWord(depth);
        if (place == New) {
            coder.WriteWord(identifier);
        }
        if (matrix) {
            matrix->Encode(coder);
        }
        if (colorTransform) {
            colorTransform->Encode(coder);
        }
        if (ratio) {
            coder.WriteWord(*ratio);
        }
        if (!name_.empty()) {
            coder.WriteString(name_);
        }
    }
    void setName(std::string text) { name_ = std::move(text); }

    Place place;
    int depth;
    // Written for New alone; a Modify ignores it.
    int identifier = 0;
    std::optional<FSCoordTransform> matrix;
    std::optional<FSColorTransform> colorTransform;
    std::optional<int> ratio;

private:
    std::string name_;
};

} // namespace transform

#pragma once

// The registry of the library entries of a movie description by name (case-sensitive): shapes,
// images, videos and buttons, with their character identifiers. A later entry of the same name
// replaces the earlier one.

#include "platform/swf/FSMovieObject.h"

#include <map>
#include <string>

namespace Core::Reelmint {

struct MovieEntry
{
    enum Kind
    {
        Shape,
        Image,
        Video,
        Button,
    };

    const transform::FSMovieObject* definition = nullptr; // owned by the kit movie
    std::u16string name;
    int identifier = 0;
    Kind kind = Shape;
    int width = 0; // images: picture size in pixels
    int height = 0;
};

class MovieObjects
{
public:
    // Kept only with a name and an identifier above 0.
    void Add(const MovieEntry& entry);
    const MovieEntry* Find(const std::u16string& name) const;
    const MovieEntry* FindById(int identifier) const;
    void Clear();
    int Highest() const { return highest_; }

private:
    std::map<std::u16string, MovieEntry> entries_;
    int highest_ = -1;
};

} // namespace Core::Reelmint

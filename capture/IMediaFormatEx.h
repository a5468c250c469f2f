#pragma once

// A codec settings extension of a profile: works on the codec interface that its profile
// currently holds and resets that object's codec settings to the profile library's defaults.

namespace PX3 {

class IMediaFormatEx
{
public:
    virtual ~IMediaFormatEx() = default;
    // Writes the defaults one property at a time; a write is skipped while the profile holds no
    // interface of the kind, and refused writes are ignored.
    virtual void SetDefaults() = 0;
};

} // namespace PX3

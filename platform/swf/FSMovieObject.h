#pragma once

// A tag of a movie. Subclasses write the tag's body; the tag header (type and length, the short
// form for bodies under 63 bytes unless the tag asks for the long form) is written here.

#include "platform/swf/FSCoder.h"
#include "platform/win/Export.h"

namespace transform {

class PLATFORM_API FSMovieObject
{
public:
    explicit FSMovieObject(int type) : type_(type) {}
    virtual ~FSMovieObject();

    int getType() const { return type_; }
    virtual const char* name() const = 0;
    // The body length in bytes; by default the length of what EncodeBody writes.
    virtual int length() const;
    virtual void EncodeBody(FSCoder& coder) const = 0;
    // Header and body.
    virtual void encode(FSCoder& coder) const;
    // The header's length for a body of `bodyLength` bytes (2 or 6).
    int headerLength(int bodyLength) const;

protected:
    // Tags whose readers expect the long header whatever the body length.
    virtual bool longForm() const { return false; }
    void EncodeHeader(FSCoder& coder, int bodyLength) const;

private:
    int type_;
};

} // namespace transform

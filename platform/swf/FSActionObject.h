#pragma once

// One action record of an action list (DoAction, button condition actions): a code, and for
// codes from 0x80 up a 16-bit length and a payload.

#include "platform/swf/FSCoder.h"

#include <memory>
#include <vector>

namespace transform {

class FSActionObject
{
public:
    virtual ~FSActionObject() = default;
    virtual int getType() const = 0;
    virtual void Encode(FSCoder& coder) const = 0;
    virtual std::unique_ptr<FSActionObject> Clone() const = 0;
};

using FSActionList = std::vector<std::unique_ptr<FSActionObject>>;

// Writes the actions and the ActionEndFlag.
inline void EncodeActions(FSCoder& coder, const FSActionList& actions)
{
    for (const auto& action : actions) {
        action->Encode(coder);
    }
    coder.WriteByte(0);
}

} // namespace transform

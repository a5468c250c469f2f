#pragma once

// An action without payload (codes below 0x80).

#include "platform/swf/FSActionObject.h"

namespace transform {

class FSAction : public FSActionObject
{
public:
    enum Code
    {
        NextFrame = 0x04,
        PrevFrame = 0x05,
        Play = 0x06,
        Stop = 0x07,
        Pop = 0x17,
        CallFunction = 0x3D,
        CallMethod = 0x52,
    };

    explicit FSAction(int code) : code_(code) {}
    int getType() const override { return code_; }
    void Encode(FSCoder& coder) const override { coder.WriteByte(code_); }
    std::unique_ptr<FSActionObject> Clone() const override { return std::make_unique<FSAction>(code_); }

private:
    int code_;
};

} // namespace transform

/*
 * Encodes one push action holding a list of typed values. They are gathered in a separate coder
 * first, because the action's length comes before them, and they keep the order of the list, so
 * the last one ends on top of the stack.
 */
#pragma once

// ActionPush (0x96): values pushed on the stack, each a type byte and its value (string 0,
// boolean 5, integer 7).

#include "platform/swf/FSActionObject.h"

#include <string>
#include <variant>

namespace transform {

class FSPush : public FSActionObject
{
public:
    using Value = std::variant<std::string, bool, int32_t>;

    FSPush() = default;
    explicit FSPush(Value value) { values.push_back(std::move(value)); }
    int getType() const override { return 0x96; }
    void Encode(FSCoder& coder) const override
    {
        FSCoder payload;
        for (const Value& value : values) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                payload.WriteByte(0);
                payload.WriteString(*text);
            } else if (const auto* flag = std::get_if<bool>(&value)) {
                payload.WriteByte(5);
                payload.WriteByte(*flag ? 1 : 0);
            } else {
                payload.WriteByte(7);
                payload.WriteDWord(static_cast<uint32_t>(std::get<int32_t>(value)));
            }
        }
        coder.WriteByte(0x96);
        // The length leaves out the action byte and itself: pushing true gives 96 02 00 05 01.
        coder.WriteWord(static_cast<int>(payload.Position()));
        coder.WriteBytes(payload.Bytes());
    }
    std::unique_ptr<FSActionObject> Clone() const override { return std::make_unique<FSPush>(*this); }

    std::vector<Value> values;
};

} // namespace transform

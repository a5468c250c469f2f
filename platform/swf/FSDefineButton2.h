/*
 * Writes a button as two consecutive lists, its records and its events, joined by offsets that let
 * a reader skip from one event to the next. Both lists are filled by the caller before encoding.
 */
#pragma once

#include "platform/swf/FSButton.h"
#include "platform/swf/FSButtonEvent.h"
#include "platform/swf/FSMovieObject.h"

#include <vector>

namespace transform {

// DefineButton2 (34): button records, then condition actions, each led by the offset to the
// next (0 for the last).
class FSDefineButton2 : public FSMovieObject
{
public:
    FSDefineButton2(int identifier, bool trackAsMenu)
        : FSMovieObject(34), identifier(identifier), trackAsMenu(trackAsMenu)
    {
    }
    const char* name() const override { return "FSDefineButton2"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteByte(trackAsMenu ? 1 : 0);
        size_t offsetAt = coder.Position();
        coder.WriteWord(0);
        for (const FSButton& button : buttons) {
            button.Encode(coder);
        }
        coder.WriteByte(0); // CharacterEndFlag
        // The offset counts from its own field, so it includes those two bytes. Without events it
        // stays 0.
        if (!events.empty()) {
            coder.PatchWord(offsetAt, static_cast<int>(coder.Position() - offsetAt));
        }
        for (size_t i = 0; i < events.size(); ++i) {
            FSCoder event;
            events[i].EncodeBody(event);
            // The two added bytes are this field itself: a 10-byte event is led by 12, and the
            // last one by 0.
            coder.WriteWord(i + 1 < events.size() ? static_cast<int>(event.Position() + 2) : 0);
            coder.WriteBytes(event.Bytes());
        }
    }

    int identifier;
    bool trackAsMenu;
    std::vector<FSButton> buttons;
    std::vector<FSButtonEvent> events;
};

} // namespace transform

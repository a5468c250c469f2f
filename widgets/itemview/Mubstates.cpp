/*
 * Walks a fixed table and appends the word of each state in the set, so a set built as sfPressed
 * then sfSelected still gives "Selected.Pressed.".
 */
#include "widgets/itemview/Mubstates.h"

UnicodeString MubStateToNamePrefix(const MubStateFlags& AStates)
{
    static const struct
    {
        MubStateFlag flag;
        const char16_t* word;
    } kWords[] = {{sfSelected, u"Selected."},
                  {sfFocused, u"Focused."},
                  {sfActivated, u"Activated."},
                  {sfDisabled, u"Disabled."},
                  {sfPressed, u"Pressed."}};
    UnicodeString prefix;
    for (const auto& w : kWords) {
        if (AStates.Contains(w.flag)) {
            prefix += w.word;
        }
    }
    return prefix;
}

#pragma once

// The kinds of a selection change that the timeline controls announce while a selection is being
// changed, shared with the trim bar so that both controls' change events take the same type.

enum TQivTLSelChanging
{
    tscNone = 0,
    // The selection's start moved.
    tscStart = 1,
    // Its end moved.
    tscEnd = 2,
    // Its fade-in point moved.
    tscFadeIn = 3,
    // Its fade-out point moved.
    tscFadeOut = 4
};

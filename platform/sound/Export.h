#pragma once

// Symbols of the sound library are hidden unless marked; SOUND_API marks the ones the
// multimedia calls and the sound components call.
#define SOUND_API __attribute__((visibility("default")))

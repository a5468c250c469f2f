#pragma once

// What the player's objects need to know of a media file before they read it: its length, the
// size and rate of its first picture track, and which kinds of tracks it has.

#include <string>

struct Probe
{
    bool ok = false;
    double durationMs = 0;
    int width = 0;
    int height = 0;
    // Pictures a second of the first video track; 25 where the file does not tell.
    double frameRate = 25;
    bool audio = false;
    bool video = false;
};

// ok only for a regular file with a video or an audio track and a known, positive duration.
// Pictures are limited to 8192 pixels a side.
Probe ProbeFile(const std::u16string& path);

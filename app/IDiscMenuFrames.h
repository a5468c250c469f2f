#pragma once

// What the main window asks of its disc-menu frames (the menu presets, the menu editor, the work
// areas and the chapters). The window works without them: then these calls are not made.

class IDiscMenuFrames
{
public:
    // The video format index of the disc-menu project (held by the menu editor's builder).
    virtual void SetMenuVideoFormat(int index) = 0;

protected:
    ~IDiscMenuFrames() = default;
};

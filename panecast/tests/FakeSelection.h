#pragma once

// A double of the screen selection controller for the main window's tests: it keeps its
// rectangle and mode, raises the controller's events as the controller does (a mode change
// between OnModeChanging and OnModeChange, a new rectangle with OnRectChange, none in window
// picking), and notes the modes and edit-visual changes it was asked for.

#include "panecast/PanecastMainHooks.h"

#include "platform/vcl/WinMonitors.h"

#include <vector>

class FakeSelection final : public IPanecastSelection
{
public:
    TRect BoundsRect() const override { return rect; }
    void SetBoundsRect(const TRect& Rect) override
    {
        if (mode == smWindow || Rect == rect) {
            return;
        }
        rect = Rect;
        if (OnRectChange) {
            OnRectChange(nullptr);
        }
    }
    TSize MinSize() const override { return TSize(36, 36); }
    void SetPickCursor(TCursor) override {}
    TJEXSelectionMode Mode() const override { return mode; }
    void SetMode(TJEXSelectionMode Mode) override
    {
        if (Mode == mode) {
            return;
        }
        modes.push_back(Mode);
        if (OnModeChanging) {
            OnModeChanging(nullptr, Mode);
        }
        mode = Mode;
        if (OnModeChange) {
            OnModeChange(nullptr);
        }
    }
    TMonitor* GetMonitor() const override { return MonitorOfArea(rect); }
    HWND HoveredWindow() const override { return hovered; }
    bool EditVisible() const override { return editVisible; }
    void SetEditVisible(bool Visible) override
    {
        editVisibleCalls.push_back(Visible);
        editVisible = Visible;
    }
    TRect GetPositionHintRect() const override { return hints[0]; }
    TRect GetWidthHintRect() const override { return hints[1]; }
    TRect GetHeightHintRect() const override { return hints[2]; }

    TRect rect;
    TJEXSelectionMode mode = smNone;
    HWND hovered = nullptr;
    bool editVisible = true;
    TRect hints[3];
    std::vector<TJEXSelectionMode> modes;
    std::vector<bool> editVisibleCalls;
};

#pragma once

// The window's graphic panels as their tests build them: a panel in a 640 x 480 client area showing
// the 1280 x 960 design at half its size, with look-ups of its items and the steps of a click.

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <set>
#include <string>

struct HalfSizePanel
{
    // The panel is the owner's when one is given; otherwise the test frees it.
    explicit HalfSizePanel(TComponent* owner)
    {
        (void)Application;
        panel = new TQivGraphicPanel(owner);
        panel->SetBounds(0, 0, 640, 480);
        panel->SetStartWidth(1280);
        panel->SetStartHeight(960);
        panel->SetShowStyle(ssKeepAspect);
        panel->SetSmoothing(sqmHighQuality);
        panel->SetColor(clBlack);
    }

    TQivGraphicControl* Item(const char16_t* name) const
    {
        TQivGraphicControls* items = panel->GraphicControls();
        for (int i = 0; i < items->Count(); ++i) {
            if (items->GetGraphicControl(i)->Name() == name) {
                return items->GetGraphicControl(i);
            }
        }
        return nullptr;
    }
    // The names of the visible items.
    std::set<std::string> Shown() const
    {
        std::set<std::string> names;
        TQivGraphicControls* items = panel->GraphicControls();
        for (int i = 0; i < items->Count(); ++i) {
            if (items->GetGraphicControl(i)->Visible()) {
                names.insert(items->GetGraphicControl(i)->Name().ToUtf8());
            }
        }
        return names;
    }
    // Paints once, so that the captions' bounds are known as on the screen.
    void Paint()
    {
        TBitmap shot(640, 480);
        panel->GetSnapShot(&shot);
    }
    void Click(int x, int y)
    {
        panel->MouseMove(TShiftState(), x, y);
        panel->LeftButtonDown(x, y);
        panel->LeftButtonUp(x, y);
        panel->Click();
    }

    TQivGraphicPanel* panel = nullptr;
};

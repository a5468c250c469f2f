#pragma once

// The ready-made sub-control: a skinned push button with an optional icon (a picture from a
// graphic container, or a skin icon rectangle) and a caption. It captures the mouse on a press
// and reports presses, moves, releases, clicks, enters and leaves to its host. Its body is the
// skin rectangle "SubControls.Common.<skin prefix>.<states>Solid"; without skin data it is a grey
// box with a black frame.

#include "widgets/itemview/Mubgraphiccontainer.h"
#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstates.h"
#include "widgets/itemview/Mubsubcontrols.h"

#include "platform/vcl/Controls.h"

#include <memory>

class MubScButton : public MubSubControl
{
public:
    MubScButton();
    ~MubScButton() override;

    void Draw(MubDrawDescriptor* ADescriptor) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter(int X, int Y) override;
    void MouseLeave() override;
    void UpdateSkinData() override;

    // Draws the body into the descriptor's draw rectangle and reports its client rectangle as the
    // content rectangle; false, after drawing the plain grey box, when the skin cannot draw it.
    virtual bool DrawBackground(MubDrawDescriptor* ADescriptor, const MubStateFlags& AStates,
                                TRect& AContent);
    // Icon and caption placed together in the descriptor's draw rectangle by the alignment.
    virtual void DrawContent(MubDrawDescriptor* ADescriptor, const MubStateFlags& AStates);

    // Keeps one reference to the container (null allowed); the one held before is released.
    void SetGraphicContainer(MubGraphicContainer* Value);
    MubGraphicContainer* GetGraphicContainer() const { return FGraphicContainer; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetCaption(const UnicodeString& Value) { FCaption = Value; }
    const UnicodeString& GetCaption() const { return FCaption; }
    void SetSpacing(int32_t Value) { FSpacing = Value; }
    int32_t GetSpacing() const { return FSpacing; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetIconName(const UnicodeString& Value) { FIconName = Value; }
    const UnicodeString& GetIconName() const { return FIconName; }
    MubSkinPainter* GetBackgroundPainter() const { return FBackgroundPainter.get(); }
    MubSkinPainter* GetIconPainter() const { return FIconPainter.get(); }

    static const UnicodeString DefaultSkinPrefix;

private:
    MubStateFlags StatesIn(const TRect& R);
    // Sends a new description to the host and destroys it afterwards.
    void Send(MubScMouseEventDescription::EventKind AKind, TMouseButton Button, TShiftState Shift, int X,
              int Y);
    // The release happened where the press did, with the pointer still inside.
    bool IsClick();

    bool FEnabled = true;
    UnicodeString FCaption;
    int32_t FSpacing = 3;
    TAlignment FAlignment = taCenter;
    MubGraphicContainer* FGraphicContainer = nullptr;
    UnicodeString FIconName;
    std::unique_ptr<MubSkinPainter> FBackgroundPainter;
    std::unique_ptr<MubSkinPainter> FIconPainter;
};

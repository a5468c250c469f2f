#pragma once

// The skinned combo box: the class library's combo box (its list, keys and events, owner-drawn
// entries through OnDrawItem) with the closed box painted from the skin. The box's entry (a
// custom-control entry, "combobox" unless SkinDataName names another) gives the frame as a
// nine-part picture; its client rectangle, grown with the box, holds the shown entry and the
// drop-down button at its right end. The entry's font colour paints the text and the arrow. A frame
// that leaves right of the client a part at least as wide as the button (the suite's skins) draws
// the button with its arrow itself: that part is the button, the client holds only the entry, and
// the box paints no arrow of its own.
// Without a usable entry the box takes the plain look in the skin's (or the system's) colours.
// The edit part and the drop-down list take the skin's window colour as field and the entry's font
// colour (or the skin's window text colour) as text.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinCustomComboBox : public TComboBox, public TspSkinDataClient
{
public:
    explicit TspSkinCustomComboBox(TComponent* AOwner);
    ~TspSkinCustomComboBox() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    virtual void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    virtual void SetSkinDataName(const UnicodeString& Value);
    // Reads the entry again and repaints.
    void ChangeSkinData() override;

    // Whether the box paints from its entry now.
    bool Skinned() const;
    // Where the shown entry and the drop-down button lie at the current size.
    TRect ItemRect() const;
    TRect ButtonRect() const;
    // Whether the entry's frame draws the drop-down button (see above).
    bool SkinDrawsButton() const;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The entry with a picture whose area lies inside it, or none.
    const TspDataSkinCustomControl* UsableEntry(const QImage** Picture) const;
    // Gives the edit part (csDropDown, csSimple) the box's field and text colours.
    void ColourEditPart();
    // The entry's client rectangle grown to the box's size (the whole box less 2 without one).
    TRect ClientArea() const;

    TspSkinBinding skin_;
};

class PLATFORM_API TspSkinComboBox : public TspSkinCustomComboBox
{
public:
    explicit TspSkinComboBox(TComponent* AOwner) : TspSkinCustomComboBox(AOwner) {}
};

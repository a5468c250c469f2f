#pragma once

// The base of the skin pack's windowed controls: bound to a skin container, it finds its entry
// there by its SkinDataName and re-reads it whenever the container's skin changes (the
// container calls ChangeSkinData). Derived controls paint themselves from what GetSkinData found.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinControl : public TCustomControl, public TspSkinDataClient
{
public:
    explicit TspSkinControl(TComponent* AOwner);
    ~TspSkinControl() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    // Binds the control to the container (none: the plain look), then ChangeSkinData.
    virtual void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    // The IDName of the control's entry; ChangeSkinData follows.
    virtual void SetSkinDataName(const UnicodeString& Value);
    // Reads the entry again (GetSkinData) and repaints.
    void ChangeSkinData() override;
    // The index of the control's entry in the container, -1 without one.
    int ControlIndex() const { return FIndex; }

protected:
    // For derived controls that start with the IDName of their kind ("button" ...).
    TspSkinControl(TComponent* AOwner, const UnicodeString& ASkinDataName);

    // Finds the entry: FIndex becomes its index in the container (GetControlIndex), or -1 without
    // a container or an entry of that name.
    virtual void GetSkinData();
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The entry of the given kind, looked up by name now; none for a missing entry or one of
    // another kind.
    template <class T> T* SkinEntry() const { return skin_.Entry<T>(); }
    const QImage* SkinEntryPicture(const TspDataSkinControl* Entry) const
    {
        return skin_.EntryPicture(Entry);
    }
    // The container's colours, or the system colours without one.
    TspSkinColors SkinColors() const { return skin_.Colors(); }

    int FIndex = -1;

private:
    TspSkinBinding skin_;
};

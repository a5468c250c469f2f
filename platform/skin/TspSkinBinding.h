#pragma once

// What every skinned control holds: the container it paints from and the IDName of its entry.
// The control registers with the container (repainted when the skin changes, told when the
// container goes) and forwards its Notification here.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinBinding
{
public:
    TspSkinBinding(TControl* Control, const UnicodeString& DefaultName)
        : control_(Control), name_(DefaultName)
    {
    }
    ~TspSkinBinding()
    {
        if (skinData_) {
            skinData_->RemoveClient(control_);
            skinData_->RemoveFreeNotification(control_);
        }
    }
    TspSkinBinding(const TspSkinBinding&) = delete;
    TspSkinBinding& operator=(const TspSkinBinding&) = delete;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value)
    {
        if (skinData_ == Value) {
            return;
        }
        if (skinData_) {
            skinData_->RemoveClient(control_);
            skinData_->RemoveFreeNotification(control_);
        }
        skinData_ = Value;
        if (skinData_) {
            skinData_->AddClient(control_);
        }
        control_->Invalidate();
    }
    const UnicodeString& SkinDataName() const { return name_; }
    void SetSkinDataName(const UnicodeString& Value)
    {
        name_ = Value;
        control_->Invalidate();
    }
    // The entry of the given kind, or none (no container, no entry, an entry of another kind).
    template <class T> T* Entry() const
    {
        return skinData_ ? dynamic_cast<T*>(skinData_->GetControlByName(name_)) : nullptr;
    }
    // The entry's picture, or none.
    const QImage* EntryPicture(const TspDataSkinControl* Entry) const
    {
        return skinData_ && Entry ? skinData_->PictureImage(Entry->PictureIndex) : nullptr;
    }
    // The skin's colours, or the system colours without a container.
    TspSkinColors Colors() const { return skinData_ ? skinData_->SkinColors() : TspSkinColors(); }
    void Forget(TComponent* AComponent)
    {
        if (AComponent == skinData_) {
            skinData_ = nullptr;
        }
    }

private:
    TControl* control_;
    TspSkinData* skinData_ = nullptr;
    UnicodeString name_;
};

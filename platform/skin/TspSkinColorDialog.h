#pragma once

// The skin pack's colour dialog: the class library's colour dialog (its window through the dialog
// seam, its Color, custom colours and options) that also carries the skin containers of its form
// (SkinData) and of its controls (CtrlSkinData) and a Caption. A container that is freed is
// forgotten.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Export.h"

class PLATFORM_API TspSkinColorDialog : public TColorDialog
{
public:
    explicit TspSkinColorDialog(TComponent* AOwner);
    ~TspSkinColorDialog() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    TspSkinData* CtrlSkinData() const { return ctrlSkinData_; }
    void SetCtrlSkinData(TspSkinData* Value);
    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value) { caption_ = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Bind(TspSkinData*& Field, TspSkinData* Value);

    TspSkinData* skinData_ = nullptr;
    TspSkinData* ctrlSkinData_ = nullptr;
    UnicodeString caption_ = u"Color";
};

#pragma once

// The skinned edit boxes: a one-line edit that takes its frame and field from the skin's "edit"
// entry (the entry's nine-part picture at the edit's size, the active picture while it has the
// focus, the text inside the entry's client rectangle in its font colour) and keeps the plain
// edit look without a container, without the entry or with a damaged one. Callers subclass the
// edit through WindowProc as with any window; the skinned edit watches the focus in its own
// WndProc, after a replaced procedure has passed the message on.

#include "platform/skin/TspSkinBinding.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Export.h"

#include <QImage>

class PLATFORM_API TspSkinCustomEdit : public TEdit, public TspSkinDataClient
{
public:
    explicit TspSkinCustomEdit(TComponent* AOwner);
    ~TspSkinCustomEdit() override;

    TspSkinData* SkinData() const { return skin_.SkinData(); }
    // Binds the edit to the container (none: the plain look), then ChangeSkinData.
    void SetSkinData(TspSkinData* Value);
    const UnicodeString& SkinDataName() const { return skin_.SkinDataName(); }
    void SetSkinDataName(const UnicodeString& Value);
    // Reads the entry again and repaints.
    void ChangeSkinData() override;

    // Whether the edit paints from its entry now.
    bool Skinned() const { return skinned_; }
    // The entry's font (name, height, style) replaces the edit's own; on by default.
    bool UseSkinFont() const { return useSkinFont_; }
    void SetUseSkinFont(bool Value);
    // The edit takes the height of the entry's picture while skinned; on by default.
    bool UseSkinSize() const { return useSkinSize_; }
    void SetUseSkinSize(bool Value);
    // The height follows UseSkinSize.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // The background the edit draws its text on at its size: the entry's picture (the active
    // one while focused) when skinned, a null image otherwise.
    QImage BackgroundImage() const;

protected:
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BoundsChanged(bool SizeChanged) override;

private:
    void ApplyLook();

    TspSkinBinding skin_;
    bool skinned_ = false;
    bool useSkinFont_ = true;
    bool useSkinSize_ = true;
    bool focused_ = false;
};

class PLATFORM_API TspSkinEdit : public TspSkinCustomEdit
{
public:
    explicit TspSkinEdit(TComponent* AOwner);
};

// An edit that takes only what its EditMask lets through. The mask is the class library's
// edit-mask text: '0' a digit, '9' a digit or blank, 'L' a letter, 'A' a letter or digit, other
// characters literal; then ";" the save-literals flag and ";" the blank character ("99:99;1;_").
// A digit or letter as the blank shows as a space, so that typed characters equal to it are kept.
class PLATFORM_API TspSkinMaskEdit : public TspSkinCustomEdit
{
public:
    explicit TspSkinMaskEdit(TComponent* AOwner);

    const UnicodeString& EditMask() const { return editMask_; }
    void SetEditMask(const UnicodeString& Value);

private:
    UnicodeString editMask_;
};

#pragma once

// The colour scheme list: an editor for the colours of a sound waveform display. It lists the 14
// display elements with a swatch each, changes a colour through the skin pack's colour dialog,
// shows a sample waveform painted in the current colours, and keeps named schemes in the
// registry, one key per scheme under RegistryPath with one integer value per element. The scheme
// "Default Color Scheme" is created on first use and can be neither overwritten nor deleted. All
// child controls and the three small dialogs (save, overwrite question, message) are built here.

#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinColorDialog.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinListView.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <memory>

class TspDynamicSkinForm;

class TJEXColorLinks : public TCustomControl
{
public:
    static constexpr int ElementCount = 14;

    explicit TJEXColorLinks(TComponent* AOwner);
    ~TJEXColorLinks() override;

    // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE" (exactly); any other name is ignored. Nothing is
    // read again.
    const UnicodeString& RootKey() const { return rootKeyName_; }
    void SetRootKey(const UnicodeString& Value);
    HKEY RootKeyHandle() const { return rootKey_; }
    // Stores the path, reads the scheme names from it (creating the path and the default scheme
    // when missing) and draws the swatches again.
    const UnicodeString& RegistryPath() const { return registryPath_; }
    void SetRegistryPath(const UnicodeString& Value);
    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    TspSkinBorderStyle BorderStyle() const { return borderStyle_; }
    // Kept and handed to the main panel, which draws it.
    void SetBorderStyle(TspSkinBorderStyle Value);
    TspSkinPanel* MainPanel() const { return pnlMain_; }

    // The element colours in the order of the list.
    TColor ElementColor(int Index) const { return colors_.at(Index); }
    // The names read from the registry, the default scheme first.
    TStringList* SchemeNames() const { return schemeNames_.get(); }

    // The scheme chosen in the combo box: reads its colours (a scheme that lacks a value or holds
    // one with another type raises the registry's read error and leaves the colours unchanged).
    void SchemeChange();
    // "Change Color...": the colour dialog for the selected element.
    void ChangeColorClick();
    // "Ok" of the save dialog.
    void SaveOkClick();
    // Writes the current colours under Name, adding the name to the list when new.
    void SaveScheme(const UnicodeString& Name);
    // "Delete": removes the selected scheme unless it is the default one.
    void DeleteClick();
    // Paints the sample waveform in the current colours into the preview image.
    void DrawPreview();

    // The child controls, for the owner and for tests.
    TspSkinComboBox* SchemeBox() const { return cbSchemes_; }
    TspSkinListView* ElementList() const { return lvElements_; }
    TImage* Preview() const { return imgPreview_; }
    TCustomImageList* Swatches() const { return swatches_; }
    TspSkinButton* SaveAsButton() const { return btnSaveAs_; }
    TspSkinButton* DeleteButton() const { return btnDelete_; }
    TspSkinButton* ChangeColorButton() const { return btnChangeColor_; }
    TspSkinColorDialog* ColorDialog() const { return colorDialog_; }
    TForm* SaveDialog() const { return frmSave_; }
    TForm* QuestionDialog() const { return frmQuestion_; }
    TForm* MessageDialog() const { return frmMessage_; }
    TspSkinEdit* NameEdit() const { return edName_; }
    TspSkinStdLabel* MessageLabel() const { return lblMessage_; }

protected:
    void CreateWnd() override;

private:
    void BuildControls();
    TForm* MakeDialog(const UnicodeString& Name, const UnicodeString& Caption, int Width, int Height,
                      TspDynamicSkinForm*& SkinForm);
    void LoadSchemes();
    void UpdateSwatches();
    void PaintSwatch(TBitmap* Swatch, TColor Color) const;
    void ShowMessageBox(const UnicodeString& Text);
    bool Listed(const UnicodeString& Name) const;
    void WriteColors(const UnicodeString& Key);

    // The three dialogs and their skin forms.
    TspDynamicSkinForm* sfSave_ = nullptr;
    TspDynamicSkinForm* sfQuestion_ = nullptr;
    TspDynamicSkinForm* sfMessage_ = nullptr;
    TForm* frmSave_ = nullptr;
    TForm* frmQuestion_ = nullptr;
    TForm* frmMessage_ = nullptr;
    TspSkinPanel* pnlMain_ = nullptr;
    TspSkinGroupBox* gbScheme_ = nullptr;
    TspSkinPanel* pnlList_ = nullptr;
    TspSkinStdLabel* lblSave_ = nullptr;
    TspSkinStdLabel* lblQuestion_ = nullptr;
    TspSkinStdLabel* lblMessage_ = nullptr;
    TspSkinEdit* edName_ = nullptr;
    TspSkinButton* btnSaveOk_ = nullptr;
    TspSkinButton* btnSaveCancel_ = nullptr;
    TspSkinButton* btnQuestionOk_ = nullptr;
    TspSkinButton* btnQuestionCancel_ = nullptr;
    TspSkinButton* btnMessageOk_ = nullptr;
    TImage* imgPreview_ = nullptr;
    TspSkinButton* btnSaveAs_ = nullptr;
    TspSkinButton* btnDelete_ = nullptr;
    TspSkinButton* btnChangeColor_ = nullptr;
    TspSkinListView* lvElements_ = nullptr;
    TspSkinColorDialog* colorDialog_ = nullptr;
    TspSkinComboBox* cbSchemes_ = nullptr;
    TImageList* swatches_ = nullptr;
    std::unique_ptr<TStringList> schemeNames_;

    UnicodeString registryPath_;
    HKEY rootKey_ = HKEY_CURRENT_USER;
    UnicodeString rootKeyName_ = u"HKEY_CURRENT_USER";
    TspSkinData* skinData_ = nullptr;
    TspSkinBorderStyle borderStyle_ = sbsNone;
    std::array<TColor, ElementCount> colors_{};
};

#pragma once

// The skin form of Capstow's main window with one addition: it restores the window's state,
// position and size when the window is first shown and saves them when it is destroyed. It does
// not know where the values live: it hands every value, by name, to OnFormStateLoad and
// OnFormStateSave, whose handlers keep them (the main window keeps them in the registry).
//
// The values, all 32-bit integers: "WindowState" (0 normal, 1 minimised, 2 maximised), the
// restore rectangle as "Restore_Left", "Restore_Top", "Restore_Width", "Restore_Height", and the
// window's "Left", "Top", "Width", "Height". The load runs on the first WM_SHOWWINDOW the
// window procedure sees, before the window appears, so it shows up at once in its stored place.
// A window that was never shown saves nothing. User-interface thread only.

#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>

using TFormStateSaveEvent = std::function<void(const UnicodeString& ParamName, int ParamValue)>;
// ParamValue comes with the default and goes back with the stored value.
using TFormStateLoadEvent = std::function<void(const UnicodeString& ParamName, int& ParamValue)>;

class TspDynamicSkinFormSaveState : public TspDynamicSkinForm
{
public:
    // Puts NewWndProc in front of the owner form's window procedure (not in the form designer).
    explicit TspDynamicSkinFormSaveState(TComponent* AOwner);
    // Gives the form its window procedure back and saves the state, when it was loaded. The
    // window's place is read only while the form is whole: the main window frees this component
    // first thing in its destructor.
    ~TspDynamicSkinFormSaveState() override;

    TFormStateSaveEvent OnFormStateSave;
    TFormStateLoadEvent OnFormStateLoad;

    bool StateLoaded() const { return stateLoaded_; }

    // Default, or what OnFormStateLoad returns for Name.
    int LoadValue(const UnicodeString& Name, int Default);
    void SaveValue(const UnicodeString& Name, int Value);

private:
    void NewWndProc(TMessage& Message);
    void LoadState();
    void SaveState();
    TCustomForm* OwnerForm() const;

    bool stateLoaded_ = false;
    TWndMethod savedWndProc_;
    bool wndProcSaved_ = false;
};

#include "capstow/Dynamicskinformsavestate.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

namespace {

// The loaded position that means nothing stored, when only Left and Top are kept.
constexpr int kNoPosition = -10000;

} // namespace

TspDynamicSkinFormSaveState::TspDynamicSkinFormSaveState(TComponent* AOwner) : TspDynamicSkinForm(AOwner)
{
    TCustomForm* form = OwnerForm();
    if (form && !(ComponentState() & csDesigning)) {
        savedWndProc_ = form->WindowProc;
        wndProcSaved_ = true;
        form->WindowProc = [this](TMessage& Message) { NewWndProc(Message); };
    }
}

TspDynamicSkinFormSaveState::~TspDynamicSkinFormSaveState()
{
    if (ComponentState() & csDesigning) {
        return;
    }
    TCustomForm* form = OwnerForm();
    // A form already being destroyed has dropped its window procedure and its place.
    const bool formWhole = form && !(form->ComponentState() & csDestroying);
    if (formWhole && wndProcSaved_) {
        form->WindowProc = savedWndProc_;
    }
    if (formWhole && stateLoaded_) {
        SaveState();
    }
}

TCustomForm* TspDynamicSkinFormSaveState::OwnerForm() const
{
    return dynamic_cast<TCustomForm*>(Owner());
}

int TspDynamicSkinFormSaveState::LoadValue(const UnicodeString& Name, int Default)
{
    int value = Default;
    if (OnFormStateLoad) {
        OnFormStateLoad(Name, value);
    }
    return value;
}

void TspDynamicSkinFormSaveState::SaveValue(const UnicodeString& Name, int Value)
{
    if (OnFormStateSave) {
        OnFormStateSave(Name, Value);
    }
}

void TspDynamicSkinFormSaveState::NewWndProc(TMessage& Message)
{
    if (Message.Msg == WM_SHOWWINDOW && !stateLoaded_ && !(ComponentState() & csDesigning)) {
        LoadState();
    }
    if (savedWndProc_) {
        savedWndProc_(Message);
    }
}

void TspDynamicSkinFormSaveState::LoadState()
{
    stateLoaded_ = true;
    TCustomForm* form = OwnerForm();
    // A stored state outside 0 to 2 goes to the setter as it is.
    SetWindowState(TWindowState(LoadValue(u"WindowState", int(WindowState()))));
    if (!form) {
        return;
    }
    if (WindowState() == wsMaximized) {
        // The place the window returns to; the window's own place is not read.
        const int left = LoadValue(u"Restore_Left", 0);
        const int top = LoadValue(u"Restore_Top", 0);
        const int right = LoadValue(u"Restore_Width", 0) + left;
        const int bottom = LoadValue(u"Restore_Height", 0) + top;
        if (left != 0 || top != 0 || right != 0 || bottom != 0) {
            SetRestoreRect(TRect(left, top, right, bottom));
        }
        return;
    }
    // The forms of this class library do not size themselves to their contents, so only a form
    // whose frame lies over its client area keeps its size as designed.
    if (!SupportNCArea()) {
        const int left = LoadValue(u"Left", kNoPosition);
        const int top = LoadValue(u"Top", kNoPosition);
        if (left != kNoPosition) {
            form->SetLeft(left);
        }
        if (top != kNoPosition) {
            form->SetTop(top);
        }
        return;
    }
    const int left = LoadValue(u"Left", -1);
    const int top = LoadValue(u"Top", -1);
    const int width = LoadValue(u"Width", -1);
    const int height = LoadValue(u"Height", -1);
    if (left != -1 || top != -1 || width != -1 || height != -1) {
        form->SetBounds(left, top, width, height);
    }
}

void TspDynamicSkinFormSaveState::SaveState()
{
    TCustomForm* form = OwnerForm();
    const TRect restore = RestoreRect();
    SaveValue(u"WindowState", int(WindowState()));
    SaveValue(u"Restore_Left", restore.left);
    SaveValue(u"Restore_Top", restore.top);
    SaveValue(u"Restore_Width", restore.right - restore.left);
    SaveValue(u"Restore_Height", restore.bottom - restore.top);
    SaveValue(u"Left", form->Left());
    SaveValue(u"Top", form->Top());
    SaveValue(u"Width", form->Width());
    SaveValue(u"Height", form->Height());
}

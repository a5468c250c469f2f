// The published properties of the Dialogs unit.

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/PublishedProperties.h"
#include "platform/vcl/TypInfo.h"

// Makes the dialogs' properties reachable by name: it registers the element names of the two
// option enums, then builds one property table per dialog class, each naming its parent class.
// Values pass through the classes' own getters and setters.
void Platform::PublishDialogsProperties()
{
    // Names are matched to values by position alone, so this list must keep the enum's order:
    // ofEnableSizing is 19 in both.
    RegisterEnumType<TOpenOption>(
        u"TOpenOption",
        {u"ofReadOnly",         u"ofOverwritePrompt",    u"ofHideReadOnly",        u"ofNoChangeDir",
         u"ofShowHelp",         u"ofNoValidate",         u"ofAllowMultiSelect",    u"ofExtensionDifferent",
         u"ofPathMustExist",    u"ofFileMustExist",      u"ofCreatePrompt",        u"ofShareAware",
         u"ofNoReadOnlyReturn", u"ofNoTestFileCreate",   u"ofNoNetworkButton",     u"ofNoLongNames",
         u"ofOldStyleDialog",   u"ofNoDereferenceLinks", u"ofEnableIncludeNotify", u"ofEnableSizing",
         u"ofDontAddToRecent",  u"ofForceShowHidden"});
    RegisterEnumType<TColorDialogOption>(
        u"TColorDialogOption",
        {u"cdFullOpen", u"cdPreventFullOpen", u"cdShowHelp", u"cdSolidColor", u"cdAnyColor"});

    TPropertyTable<TCommonDialog, TComponent>();
    // Files is left out: it is a result that Execute fills.
    TPropertyTable<TOpenDialog, TCommonDialog>()
        .Add<&TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt>(u"DefaultExt")
        .Add<&TOpenDialog::FileName, &TOpenDialog::SetFileName>(u"FileName")
        .Add<&TOpenDialog::Filter, &TOpenDialog::SetFilter>(u"Filter")
        .Add<&TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex>(u"FilterIndex")
        .Add<&TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir>(u"InitialDir")
        .Add<&TOpenDialog::Options, &TOpenDialog::SetOptions>(u"Options")
        .Add<&TOpenDialog::Title, &TOpenDialog::SetTitle>(u"Title");
    // Declares no properties of its own; the parent argument ties it to TOpenDialog's.
    TPropertyTable<TSaveDialog, TOpenDialog>();
    // CustomColors has no setter here; its lines are changed through the list the getter returns,
    // which the dialog owns.
    TPropertyTable<TColorDialog, TCommonDialog>()
        .Add<&TColorDialog::Color, &TColorDialog::SetColor>(u"Color", TypeInfoColor())
        .Add<&TColorDialog::CustomColors>(u"CustomColors")
        .Add<&TColorDialog::Options, &TColorDialog::SetOptions>(u"Options");
}

#pragma once

// The common dialogs: choosing files to open or a file to save, and choosing a colour.
//
// Execute runs the dialog modally and answers whether the user confirmed it. The class library's
// own rules sit here: the filter and its 1-based index, the default extension, the overwrite
// prompt and the checks of ofFileMustExist / ofPathMustExist (a message, then the dialog again).
// The windows themselves (Qt's non-native file and colour dialogs) and the messages are reached
// through one seam, Platform::TDialogHost, which tests replace to answer without a window.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

enum TOpenOption : uint8_t
{
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

enum TColorDialogOption : uint8_t
{
    cdFullOpen,
    cdPreventFullOpen,
    cdShowHelp,
    cdSolidColor,
    cdAnyColor
};
using TColorDialogOptions = TSet<TColorDialogOption>;

namespace Platform {

enum class TFileDialogKind : uint8_t
{
    Open,
    Save
};

// What a file dialog is asked to show. Filters are (description, patterns) pairs, the patterns
// as the filter gives them ("*.jpg;*.jpeg").
struct TFileDialogRequest
{
    TFileDialogKind Kind = TFileDialogKind::Open;
    UnicodeString Title;
    std::vector<std::pair<UnicodeString, UnicodeString>> Filters;
    int FilterIndex = 1; // 1-based; 0 when there are no filters
    UnicodeString InitialDir;
    UnicodeString FileName; // the name shown in the name box (may hold a folder)
    bool MultiSelect = false;
    bool Resizable = true;
    bool ShowHidden = false;
};

// The user's answer: the chosen names (absolute, or relative to InitialDir) and the filter shown
// when the dialog was confirmed.
struct TFileDialogAnswer
{
    std::vector<UnicodeString> Files;
    int FilterIndex = 1;
};

struct TColorDialogRequest
{
    TColor Color = clBlack; // an RGB colour (system colours already resolved)
    std::array<TColor, 16> CustomColors{};
    bool FullOpen = false;
    // Where the dialog opens, from the screen rectangle it would take; unset: where the system
    // puts it.
    std::function<TRect(const TRect& Bounds)> Place;
};

struct TColorDialogAnswer
{
    TColor Color = clBlack;
    std::array<TColor, 16> CustomColors{};
};

enum class TDialogMessageKind : uint8_t
{
    // A warning with OK; the answer is ignored.
    Warning,
    // A question with Yes and No.
    YesNo
};

// The windows of the common dialogs. The process has one host; the default shows Qt's non-native
// dialogs on the user-interface thread. Each call runs modally and returns when the user has
// answered: false from a dialog means cancelled; Ask answers true for Yes (or OK).
class PLATFORM_API TDialogHost
{
public:
    virtual ~TDialogHost() = default;
    virtual bool RunFileDialog(const TFileDialogRequest& Request, TFileDialogAnswer& Answer) = 0;
    virtual bool RunColorDialog(const TColorDialogRequest& Request, TColorDialogAnswer& Answer) = 0;
    virtual bool Ask(TDialogMessageKind Kind, const UnicodeString& Caption, const UnicodeString& Text) = 0;
};

// The host the dialogs use now.
PLATFORM_API TDialogHost& DialogHost();
// Installs Host (not owned; null puts the default back) and returns the one it replaces (null
// when that was the default).
PLATFORM_API TDialogHost* SetDialogHost(TDialogHost* Host);

// The filter text split into (description, patterns) pairs; a description without patterns
// gets an empty pattern.
PLATFORM_API std::vector<std::pair<UnicodeString, UnicodeString>>
ParseDialogFilter(const UnicodeString& Filter);
// The extension of a filter's patterns without the dot: that of its first pattern "*.ext" whose
// extension has no wildcard; empty for "*.*", "*" and names without one.
PLATFORM_API UnicodeString FilterExtension(const UnicodeString& Patterns);

} // namespace Platform

class PLATFORM_API TCommonDialog : public TComponent
{
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // Runs the dialog modally; true when the user confirmed it.
    virtual bool Execute() = 0;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    void DoShow();
    void DoClose();
};

// Choosing existing files. After a confirmed Execute FileName is the first chosen file, Files all
// of them in the dialog's order (also a single one), and FilterIndex the filter then shown.
class PLATFORM_API TOpenDialog : public TCommonDialog
{
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    bool Execute() override;

    UnicodeString Filter() const { return filter_; }
    void SetFilter(const UnicodeString& Value) { filter_ = Value; }
    // 1-based, as in the class library; values out of range show the first filter.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int Value) { filterIndex_ = Value; }
    // Added to a chosen name without extension ("txt"; a leading dot is ignored). While it is not
    // empty, the shown filter's own extension takes its place when that filter names one.
    UnicodeString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const UnicodeString& Value) { defaultExt_ = Value; }
    UnicodeString FileName() const { return fileName_; }
    void SetFileName(const UnicodeString& Value) { fileName_ = Value; }
    TStrings* Files() const { return files_.get(); }
    UnicodeString InitialDir() const { return initialDir_; }
    void SetInitialDir(const UnicodeString& Value) { initialDir_ = Value; }
    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& Value) { title_ = Value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions Value) { options_ = Value; }

    // After the user confirmed a choice that passed the checks: false keeps the dialog open.
    TCloseQueryEvent OnCanClose;

protected:
    TOpenDialog(TComponent* AOwner, Platform::TFileDialogKind Kind);

private:
    // The chosen name completed and checked; false (after telling the user) sends the user back
    // to the dialog.
    bool Accept(const Platform::TFileDialogAnswer& Answer, std::vector<UnicodeString>& Files);
    UnicodeString Complete(const UnicodeString& Name, int FilterIndex) const;

    Platform::TFileDialogKind kind_;
    UnicodeString filter_;
    int filterIndex_ = 1;
    UnicodeString defaultExt_;
    UnicodeString fileName_;
    std::unique_ptr<TStringList> files_;
    UnicodeString initialDir_;
    UnicodeString title_;
    TOpenOptions options_ = TOpenOptions{ofHideReadOnly, ofEnableSizing};
};

// Choosing a name to save under; with ofOverwritePrompt an existing file is confirmed first
// ("<name> already exists.\nDo you want to replace it?"); No goes back to the dialog.
class PLATFORM_API TSaveDialog : public TOpenDialog
{
public:
    explicit TSaveDialog(TComponent* AOwner);
};

// Choosing a colour. CustomColors holds up to 16 lines "ColorA=RRGGBB" ... "ColorP=..." (the
// hexadecimal TColor value, blue in the high byte), given to the dialog and read back after it.
class PLATFORM_API TColorDialog : public TCommonDialog
{
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;

    bool Execute() override;

    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    TStrings* CustomColors() const { return customColors_.get(); }
    void SetCustomColors(TStrings* Value) { customColors_->Assign(Value); }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions Value) { options_ = Value; }
    // Where the dialog window goes, from the screen rectangle it would take (its size and Z order
    // stay); unset: where the system puts it. Runs after OnShow, once the window has its size.
    std::function<TRect(const TRect& Bounds)> OnPlace;

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_;
    TColorDialogOptions options_;
};

#include "platform/vcl/Dialogs.h"

#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

using namespace Platform;

namespace {

QString ToQ(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

UnicodeString FromQ(const QString& s)
{
    return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

// The window the dialogs belong to: the active form, else the main form (null without one).
QWidget* DialogParent()
{
    TCustomForm* form = Screen->ActiveForm();
    if (!form) {
        form = Application->MainForm();
    }
    return form && form->Visible() ? form->Widget() : nullptr;
}

// The default host: Qt's own (non-native) dialogs, modal to the active form.
class QtDialogHost final : public TDialogHost
{
public:
    bool RunFileDialog(const TFileDialogRequest& Request, TFileDialogAnswer& Answer) override
    {
        QFileDialog dialog(DialogParent(), ToQ(Request.Title));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // The class library asks about existing files itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        if (Request.ShowHidden) {
            dialog.setFilter(dialog.filter() | QDir::Hidden);
        }
        bool save = Request.Kind == TFileDialogKind::Save;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Existence is checked by the class library's rules after the dialog, so a typed name
        // comes back as typed; several names need Qt's multiple mode.
        dialog.setFileMode(Request.MultiSelect && !save ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
        dialog.setSizeGripEnabled(Request.Resizable);

        QStringList filters;
        for (const auto& [description, patterns] : Request.Filters) {
            QString masks = ToQ(patterns);
            masks.replace(u';', u' ');
            // Qt reads the patterns from the last parentheses; the description shows alone.
            filters << ToQ(description) + QStringLiteral(" (") + masks.simplified() + QChar(u')');
        }
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            int index =
                Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size() ? Request.FilterIndex : 1;
            dialog.selectNameFilter(filters.at(index - 1));
        }
        QString folder = ToQ(Request.InitialDir);
        if (!folder.isEmpty()) {
            dialog.setDirectory(folder);
        }
        if (!Request.FileName.IsEmpty()) {
            dialog.selectFile(ToQ(Request.FileName));
        }
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        Answer.Files.clear();
        for (const QString& f : dialog.selectedFiles()) {
            Answer.Files.push_back(FromQ(f));
        }
        Answer.FilterIndex =
            filters.isEmpty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (Answer.FilterIndex == 0 && !filters.isEmpty()) {
            Answer.FilterIndex = 1;
        }
        return !Answer.Files.empty();
    }

    bool RunColorDialog(const TColorDialogRequest& Request, TColorDialogAnswer& Answer) override
    {
        for (int i = 0; i < 16; ++i) {
            QColorDialog::setCustomColor(i, ToQColor(Request.CustomColors[static_cast<size_t>(i)]));
        }
        QColorDialog dialog(ToQColor(Request.Color), DialogParent());
        dialog.setOption(QColorDialog::DontUseNativeDialog, true);
        if (Request.Place) {
            dialog.adjustSize();
            const QRect g = dialog.frameGeometry();
            const TRect placed = Request.Place(TRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height()));
            dialog.move(placed.left, placed.top);
        }
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        QColor c = dialog.selectedColor();
        Answer.Color = static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
        for (int i = 0; i < 16; ++i) {
            QColor custom = QColorDialog::customColor(i);
            Answer.CustomColors[static_cast<size_t>(i)] =
                static_cast<TColor>(custom.red() | (custom.green() << 8) | (custom.blue() << 16));
        }
        return true;
    }

    bool Ask(TDialogMessageKind Kind, const UnicodeString& Caption, const UnicodeString& Text) override
    {
        if (Kind == TDialogMessageKind::Warning) {
            QMessageBox::warning(QApplication::activeModalWidget(), ToQ(Caption), ToQ(Text));
            return true;
        }
        return QMessageBox::warning(QApplication::activeModalWidget(), ToQ(Caption), ToQ(Text),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
};

TDialogHost*& InstalledHost()
{
    static TDialogHost* host = nullptr;
    return host;
}

bool HasWildcard(const UnicodeString& s)
{
    return s.Pos(u"*") > 0 || s.Pos(u"?") > 0;
}

// The name has an extension when its last part holds a dot followed by something.
bool HasExtension(const UnicodeString& Name)
{
    return !ExtractFileExt(ExtractFileName(Name)).IsEmpty();
}

UnicodeString Absolute(const UnicodeString& Name, const UnicodeString& Folder)
{
    if (Name.IsEmpty() || Name[1] == PathDelim) {
        return Name;
    }
    UnicodeString base = Folder.IsEmpty() ? GetCurrentDir() : Folder;
    return ExpandFileName(IncludeTrailingPathDelimiter(base) + Name);
}

const char16_t* const kCustomColorNames[16] = {
    u"ColorA", u"ColorB", u"ColorC", u"ColorD", u"ColorE", u"ColorF", u"ColorG", u"ColorH",
    u"ColorI", u"ColorJ", u"ColorK", u"ColorL", u"ColorM", u"ColorN", u"ColorO", u"ColorP"};

// A custom colour's hexadecimal text ("808022", "$808022" or "FFFFFFFF" for none); -1 when it
// is not a number.
TColor ParseHexColor(const UnicodeString& Text)
{
    std::string s = Text.ToUtf8();
    if (!s.empty() && s[0] == '$') {
        s.erase(0, 1);
    }
    if (s.empty() || s.size() > 8) {
        return -1;
    }
    uint32_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) {
            return -1;
        }
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<TColor>(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDialogHost& Platform::DialogHost()
{
    static QtDialogHost qtHost;
    TDialogHost* host = InstalledHost();
    return host ? *host : qtHost;
}

TDialogHost* Platform::SetDialogHost(TDialogHost* Host)
{
    TDialogHost* previous = InstalledHost();
    InstalledHost() = Host;
    return previous;
}

std::vector<std::pair<UnicodeString, UnicodeString>> Platform::ParseDialogFilter(const UnicodeString& Filter)
{
    std::vector<std::pair<UnicodeString, UnicodeString>> result;
    std::vector<UnicodeString> parts;
    UnicodeString rest = Filter;
    while (!rest.IsEmpty()) {
        int bar = rest.Pos(u"|");
        if (bar == 0) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.SubString(1, bar - 1));
        rest = rest.SubString(bar + 1, rest.Length() - bar);
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        result.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : UnicodeString());
    }
    return result;
}

UnicodeString Platform::FilterExtension(const UnicodeString& Patterns)
{
    UnicodeString first = Patterns;
    int semicolon = first.Pos(u";");
    if (semicolon > 0) {
        first = first.SubString(1, semicolon - 1);
    }
    first = Trim(first);
    if (first.Length() < 3 || first.SubString(1, 2) != u"*.") {
        return UnicodeString();
    }
    UnicodeString ext = first.SubString(3, first.Length() - 2);
    if (HasWildcard(ext) || ext.Pos(u".") > 0) {
        return UnicodeString();
    }
    return ext;
}

// ---------------------------------------------------------------------------------------------

void TCommonDialog::DoShow()
{
    if (OnShow) {
        OnShow(this);
    }
}

void TCommonDialog::DoClose()
{
    if (OnClose) {
        OnClose(this);
    }
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner, TFileDialogKind::Open) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, TFileDialogKind Kind)
    : TCommonDialog(AOwner), kind_(Kind), files_(std::make_unique<TStringList>())
{
}

TOpenDialog::~TOpenDialog() = default;

UnicodeString TOpenDialog::Complete(const UnicodeString& Name, int FilterIndex) const
{
    // A name ending in a dot asks for no extension at all; the dot itself is not kept.
    UnicodeString last = ExtractFileName(Name);
    if (last.Length() > 1 && last[last.Length()] == u'.' && last != u"..") {
        return Name.SubString(1, Name.Length() - 1);
    }
    UnicodeString ext = defaultExt_;
    while (!ext.IsEmpty() && ext[1] == u'.') {
        ext = ext.SubString(2, ext.Length() - 1);
    }
    if (ext.IsEmpty() || HasExtension(Name)) {
        return Name;
    }
    auto filters = ParseDialogFilter(filter_);
    if (FilterIndex >= 1 && FilterIndex <= static_cast<int>(filters.size())) {
        UnicodeString own = FilterExtension(filters[static_cast<size_t>(FilterIndex - 1)].second);
        if (!own.IsEmpty()) {
            ext = own;
        }
    }
    UnicodeString completed = Name + u"." + ext;
    // An open dialog keeps a name that exists as typed.
    if (kind_ == TFileDialogKind::Open && FileExists(Name) && !FileExists(completed)) {
        return Name;
    }
    return completed;
}

bool TOpenDialog::Accept(const TFileDialogAnswer& Answer, std::vector<UnicodeString>& Files)
{
    TDialogHost& host = DialogHost();
    Files.clear();
    for (const UnicodeString& typed : Answer.Files) {
        UnicodeString name = Complete(Absolute(typed, initialDir_), Answer.FilterIndex);
        if (name.IsEmpty()) {
            continue;
        }
        UnicodeString folder = ExtractFileDir(name);
        bool mustExistFolder = options_.Contains(ofPathMustExist) || options_.Contains(ofFileMustExist);
        if (mustExistFolder && !folder.IsEmpty() && !DirectoryExists(folder)) {
            host.Ask(TDialogMessageKind::Warning, title_.IsEmpty() ? UnicodeString(u"Save As") : title_,
                     folder + u"\nPath does not exist.\nCheck the path and try again.");
            return false;
        }
        if (options_.Contains(ofFileMustExist) && !FileExists(name)) {
            host.Ask(TDialogMessageKind::Warning, title_.IsEmpty() ? UnicodeString(u"Open") : title_,
                     ExtractFileName(name) + u"\nFile not found.\nCheck the file name and try again.");
            return false;
        }
        if (kind_ == TFileDialogKind::Save && options_.Contains(ofOverwritePrompt) && FileExists(name) &&
            !host.Ask(TDialogMessageKind::YesNo, u"Confirm Save As",
                      ExtractFileName(name) + u" already exists.\nDo you want to replace it?")) {
            return false;
        }
        Files.push_back(name);
    }
    if (Files.empty()) {
        return false;
    }
    if (OnCanClose) {
        bool canClose = true;
        OnCanClose(this, canClose);
        if (!canClose) {
            return false;
        }
    }
    return true;
}

bool TOpenDialog::Execute()
{
    TFileDialogRequest request;
    request.Kind = kind_;
    request.Title = title_;
    request.Filters = ParseDialogFilter(filter_);
    int count = static_cast<int>(request.Filters.size());
    request.FilterIndex = count == 0 ? 0 : filterIndex_ >= 1 && filterIndex_ <= count ? filterIndex_ : 1;
    request.InitialDir = initialDir_;
    request.FileName = fileName_;
    request.MultiSelect = options_.Contains(ofAllowMultiSelect);
    request.Resizable = options_.Contains(ofEnableSizing);
    request.ShowHidden = options_.Contains(ofForceShowHidden);

    DoShow();
    std::vector<UnicodeString> chosen;
    bool confirmed = false;
    TFileDialogAnswer answer;
    while (DialogHost().RunFileDialog(request, answer)) {
        if (Accept(answer, chosen)) {
            confirmed = true;
            break;
        }
        // Back to the dialog, showing what the user chose.
        if (!answer.Files.empty()) {
            request.FileName = answer.Files.front();
        }
        if (answer.FilterIndex >= 1 && answer.FilterIndex <= count) {
            request.FilterIndex = answer.FilterIndex;
        }
    }
    DoClose();
    if (!confirmed) {
        return false;
    }
    files_->Clear();
    for (const UnicodeString& f : chosen) {
        files_->Add(f);
    }
    fileName_ = chosen.front();
    if (count > 0) {
        filterIndex_ = answer.FilterIndex >= 1 && answer.FilterIndex <= count ? answer.FilterIndex : 1;
    }
    if (!options_.Contains(ofNoChangeDir)) {
        SetCurrentDir(ExtractFileDir(fileName_));
    }
    return true;
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner, TFileDialogKind::Save) {}

// ---------------------------------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), customColors_(std::make_unique<TStringList>())
{
}

TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute()
{
    TColorDialogRequest request;
    request.Color = ColorToRGB(color_);
    // Slots without a colour are white, as the system's dialog shows them.
    request.CustomColors.fill(clWhite);
    for (int i = 0; i < 16; ++i) {
        TColor c = ParseHexColor(customColors_->Values(kCustomColorNames[i]));
        if (c >= 0 && c <= 0xFFFFFF) {
            request.CustomColors[static_cast<size_t>(i)] = c;
        }
    }
    request.FullOpen = options_.Contains(cdFullOpen);
    request.Place = OnPlace;
    DoShow();
    TColorDialogAnswer answer;
    bool confirmed = DialogHost().RunColorDialog(request, answer);
    DoClose();
    if (!confirmed) {
        return false;
    }
    color_ = answer.Color & 0xFFFFFF;
    customColors_->Clear();
    for (int i = 0; i < 16; ++i) {
        customColors_->Add(
            UnicodeString(kCustomColorNames[i]) + u"=" +
            IntToHex(static_cast<int>(answer.CustomColors[static_cast<size_t>(i)] & 0xFFFFFF), 6));
    }
    return true;
}

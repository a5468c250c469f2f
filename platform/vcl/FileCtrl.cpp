#include "platform/vcl/FileCtrl.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellBrowse.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QString>

namespace {

QString ToQt(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

UnicodeString FromQt(const QString& s)
{
    return UnicodeString(
        std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

class FolderDialog final : public QFileDialog, public TBrowseFolderDialog
{
public:
    FolderDialog(const UnicodeString& caption, TBrowseFolderCallback callback)
        : QFileDialog(QApplication::activeWindow(), ToQt(caption)), callback_(std::move(callback))
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::ShowDirsOnly, true);
        setFileMode(QFileDialog::Directory);
        setAcceptMode(QFileDialog::AcceptOpen);
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("browseFolderStatus"));
        if (layout()) {
            layout()->addWidget(status_);
        }
        connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { Changed(path); });
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) { Changed(path); });
    }

    void Start()
    {
        if (callback_) {
            callback_(*this, bfeInitialized, UnicodeString());
        }
    }

    void EnableOK(bool enabled) override
    {
        okAllowed_ = enabled;
        if (QPushButton* ok = OkButton()) {
            ok->setEnabled(enabled);
        }
    }
    void SetStatusText(const UnicodeString& text) override { status_->setText(ToQt(text)); }
    void SetSelection(const UnicodeString& path) override
    {
        QFileInfo info(ToQt(path));
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            Changed(info.absoluteFilePath());
        }
    }
    void SetTopMost() override { setWindowFlag(Qt::WindowStaysOnTopHint, true); }

    UnicodeString Chosen() const
    {
        QStringList files = selectedFiles();
        return files.isEmpty() ? UnicodeString() : FromQt(files.first());
    }

protected:
    void accept() override
    {
        if (!okAllowed_) {
            return; // the callback refused the selection
        }
        QFileDialog::accept();
    }

private:
    void Changed(const QString& path)
    {
        if (!callback_) {
            return;
        }
        // The dialog re-enables OK on its own as the selection changes; the callback decides.
        okAllowed_ = true;
        QFileInfo info(path);
        callback_(*this, bfeSelChanged, info.isDir() ? FromQt(info.absoluteFilePath()) : UnicodeString());
    }

    QPushButton* OkButton() const
    {
        auto* box = findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }

    TBrowseFolderCallback callback_;
    QLabel* status_ = nullptr;
    bool okAllowed_ = true;
};

} // namespace

bool SelectDirectory(const UnicodeString& Caption, const UnicodeString& Root, UnicodeString& Directory)
{
    return SelectDirectory(Caption, Root, Directory, nullptr);
}

bool SelectDirectory(const UnicodeString& Caption, const UnicodeString&, UnicodeString& Directory,
                     TBrowseFolderCallback Callback)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    FolderDialog dialog(Caption, std::move(Callback));
    if (!Directory.IsEmpty()) {
        dialog.setDirectory(ToQt(Directory));
    }
    dialog.Start();
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    UnicodeString chosen = dialog.Chosen();
    if (chosen.IsEmpty()) {
        return false;
    }
    Directory = chosen;
    return true;
}

namespace {

UnicodeString PathOfList(PCIDLIST_ABSOLUTE list)
{
    WCHAR path[MAX_PATH] = {};
    return list != nullptr && SHGetPathFromIDListW(list, path) ? UnicodeString(path) : UnicodeString();
}

// The shell's folder browser over the class library's folder dialog: the callback's messages come
// from the dialog's events, and what the callback sends to the browser's window steers the dialog.
PIDLIST_ABSOLUTE RunShellFolderBrowser(BROWSEINFOW& request)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    FolderDialog* open = nullptr;
    HWND window = AllocateHWnd([&open](TMessage& message) {
        message.Result = 0;
        if (open == nullptr) {
            return;
        }
        switch (message.Msg) {
        case BFFM_SETSELECTIONW:
            // wParam TRUE: lParam is a path; FALSE: an item-id list.
            open->SetSelection(message.WParam
                                   ? UnicodeString(reinterpret_cast<LPCWSTR>(message.LParam))
                                   : PathOfList(reinterpret_cast<PCIDLIST_ABSOLUTE>(message.LParam)));
            break;
        case BFFM_ENABLEOK:
            open->EnableOK(message.LParam != 0);
            break;
        case BFFM_SETSTATUSTEXTW:
            open->SetStatusText(message.LParam ? UnicodeString(reinterpret_cast<LPCWSTR>(message.LParam))
                                               : UnicodeString());
            break;
        default:
            break;
        }
    });
    TBrowseFolderCallback callback;
    if (request.lpfn != nullptr) {
        callback = [&request, window](TBrowseFolderDialog&, TBrowseFolderEvent event,
                                      const UnicodeString& path) {
            if (event == bfeInitialized) {
                request.lpfn(window, BFFM_INITIALIZED, 0, request.lParam);
                return;
            }
            PIDLIST_ABSOLUTE list = path.IsEmpty() ? nullptr : ILCreateFromPathW(path.c_str());
            request.lpfn(window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), request.lParam);
            ILFree(list);
        };
    }
    PIDLIST_ABSOLUTE chosen = nullptr;
    {
        FolderDialog dialog(request.lpszTitle ? UnicodeString(request.lpszTitle) : UnicodeString(), callback);
        open = &dialog;
        dialog.Start();
        if (dialog.exec() == QDialog::Accepted) {
            const UnicodeString path = dialog.Chosen();
            if (!path.IsEmpty()) {
                chosen = ILCreateFromPathW(path.c_str());
            }
            if (chosen != nullptr && request.pszDisplayName != nullptr) {
                QString name = QFileInfo(ToQt(path)).fileName();
                if (name.isEmpty()) {
                    name = ToQt(path);
                }
                const int units = std::min<int>(static_cast<int>(name.size()), MAX_PATH - 1);
                std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), units, request.pszDisplayName);
                request.pszDisplayName[units] = 0;
            }
        }
        open = nullptr;
    }
    DeallocateHWnd(window);
    request.iImage = chosen != nullptr ? 3 : request.iImage; // the closed folder of the system image list
    return chosen;
}

} // namespace

namespace Platform {

void InstallFolderBrowser()
{
    SetFolderBrowserHost(RunShellFolderBrowser);
}

} // namespace Platform

#include "platform/vcl/FileCtrl.h"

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

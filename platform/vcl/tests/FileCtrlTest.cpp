#include "platform/vcl/FileCtrl.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Scratch(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
    fs::create_directories(path);
    return fs::canonical(path).string();
}

// Runs steps against the open dialog once the modal loop has started.
void WhenOpen(std::function<void(QFileDialog&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}

QPushButton* Ok(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

TEST(FileCtrlTest, TheCallbackDecidesWhetherAFolderMayBeChosen)
{
    std::string start = Scratch("filectrl-start");
    std::string refused = Scratch("filectrl-refused");
    std::string accepted = Scratch("filectrl-accepted");
    std::vector<std::string> seen;
    bool initialised = false;
    auto callback = [&](TBrowseFolderDialog& d, TBrowseFolderEvent event, const UnicodeString& path) {
        if (event == bfeInitialized) {
            initialised = true;
            d.SetTopMost();
            return;
        }
        seen.push_back(path.ToUtf8());
        if (path.ToUtf8() == refused) {
            d.EnableOK(false);
        } else {
            d.SetStatusText(path);
        }
    };
    WhenOpen([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick a folder"));
        dialog.setDirectory(QString::fromStdString(refused));
        emit dialog.currentChanged(QString::fromStdString(refused));
        ASSERT_NE(Ok(dialog), nullptr);
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        static_cast<QDialog&>(dialog).accept(); // refused: the dialog stays open
        EXPECT_TRUE(dialog.isVisible());
        dialog.setDirectory(QString::fromStdString(accepted));
        emit dialog.currentChanged(QString::fromStdString(accepted));
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("browseFolderStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text().toStdString(), accepted);
        dialog.selectFile(QString::fromStdString(accepted));
        static_cast<QDialog&>(dialog).accept();
    });
    UnicodeString folder(start);
    ASSERT_TRUE(SelectDirectory(u"Pick a folder", u"", folder, callback));
    EXPECT_TRUE(initialised);
    EXPECT_EQ(folder.ToUtf8(), accepted);
    EXPECT_NE(std::find(seen.begin(), seen.end(), refused), seen.end());
}

TEST(FileCtrlTest, CancelLeavesTheFolderUnchanged)
{
    WhenOpen([](QFileDialog& dialog) { dialog.reject(); });
    UnicodeString folder(u"/unchanged");
    EXPECT_FALSE(SelectDirectory(u"Pick", u"", folder));
    EXPECT_EQ(folder, u"/unchanged");
}

} // namespace

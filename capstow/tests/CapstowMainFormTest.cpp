// Capstow's main window as start-up makes it: the stored language, the log switch, the close
// button of a calling program, the caption and the output path.

#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char16_t* const kShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class CapstowMainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LanguageData) {
            Application->CreateForm(LanguageData);
        }
        if (!XUQivUseful) {
            Application->CreateForm(XUQivUseful);
        }
        CapstowArguments().clear();
    }
    void TearDown() override { CapstowArguments().clear(); }
};

TEST_F(CapstowMainFormTest, TheStoredLanguageIsSelectedAndOneOutOfRangeSelectsTheFirst)
{
    ASSERT_EQ(LanguageData->LangDispatcher->NumOfLanguages(), 13);
    const struct
    {
        int curLang;
        int active;
    } cases[] = {{12, 13}, {13, 1}, {4, 5}, {-1, 1}};
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    for (const auto& c : cases) {
        program.WriteInteger(u"CurLang", c.curLang);
        auto* form = new TCapstowMainForm(nullptr);
        EXPECT_EQ(LanguageData->LangDispatcher->ActiveLanguage(), c.active) << c.curLang;
        delete form;
    }
    EXPECT_FALSE(XUQivUseful->IsLogOpen()) << "logging is off without the switch";
}

TEST_F(CapstowMainFormTest, LogCloseButtonCaptionAndOutputPath)
{
    TestSupport::ScratchFolder videos("my-video");
    QivRegistry shell(HKEY_CURRENT_USER, kShellFolders);
    shell.WriteString(u"My Video", UnicodeString(videos.Path().string()));
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    program.WriteString(u"InitCaptureDir", u"/no/such/folder/");
    program.WriteString(u"InitCaptureFile", u"clip.avi");
    CapstowArguments() = {u"-filename", u"x.avi", u"-log", u"-buttonclose:  Back to Cutlane  "};

    const UnicodeString logFolder = GetLogFolder();
    ASSERT_FALSE(DirectoryExists(logFolder));
    auto* form = new TCapstowMainForm(nullptr);
    EXPECT_TRUE(DirectoryExists(logFolder)) << "made with its parents";
    EXPECT_TRUE(XUQivUseful->IsLogOpen());
    EXPECT_TRUE(form->PanelForeignButtons->Visible());
    EXPECT_EQ(form->ButtonClose->Caption(), u"Back to Cutlane");
    EXPECT_EQ(form->Caption(), u"Qiv Capstow");
    EXPECT_EQ(Application->Title(), u"Qiv Capstow");
    form->DeviceTypeName = u"Web Cam";
    form->DeviceName = u"  Desk camera ";
    form->UpdateCaption();
    EXPECT_EQ(form->Caption(), u"Qiv Capstow (Web Cam - Desk camera)");

    // The stored folder is gone: "My Video" without the stored name.
    form->InitializeCapture();
    EXPECT_EQ(form->EditFilePath->Text(), UnicodeString(videos.Path().string()) + u"/");
    program.WriteString(u"InitCaptureDir", UnicodeString(videos.Path().string()) + u"/");
    form->InitializeCapture();
    EXPECT_EQ(form->EditFilePath->Text(), UnicodeString(videos.Path().string()) + u"/clip.avi");
    delete form;

    std::ifstream in((logFolder + u"/Capstow.log").ToUtf8(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Created main form.\r\n"), std::string::npos) << log;
}

} // namespace

// The burner window read as its users see it, in both of the suite's skins, on a scripted writer
// with a blank disc and two folders to burn: every text stands out from what is under it and
// shows whole; the pictures are kept.

#include "platterly/TfrmMain.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platterly/BurnArguments.h"
#include "platterly/tests/ScriptedWriter.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using BurnerTest::ScriptedWriter;

class PlatterlyContrast : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Application->Initialize();
    }

    void SetUp() override
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        if (!SkinData) {
            Application->CreateForm(SkinData);
        }
        writer_ = new ScriptedWriter();
        ASSERT_EQ(RegisterActiveObject(static_cast<IDataWriter4*>(writer_), CLSID_DataWriter4,
                                       ACTIVEOBJECT_STRONG, &cookie_),
                  S_OK);
        BurnJobs = &jobs_;
        for (const char* name : {"First", "Second"}) {
            std::filesystem::create_directories(scratch_.Path() / name);
            std::ofstream(scratch_.Path() / name / "file.dat") << name;
            jobs_.push_back({UnicodeString((scratch_.Path() / name).string().c_str()) + u"/", BurnKindData});
        }
    }

    void TearDown() override
    {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(SkinData->GlobalStoredSkin);
        RevokeActiveObject(cookie_, nullptr);
        writer_->Release();
        BurnJobs = nullptr;
        LanguageData = nullptr;
    }

    TestSupport::ScratchFolder scratch_{"burncontrast"};
    std::vector<TBurnJob> jobs_;
    std::unique_ptr<TLanguageData> language_;
    ScriptedWriter* writer_ = nullptr;
    DWORD cookie_ = 0;
};

TEST_F(PlatterlyContrast, TheBurnerWindowIsReadableAndUncutInBothSkins)
{
    const struct
    {
        const char* name;
        TspCompressedStoredSkin* skin;
    } skins[] = {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
    for (const auto& s : skins) {
        SCOPED_TRACE(s.name);
        SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
        auto window = std::make_unique<TfrmMain>(nullptr);
        window->LoadOptions();
        window->Timer1Timer(nullptr);
        window->Show();
        TestSupport::TextRecorder texts;
        texts.PaintWhole(window.get());
        EXPECT_FALSE(texts.Texts().empty());
        for (const std::string& fault : texts.Faults()) {
            ADD_FAILURE() << fault;
        }
        const std::string path =
            TestSupport::ArtifactFolder() + "/contrast-platterly-main-" + s.name + ".png";
        EXPECT_TRUE(texts.SaveScreenshot(window.get(), path)) << path;
    }
}

} // namespace

/*
 * Checks which of two stored skins TSkinData applies, what each skin contains, and which pack of
 * interface texts goes with the active language. A test first sets its inputs (registry values
 * and, for the skin choice, the ORBELLE_WINVER variable), then builds a TLanguageData and after it
 * a TSkinData, whose constructor acts on them. The results are read through GlobalSkinData, which
 * refers to one of the stored skins and to the text pack. The last two tests cover a damaged skin
 * file and a language that has no pack.
 */
#include "foundation/TSkinData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class TSkinDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application->Initialize();
        // Also cleared before the test, so that values left by an interrupted run cannot decide
        // the skin or the language.
        Clear();
    }
    void TearDown() override
    {
        Clear();
        // The variable belongs to the whole process; left set, it would give later tests the
        // Windows version of the last case, 5.1.2600.
        unsetenv("ORBELLE_WINVER");
    }
    static void Clear()
    {
        QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).DeleteValue(u"CurLang");
        QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).DeleteValue(u"SkinFrame");
    }
    // The translation module first, as at start-up, then the skin module.
    std::unique_ptr<TSkinData> Create(int CurLang = 0)
    {
        QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", CurLang);
        language = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/program");
        LanguageData = language.get();
        return std::make_unique<TSkinData>(nullptr);
    }

    // Owned here because LanguageData only points to it. Create replaces the object, so a skin
    // module should be gone before the next Create; the loop body and the inner blocks below end
    // each module's life in time.
    std::unique_ptr<TLanguageData> language;
};

TEST_F(TSkinDataTest, TheStoredSkinFollowsTheWindowsVersionAndSkinFrame)
{
    struct Case
    {
        const char* winver;
        int skinFrame; // -1: absent
        bool skinnedFrames;
        bool windows11Skin;
    };
    // The Windows 11 skin needs three things at once: build 22000 or later, no server product, and
    // frames left to Windows. So 10.0.22631 with SkinFrame 1 gets the common skin, and so does
    // 10.0.26100 with the server suffix. Without a SkinFrame value the version decides about the
    // frames: skinned for 5.1, drawn by Windows for 6.1 and 10.0.
    const Case cases[] = {
        {"10.0.22631", -1, false, true},         // Windows 11, frames by Windows
        {"10.0.22000", -1, false, true},         // the first Windows 11 build
        {"10.0.22631", 1, true, false},          // Windows 11 with skinned frames
        {"10.0.21999", -1, false, false},        // the last build before Windows 11
        {"10.0.19045", -1, false, false},        // Windows 10
        {"10.0.20348.server", -1, false, false}, // Windows Server 2022
        {"10.0.26100.server", -1, false, false}, // a server product of the Windows 11 line
        {"6.1.7601", -1, false, false},          // Windows 7: frames by Windows by default
        {"5.1.2600", -1, true, false},           // Windows XP: skinned frames by default
        {"5.1.2600", 0, false, false},
    };
    for (const Case& c : cases) {
        setenv("ORBELLE_WINVER", c.winver, 1);
        if (c.skinFrame >= 0) {
            QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteBool(u"SkinFrame", c.skinFrame == 1);
        } else {
            // The value of an earlier case has to go: the third case writes 1, and the fourth,
            // which expects the default, would otherwise still find it and report skinned frames.
            QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).DeleteValue(u"SkinFrame");
        }
        auto skin = Create();
        EXPECT_EQ(skin->GlobalSkinData->SkinnableForm(), c.skinnedFrames) << c.winver;
        // Compares pointers, that is, which of the module's two stored skin objects is in use, not
        // what they contain.
        EXPECT_EQ(skin->GlobalSkinData->CompressedStoredSkin(),
                  c.windows11Skin ? skin->GlobalStoredSkin11 : skin->GlobalStoredSkin)
            << c.winver;
    }
}

TEST_F(TSkinDataTest, TheTwoSkinsDifferOnlyInThePopUpPicturesAndTheMenuHighlight)
{
    auto skin = Create();
    TspSkinData* data = skin->GlobalSkinData;
    ASSERT_FALSE(data->Empty());
    EXPECT_EQ(skin->GlobalStoredSkin->Description(), u"Common Flat skin");
    EXPECT_EQ(skin->GlobalStoredSkin11->Description(), u"Alternative skin for Windows 11");
    // Recorded while the common skin is loaded. The same count after the switch shows that loading
    // a skin replaces the earlier objects instead of adding to them.
    const int commonEntries = data->ObjectCount();
    auto* menu = dynamic_cast<TspDataSkinMenuItem*>(data->GetControlByName(u"menuitem"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->SkinRect, TRect(3, 104, 90, 128));
    EXPECT_EQ(data->PopupWindow().MaskPictureIndex, -1);
    EXPECT_EQ(data->PictureIndexOf(u"pw_win11.bmp"), -1);
    for (const char16_t* name : {u"form", u"button", u"resizebutton", u"panel", u"bevel", u"checkbox",
                                 u"gauge", u"listbox", u"edit"}) {
        EXPECT_NE(data->GetControlByName(name), nullptr) << UnicodeString(name);
    }
    EXPECT_EQ(data->SkinColors().ByName(u"cWindow"), 0x221F1E);

    ASSERT_TRUE(data->SetCompressedStoredSkin(skin->GlobalStoredSkin11));
    EXPECT_EQ(data->ObjectCount(), commonEntries);
    // Looked up again, because the pointer found before belongs to the objects of the previous
    // skin.
    menu = dynamic_cast<TspDataSkinMenuItem*>(data->GetControlByName(u"menuitem"));
    ASSERT_NE(menu, nullptr);
    // The highlight keeps its size of 87 by 24 and only moves down by 97, from 104 to 201.
    EXPECT_EQ(menu->SkinRect, TRect(3, 201, 90, 225));
    const int window = data->PictureIndexOf(u"pw_win11.bmp");
    const int mask = data->PictureIndexOf(u"pw_mask_win11.bmp");
    ASSERT_GE(window, 0);
    ASSERT_GE(mask, 0);
    // The expected indexes were found by picture name, so the check holds wherever the two
    // pictures stand in the list.
    EXPECT_EQ(data->PopupWindow().WindowPictureIndex, window);
    EXPECT_EQ(data->PopupWindow().MaskPictureIndex, mask);
    ASSERT_NE(data->Picture(mask), nullptr);
}

TEST_F(TSkinDataTest, InterfaceTextsFollowTheActiveLanguage)
{
    {
        auto skin = Create(0);
        EXPECT_EQ(skin->GlobalSkinData->ResourceStrData(), skin->GlobalResourceData);
        EXPECT_EQ(skin->GlobalResourceData->ResStrings()->Count(), 120);
        EXPECT_EQ(skin->GlobalSkinData->GetResourceStr(u"MI_CLOSECAPTION"), u"&Close");
        EXPECT_EQ(skin->GlobalResourceData->CharSet(), 1);
    }
    {
        auto skin = Create(2); // German
        TspSkinData* data = skin->GlobalSkinData;
        // The six texts are exactly the EDIT_ ones checked next; MI_CLOSECAPTION is not among
        // them, unlike in the English pack with its 120.
        EXPECT_EQ(skin->GlobalResourceData->ResStrings()->Count(), 6);
        EXPECT_EQ(data->GetResourceStr(u"EDIT_UNDO"), u"Rückgängig machen");
        EXPECT_EQ(data->GetResourceStr(u"EDIT_COPY"), u"Kopieren");
        EXPECT_EQ(data->GetResourceStr(u"EDIT_CUT"), u"Ausschneiden");
        EXPECT_EQ(data->GetResourceStr(u"EDIT_PASTE"), u"Einfügen");
        EXPECT_EQ(data->GetResourceStr(u"EDIT_DELETE"), u"Löschen");
        EXPECT_EQ(data->GetResourceStr(u"EDIT_SELECTALL"), u"Alles wählen");
        EXPECT_EQ(data->GetResourceStr(u"MI_CLOSECAPTION"), u"");
        EXPECT_EQ(skin->GlobalResourceData->CharSet(), 0);
    }
    {
        auto skin = Create(6); // Japanese
        // The pack brings its character set along with its texts: 1 for English, 0 for German, 128
        // for Japanese.
        EXPECT_EQ(skin->GlobalResourceData->CharSet(), 128);
        EXPECT_EQ(skin->GlobalSkinData->GetResourceStr(u"EDIT_PASTE"), u"貼り付け");
    }
}

TEST_F(TSkinDataTest, ADamagedStoredSkinKeepsTheBuiltInSkin)
{
    auto skin = Create();
    const auto before = skin->GlobalStoredSkin->CompressedData();
    const std::string path = ::testing::TempDir() + "damaged.skn";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        // The length is given by hand because the literal contains zero bytes, at which a string
        // function would stop after five characters: 4 + 4 + 4 + 7 makes 19.
        std::fwrite("OSKN\x01\0\0\0\xff\xff\0\0garbage", 1, 19, f);
        std::fclose(f);
    }
    // Capturing starts just before the load and ends right after it, so the log holds what the
    // failed load reported.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(skin->GlobalStoredSkin->LoadFromFile(UnicodeString(path)));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"Common Flat skin\" is damaged"), std::string::npos) << log;
    // A failed load must leave the stored data as it was, so that the skin can still be applied
    // afterwards.
    EXPECT_EQ(skin->GlobalStoredSkin->CompressedData(), before);
    EXPECT_TRUE(skin->GlobalSkinData->SetCompressedStoredSkin(skin->GlobalStoredSkin));
    EXPECT_FALSE(skin->GlobalSkinData->Empty());
    std::remove(path.c_str());
}

TEST_F(TSkinDataTest, ALanguageBeyondTheThirteenLeavesThePackItsBuiltInTexts)
{
    // A translation file with a fourteenth language, chosen by "CurLang" 13.
    const std::string base = ::testing::TempDir() + "skinlang";
    {
        std::string text = "\xEF\xBB\xBF[Languages]\nCount=14\n";
        // The file numbers its languages from 1 and CurLang counts from 0, so CurLang 13 selects
        // entry 14.
        for (int i = 1; i <= 14; ++i) {
            text += std::to_string(i) + "=L" + std::to_string(i) + "\n";
        }
        text += "[SkinData.siLang]\nEDIT_COPY=Copy\n";
        FILE* f = std::fopen((base + ".sil").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Has to be set before TLanguageData is built, since the translation file is taken up during
    // construction.
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).WriteBool(u"UseSil", true);
    QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", 13);
    // Built by hand instead of through Create, whose program path does not exist: the translation
    // file is found by the program's base name, so "skinlang.exe" leads to the "skinlang.sil"
    // written above.
    language = std::make_unique<TLanguageData>(nullptr, UnicodeString(base + ".exe"));
    LanguageData = language.get();
    auto skin = std::make_unique<TSkinData>(nullptr);
    // Clear does not cover this value, so it is removed here, together with the file, as soon as
    // both modules have been built.
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).DeleteValue(u"UseSil");
    std::remove((base + ".sil").c_str());
    EXPECT_EQ(language->LangDispatcher->ActiveLanguage(), 14);
    // With no pack attached, the skin data falls back to its built-in texts, hence the English
    // "&Close" below.
    EXPECT_EQ(skin->GlobalSkinData->ResourceStrData(), nullptr);
    EXPECT_EQ(skin->GlobalSkinData->GetResourceStr(u"MI_CLOSECAPTION"), u"&Close");
}

} // namespace

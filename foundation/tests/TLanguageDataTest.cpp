#include "foundation/TLanguageData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/lang/TsiEscapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// A translation file of the layout with the given language names and one store text; padded with
// comment bytes to exactly Size bytes when Size is given.
std::string SilFile(int Languages, size_t Size = 0)
{
    std::string text = kBom + "[Languages]\nCount=" + std::to_string(Languages) + "\n";
    for (int i = 1; i <= Languages; ++i) {
        text += std::to_string(i) + "=Lang" + std::to_string(i) + "\n";
    }
    text += "[LanguageData.Lang]\nYes=";
    for (int i = 1; i <= Languages; ++i) {
        text += (i > 1 ? "\t" : "") + std::string("Y") + std::to_string(i);
    }
    text += "\n";
    if (Size > 0) {
        text += ";";
        while (text.size() + 1 < Size) {
            text += "x";
        }
        text += "\n";
        text.resize(Size);
    }
    return text;
}

class TLanguageDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = ::testing::TempDir() + "langdata";
        std::remove((folder + ".sil").c_str());
        programPath = UnicodeString(folder + ".exe");
        Clear();
    }
    void TearDown() override
    {
        Clear();
        std::remove((folder + ".sil").c_str());
        siSetEscapeSequences(false);
    }
    static void Clear()
    {
        QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).DeleteValue(u"CurLang");
        QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).DeleteValue(u"UseSil");
    }
    void WriteSil(const std::string& bytes) const
    {
        std::ofstream out(folder + ".sil", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::unique_ptr<TLanguageData> Create() const
    {
        return std::make_unique<TLanguageData>(nullptr, programPath);
    }

    std::string folder;
    UnicodeString programPath;
};

TEST_F(TLanguageDataTest, CurLangChoosesTheActiveLanguageAndCharset)
{
    struct Case
    {
        int curLang; // -1: absent
        int active;
        int charset;
    };
    const Case cases[] = {{-1, 1, 1},  {0, 1, 1},     {1, 2, 204},   {2, 3, 0},  {6, 7, 128},
                          {8, 9, 129}, {10, 11, 238}, {12, 13, 134}, {13, 1, 1}, {200, 1, 1}};
    for (const Case& c : cases) {
        if (c.curLang >= 0) {
            QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", c.curLang);
        } else {
            Clear();
        }
        auto module = Create();
        EXPECT_EQ(module->LangDispatcher->ActiveLanguage(), c.active) << c.curLang;
        EXPECT_EQ(module->FontCharset, c.charset) << c.curLang;
        EXPECT_EQ(module->LangDispatcher->NumOfLanguages(), 13);
    }
    EXPECT_EQ(TLanguageData::LanguageCharset(-1), 1);
    EXPECT_EQ(TLanguageData::LanguageCharset(0), 1);
}

TEST_F(TLanguageDataTest, TheModuleStoreHoldsTheDialogCaptionsInEveryLanguage)
{
    QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", 2);
    auto module = Create();
    EXPECT_EQ(module->Lang->GetText(u"Yes To All"), u"Ja für &alle");
    module->LangDispatcher->SetActiveLanguage(13);
    EXPECT_EQ(module->Lang->GetText(u"Retry"), u"&重试");
    module->LangDispatcher->SetActiveLanguage(1);
    EXPECT_EQ(module->Lang->GetText(u"No To All"), u"N&o to All");
}

TEST_F(TLanguageDataTest, UseSilLoadsOnlyAFileOfMoreThan100BytesWithTheByteOrderMark)
{
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).WriteBool(u"UseSil", true);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool loaded;
    };
    std::string utf16 = SilFile(2, 120);
    utf16[0] = '\xFF';
    utf16[1] = '\xFE';
    utf16[2] = 'x';
    const Case cases[] = {
        {"100 bytes", SilFile(2, 100), false},
        {"101 bytes", SilFile(2, 101), true},
        {"UTF-16 byte order mark", utf16, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.bytes.size() >= 100, true);
        WriteSil(c.bytes);
        auto module = Create();
        EXPECT_EQ(module->LangDispatcher->LangFile() != nullptr, c.loaded) << c.what;
        EXPECT_EQ(module->LangDispatcher->NumOfLanguages(), c.loaded ? 2 : 13) << c.what;
        EXPECT_EQ(module->Lang->GetText(u"Yes"), c.loaded ? u"Y1" : u"&Yes") << c.what;
    }

    // Without "UseSil" the same file is not read.
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).WriteBool(u"UseSil", false);
    EXPECT_EQ(Create()->LangDispatcher->LangFile(), nullptr);
}

TEST_F(TLanguageDataTest, AFileWithFewerLanguagesBoundsCurLang)
{
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).WriteBool(u"UseSil", true);
    WriteSil(SilFile(5, 200));
    QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", 6);
    auto module = Create();
    EXPECT_EQ(module->LangDispatcher->NumOfLanguages(), 5);
    EXPECT_EQ(module->LangDispatcher->ActiveLanguage(), 1);
    EXPECT_EQ(module->FontCharset, 128); // the character set follows the 13-language table
    EXPECT_EQ(module->Lang->GetText(u"Yes"), u"Y1");

    QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", 3);
    auto second = Create();
    EXPECT_EQ(second->LangDispatcher->ActiveLanguage(), 4);
    EXPECT_EQ(second->Lang->GetText(u"Yes"), u"Y4");
    // A store linked later takes its texts from the same file.
    TComponent form(nullptr);
    auto* store = new TsiLang(&form);
    store->SetStoreName(u"LanguageData.Lang");
    store->SetLangDispatcher(second->LangDispatcher);
    EXPECT_EQ(store->GetText(u"Yes"), u"Y4");
}

TEST_F(TLanguageDataTest, ADamagedFileLeavesTheBuiltInTextsWithALogLine)
{
    QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).WriteBool(u"UseSil", true);
    std::string damaged = SilFile(3, 150);
    damaged.replace(damaged.find("Count=3"), 7, "Count=9"); // the list no longer matches its count
    WriteSil(damaged);
    testing::internal::CaptureStderr();
    auto module = Create();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("langdata.sil is damaged"), std::string::npos) << log;
    EXPECT_EQ(module->LangDispatcher->LangFile(), nullptr);
    EXPECT_EQ(module->LangDispatcher->NumOfLanguages(), 13);
    EXPECT_EQ(module->Lang->GetText(u"Yes"), u"&Yes");
}

TEST_F(TLanguageDataTest, StoresCreatedAfterTheModuleResolveEscapesTheModuleStoreDoesNot)
{
    auto module = Create();
    module->Lang->SetTexts(u"IDS_1", {u"one\\ntwo"});
    TComponent form(nullptr);
    auto* store = new TsiLang(&form);
    store->SetTexts(u"IDS_1", {u"one\\ntwo"});
    store->SetLangDispatcher(module->LangDispatcher);
    EXPECT_EQ(store->GetText(u"IDS_1"), u"one\ntwo");
    EXPECT_EQ(module->Lang->GetText(u"IDS_1"), u"one\\ntwo");
}

} // namespace

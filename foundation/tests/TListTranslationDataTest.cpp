/*
 * Checks the three name tables that TListTranslationData fills while it is constructed: their
 * sizes, their texts by key, the language they take and their release. The fixture's Create stores
 * a language number in the registry, builds a TLanguageData, points the global LanguageData at it
 * and only then constructs the tables. That order matters, because the tables keep the texts of
 * the language active at that moment.
 */
#include "foundation/TListTranslationData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TListTranslationDataTest : public ::testing::Test
{
protected:
    // Removes the stored choice, so that the language of one test does not carry over into the
    // next.
    void TearDown() override { QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).DeleteValue(u"CurLang"); }
    std::unique_ptr<TListTranslationData> Create(int CurLang)
    {
        // CurLang counts from 0 (here 0 is English, 1 Russian, 2 German), while SetActiveLanguage
        // counts from 1, so its 1 means English.
        QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).WriteInteger(u"CurLang", CurLang);
        language = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/program");
        LanguageData = language.get();
        return std::make_unique<TListTranslationData>(nullptr);
    }
    std::unique_ptr<TLanguageData> language;
};

TEST_F(TListTranslationDataTest, TablesHoldEveryRowInEnglish)
{
    auto names = Create(0);
    EXPECT_EQ(names->EffectNames->Count(), 136);
    EXPECT_EQ(names->TransitionNames->Count(), 578);
    EXPECT_EQ(names->CategoryNames->Count(), 38);
    EXPECT_EQ(names->EffectNames->Lookup(100), u"Brightness");
    EXPECT_EQ(names->EffectNames->Lookup(920), u"Equalizer");
    EXPECT_EQ(names->TransitionNames->Lookup(1), u"Fade Solid");
    EXPECT_EQ(names->TransitionNames->Lookup(5305), u"Diagonal, Down Right");
    EXPECT_EQ(names->TransitionNames->Lookup(6230), u"Large Inclined Bricks, Collapse");
    EXPECT_EQ(names->CategoryNames->Lookup(u"Effect"), u"Effects");
    EXPECT_EQ(names->CategoryNames->Lookup(u"Effects"), u"Effects");
    EXPECT_EQ(names->CategoryNames->Lookup(u"Delay effects"), u"Delay Effects");
    // Keys without a row.
    EXPECT_EQ(names->EffectNames->Lookup(229), u"0");
    EXPECT_EQ(names->EffectNames->Lookup(314), u"0");
    EXPECT_EQ(names->TransitionNames->Lookup(19), u"0");
    // Category keys match by exact case: "Transform" is a key, "transform" is not.
    EXPECT_EQ(names->CategoryNames->Lookup(u"transform"), u"0");
    // Rows that share an entry share its text.
    EXPECT_EQ(names->siLang1->GetText(u"IDS_0"), u"Brightness");
    // The same key stands at index 1 and at index 31, so the table keeps duplicate keys and both
    // rows count towards the 38.
    EXPECT_EQ(names->CategoryNames->KeyAt(1), u"Transform");
    EXPECT_EQ(names->CategoryNames->KeyAt(31), u"Transform");
}

TEST_F(TListTranslationDataTest, TablesTakeTheLanguageActiveAtCreation)
{
    auto german = Create(2);
    EXPECT_EQ(german->EffectNames->Lookup(100), u"Helligkeit");
    EXPECT_EQ(german->EffectNames->Lookup(203), u"Gaußscher Weichzeichner");
    EXPECT_EQ(german->TransitionNames->Lookup(4801), u"Gaußscher Weichzeichner"); // the shared entry
    EXPECT_EQ(german->CategoryNames->Lookup(u"Wipe"), u"Wischen");
    EXPECT_EQ(german->CategoryNames->Lookup(u"Effect"), u"Effekte");
    EXPECT_EQ(german->TransitionNames->Lookup(2), u"Überblenden Punkte klein");

    auto russian = Create(1);
    EXPECT_EQ(russian->TransitionNames->Lookup(1), u"Плавное появление целиком");
    EXPECT_EQ(russian->CategoryNames->Lookup(u"Mosaic"), u"Мозаика");
    // A later change of language leaves the tables as they were filled.
    language->LangDispatcher->SetActiveLanguage(1);
    // The translation component itself does follow the switch, which shows that the change took
    // effect before the table is checked for the old text.
    EXPECT_EQ(russian->siLang1->GetText(u"IDS_0"), u"Brightness");
    EXPECT_EQ(russian->TransitionNames->Lookup(1), u"Плавное появление целиком");
}

TEST_F(TListTranslationDataTest, OnDestroyFreesTheTables)
{
    auto names = Create(0);
    names->DataModuleDestroy(names.get());
    EXPECT_EQ(names->EffectNames, nullptr);
    EXPECT_EQ(names->TransitionNames, nullptr);
    EXPECT_EQ(names->CategoryNames, nullptr);
    names->DataModuleDestroy(names.get()); // a second call finds nothing to free
}

} // namespace

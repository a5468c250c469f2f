// The writer's error messages and the burner window's texts, from the window's built-in store in
// each of its 13 languages, and the program's own texts where a store gives none.

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platterly/LangText.h"
#include "platterly/TfrmMain.h"
#include "platterly/WriterErrorText.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Building a TfrmMain here relies on the globals LanguageData and SkinData, so the fixture owns
// both objects and publishes them before a test creates its window.
class BurnerTextsTest : public ::testing::Test
{
protected:
    // Runs once for the suite, before the first window is built.
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        skin_ = std::make_unique<TSkinData>(nullptr);
        SkinData = skin_.get();
    }
    void TearDown() override
    {
        // The window goes first, while the language and skin data it was built with still exist.
        // Each global is then cleared before its object is destroyed, so it never points at a dead
        // one.
        window_.reset();
        SkinData = nullptr;
        skin_.reset();
        LanguageData = nullptr;
        language_.reset();
    }
    // Builds a fresh window in the given language, numbered from 1. The fixture keeps ownership,
    // and the returned pointer is valid only until the next call or TearDown.
    TfrmMain* Window(int language)
    {
        // Ends the old window before the language changes, so two windows never exist at once.
        window_.reset();
        // Has to come before the construction, because the window loads its texts once, in its
        // constructor; a later switch would leave the msg fields in the former language.
        LanguageData->LangDispatcher->SetActiveLanguage(language);
        window_ = std::make_unique<TfrmMain>(nullptr);
        return window_.get();
    }

    // Members are destroyed in reverse order, so the window would also go first without TearDown.
    std::unique_ptr<TLanguageData> language_;
    std::unique_ptr<TSkinData> skin_;
    std::unique_ptr<TfrmMain> window_;
};

// Covers codes of both tables and codes of neither. Codes 54 and 56 give the same sentence because
// the store holds their shared key. The blank at the start of the text for 57 comes from the store
// and is compared as it stands.
TEST_F(BurnerTextsTest, WriterErrorsInEnglish)
{
    const struct
    {
        int code;
        const char16_t* text;
    } cases[] = {
        {0, u""},
        {3, u""},
        {3845, u""},
        {3847, u""},
        {7948, u""},
        {-1, u""},
        {1, u"Initialization error."},
        {16, u"No CD\\DVD-drives found."},
        {54, u"The CD\\DVD drive can't write the disc in the current mode."},
        {56, u"The CD\\DVD drive can't write the disc in the current mode."},
        {57, u" Disc structure error."},
        // The store's two backslashes are one escaped backslash.
        {60, u"Error on close CD\\DVD session."},
        {7946, u"QivCoreCDFS.DLL is not registered."},
        {8191, u"Unexpected error."},
        {3843, u"Function not enabled."},
        {3870, u"Session already added."},
    };
    TfrmMain* window = Window(1);
    for (const auto& c : cases) {
        EXPECT_EQ(window->WriterErrorText(c.code), UnicodeString(c.text)) << c.code;
    }
}

// The counterpart of the test above: with no store text, 56 shows its own fallback instead of the
// sentence of 54, and 57 has no leading blank.
TEST_F(BurnerTextsTest, WriterErrorsWithoutAStoreUseTheProgramsTexts)
{
    const struct
    {
        int code;
        const char16_t* text;
    } cases[] = {
        {54, u"CD\\DVD drive can't write the disc in current mode."},
        {56, u"Disc next writable sector error."},
        {57, u"Disc structure error."},
        {7946, u"QivCoreCDFS.DLL not registred."},
        {3865, u"Session number not correct"},
        {0, u""},
    };
    // A store without any texts and a null store must give the same result, so each code is tried
    // with both.
    TsiLang bare(nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(WriterErrorText(&bare, c.code), UnicodeString(c.text)) << c.code;
        EXPECT_EQ(WriterErrorText(nullptr, c.code), UnicodeString(c.text)) << c.code;
    }
}

TEST_F(BurnerTextsTest, EveryWindowTextInEveryLanguage)
{
    const struct
    {
        const char16_t* key;
        // A pointer to member ties each key to the field it should fill, so one loop can check all
        // fields of any window. The list is kept by hand: a text added to TfrmMain is tested only
        // once it has a row here.
        UnicodeString TfrmMain::*field;
    } fields[] = {
        {u"msgAccessingDrive", &TfrmMain::msgAccessingDrive},
        {u"msgAddForBurning", &TfrmMain::msgAddForBurning},
        {u"msgBack", &TfrmMain::msgBack},
        {u"msgBurn", &TfrmMain::msgBurn},
        {u"msgBurningComplete", &TfrmMain::msgBurningComplete},
        {u"msgBurningFiles", &TfrmMain::msgBurningFiles},
        {u"msgCancel", &TfrmMain::msgCancel},
        {u"msgClosingSession", &TfrmMain::msgClosingSession},
        {u"msgCreateSVCDImage", &TfrmMain::msgCreateSVCDImage},
        {u"msgCreateVCDImage", &TfrmMain::msgCreateVCDImage},
        {u"msgDiscClosed", &TfrmMain::msgDiscClosed},
        {u"msgDiscEmpty", &TfrmMain::msgDiscEmpty},
        {u"msgDiscIsNotEmpty", &TfrmMain::msgDiscIsNotEmpty},
        {u"msgDiscNotWritable", &TfrmMain::msgDiscNotWritable},
        {u"msgDiscOpen", &TfrmMain::msgDiscOpen},
        {u"msgDiscUnknown", &TfrmMain::msgDiscUnknown},
        {u"msgDlgAddFilesBurn", &TfrmMain::msgDlgAddFilesBurn},
        {u"msgDlgNoDisc", &TfrmMain::msgDlgNoDisc},
        {u"msgDlgNotWritable", &TfrmMain::msgDlgNotWritable},
        {u"msgEraseNeeded", &TfrmMain::msgEraseNeeded},
        {u"msgErasingDisc", &TfrmMain::msgErasingDisc},
        {u"msgErrorVerify", &TfrmMain::msgErrorVerify},
        {u"msgEverythingIsReady", &TfrmMain::msgEverythingIsReady},
        {u"msgFormattable", &TfrmMain::msgFormattable},
        {u"msgInsertDisc", &TfrmMain::msgInsertDisc},
        {u"msgInsertNextDisc", &TfrmMain::msgInsertNextDisc},
        {u"msgLargerDisc", &TfrmMain::msgLargerDisc},
        {u"msgMethodDetecting", &TfrmMain::msgMethodDetecting},
        {u"msgNewDisc", &TfrmMain::msgNewDisc},
        {u"msgNoDisc", &TfrmMain::msgNoDisc},
        {u"msgNoFiles", &TfrmMain::msgNoFiles},
        {u"msgNoFreeSpace", &TfrmMain::msgNoFreeSpace},
        {u"msgNonDrive", &TfrmMain::msgNonDrive},
        {u"msgOpeningSession", &TfrmMain::msgOpeningSession},
        {u"msgPleaseWait", &TfrmMain::msgPleaseWait},
        {u"msgRefresh", &TfrmMain::msgRefresh},
        {u"msgRefreshNeeded", &TfrmMain::msgRefreshNeeded},
        {u"msgResultVerify", &TfrmMain::msgResultVerify},
        {u"msgStartBurning", &TfrmMain::msgStartBurning},
        {u"msgSuccedVerify", &TfrmMain::msgSuccedVerify},
        {u"msgUnknown", &TfrmMain::msgUnknown},
        {u"msgUnrecognized", &TfrmMain::msgUnrecognized},
        {u"msgVerificationProcess", &TfrmMain::msgVerificationProcess},
    };
    // The codes of kTranslated. Those of kFixed are left out because their text does not depend on
    // the language.
    const int errorCodes[] = {1,  2,    16,   17,   18,   21,   22,   33,   34,   48,   49,
                              50, 51,   52,   53,   54,   55,   56,   57,   58,   59,   60,
                              61, 7937, 7938, 7939, 7940, 7941, 7942, 7943, 7945, 7946, 8191};
    for (int language = 1; language <= 13; ++language) {
        TfrmMain* window = Window(language);
        // Stops the test if the switch did not take effect, since the checks below would then
        // examine another language.
        ASSERT_EQ(window->siLang1->ActiveLanguage(), language);
        std::set<std::u16string> distinct;
        for (const auto& f : fields) {
            const UnicodeString text = window->*f.field;
            EXPECT_FALSE(text.IsEmpty()) << UnicodeString(f.key) << " in language " << language;
            // Compares the field filled at construction with what the store gives now, which
            // catches a field loaded under the wrong key.
            EXPECT_EQ(text, window->siLang1->GetText(f.key))
                << UnicodeString(f.key) << " in language " << language;
            distinct.insert(text.Std());
        }
        // There are 43 rows, so one pair of keys may share a text within a language, but no more
        // than that.
        EXPECT_GE(distinct.size(), 42u) << "language " << language << " repeats texts of other keys";
        for (int code : errorCodes) {
            // Only shows that some text appears; an English fallback would pass as well. The
            // comparison for code 48 below looks for a real translation.
            EXPECT_FALSE(window->WriterErrorText(code).IsEmpty()) << code << " in language " << language;
        }
        if (language > 1) {
            // LangText falls back to language 1 when a text is empty, so a missing translation
            // would show up as the English text.
            EXPECT_NE(window->msgNoFiles, window->siLang1->GetTextIn(u"msgNoFiles", 1)) << language;
            EXPECT_NE(window->WriterErrorText(48), u"Disc surface damaged.") << language;
        }
        // The store's captions of the window's controls follow the language too.
        EXPECT_EQ(window->btnClose->Caption(), window->siLang1->GetTextIn(u"btnClose.Caption", language));
    }
    // Two fixed samples pin the numbering, 3 for German and 13 for Chinese; the loop alone would
    // not notice two languages swapped in the store.
    EXPECT_EQ(Window(3)->msgBurn, u"Brennen starten!");
    EXPECT_EQ(Window(13)->msgNoDisc, u"无光盘");
}

TEST_F(BurnerTextsTest, EmptyTextsFallBackToEnglishThenToTheProgram)
{
    TsiLang store(nullptr);
    SetUpTranslationStore(&store, u"frmMain.siLang1");
    // Slot 0 belongs to language 1, so language n is read from slot n - 1. Only languages 1 and 2
    // get a text here, and slot 2, for German, stays empty.
    std::vector<UnicodeString> texts(13);
    texts[0] = u"No Disc";
    texts[1] = u"Нет диска";
    store.SetTexts(u"msgNoDisc", texts);
    store.SetActiveLanguage(3);
    // German is empty: the default language's text.
    EXPECT_EQ(LangText(&store, u"msgNoDisc", u"fallback"), u"No Disc");
    store.SetActiveLanguage(2);
    EXPECT_EQ(LangText(&store, u"msgNoDisc", u"fallback"), u"Нет диска");
    // A key that no language holds: the program's text.
    EXPECT_EQ(LangText(&store, u"msgNotThere", u"fallback"), u"fallback");
    // Replaces the texts of the key with thirteen empty ones. Language 2 is still active, and with
    // the default language empty too, a key that exists behaves like one that is absent.
    store.SetTexts(u"msgNoDisc", std::vector<UnicodeString>(13));
    EXPECT_EQ(LangText(&store, u"msgNoDisc", u"fallback"), u"fallback");
}

} // namespace

/*
 * Tests the escape resolver, the ".sil" parser and writer, and the stores and dispatcher that use
 * them. The parser tests work on byte strings built in place and compare whole objects after a
 * write and a second parse. The store tests share a fixture with a three-language dispatcher and a
 * parsed built-in layout; they link stores to the dispatcher, switch its language and look at
 * texts and a label's caption. Two of them write a temporary file to drive the external loading,
 * once with a good layout and once with a damaged one.
 */
#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiEscapes.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/lang/TsiLangFile.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Puts a valid header with three languages before the body, so a fault in the result comes from
// the body alone.
std::string ThreeLanguages(const std::string& body)
{
    return kBom + "[Languages]\r\nCount=3\r\n1=English\r\n2=Russian\r\n3=German\r\n" + body;
}

TEST(siUnescapeTextTest, ResolvesCEscapesAndKeepsTheRest)
{
    struct Case
    {
        const char16_t* in;
        // A view with a length, because the result of "a\0b" holds a zero character at which a
        // plain literal would seem to end.
        std::u16string_view out;
    };
    // Octal escapes take up to three digits and hexadecimal ones up to two: "\1012" is octal 101
    // (65, 'A') followed by '2', and "\x414" is hexadecimal 41 followed by '4'. Unknown or
    // incomplete escapes, and a backslash at the very end, keep their backslash.
    const Case cases[] = {
        {u"one\\ntwo", u"one\ntwo"},
        {u"\\r\\t\\a\\b\\f\\v", u"\r\t\a\b\f\v"},
        {u"\\\\ \\\" \\' \\?", u"\\ \" ' ?"},
        {u"\\101\\60", u"A0"},
        {u"a\\0b", std::u16string_view(u"a\0b", 3)},
        {u"\\1012", u"A2"},
        {u"\\x41\\x4a\\x4", u"AJ\x04"},
        {u"\\x414", u"A4"},
        {u"\\xg", u"\\xg"},
        {u"\\q\\z", u"\\q\\z"},
        {u"end\\", u"end\\"},
        {u"\\x", u"\\x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(siUnescapeText(c.in).Std(), std::u16string(c.out)) << UnicodeString(c.in);
    }
}

TEST(TsiLangFileTest, ParsesLanguagesAndStores)
{
    TsiLangFile file;
    ASSERT_TRUE(
        file.Parse(ThreeLanguages("; comment\r\n[Form.siLang]\r\nIDS_1=Yes\tДа\tJa\r\nIDS_2=Only\r\n")))
        << file.Error();
    ASSERT_EQ(file.NumOfLanguages(), 3);
    EXPECT_EQ(file.LangNames()[1], u"Russian");
    const auto* section = file.FindSection(u"Form.siLang");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->at(u"IDS_1"), (TsiLangFile::Texts{u"Yes", u"Да", u"Ja"}));
    // The parser does not pad a short line to the number of languages; the missing texts are
    // simply not in the list.
    EXPECT_EQ(section->at(u"IDS_2"), (TsiLangFile::Texts{u"Only"}));

    TsiLangFile again;
    ASSERT_TRUE(again.Parse(file.Serialize())) << again.Error();
    EXPECT_EQ(again.Sections(), file.Sections());
    EXPECT_EQ(again.LangNames(), file.LangNames());
}

TEST(TsiLangFileTest, CarriageReturnsAtTheEndOfANameOrTextSurviveTheRoundTrip)
{
    // A file written with a carriage return left over before its line ends ("1=Deutsch\r\r\n")
    // reads as a name ending in one; writing and reading it again keeps it, also for texts, and
    // a lone carriage return inside a text stays where it is.
    TsiLangFile file;
    ASSERT_TRUE(file.Parse(kBom + "[Languages]\r\nCount=2\r\n1=English\r\n2=Deutsch\r\r\n"
                                  "[Form]\r\nIDS_1=Yes\tJa\r\r\nIDS_2=a\rb\n"))
        << file.Error();
    EXPECT_EQ(file.LangNames()[1], u"Deutsch\r");
    // Texts made of or ending in carriage returns: the last one is written with a third return
    // before the line feed, and the reader drops exactly that one.
    file.SetText(u"Form", u"IDS_3", {u"\r", u"two\r\r"});
    // Two rounds, each starting from the result of the one before, would show a return gained or
    // lost per pass.
    for (int round = 0; round < 2; ++round) {
        TsiLangFile again;
        ASSERT_TRUE(again.Parse(file.Serialize())) << again.Error();
        EXPECT_EQ(again.LangNames(), file.LangNames());
        EXPECT_EQ(again.Sections(), file.Sections());
        file = again;
    }
    EXPECT_EQ(file.FindSection(u"Form")->at(u"IDS_1"), (TsiLangFile::Texts{u"Yes", u"Ja\r"}));
    EXPECT_EQ(file.FindSection(u"Form")->at(u"IDS_2"), (TsiLangFile::Texts{u"a\rb"}));
}

TEST(TsiLangFileTest, DamagedLayoutsAreRejectedWithTheirFault)
{
    // The faults are found at different stages. The absurd count stops at its own line, while the
    // missing list, the missing language and the fourth text show only after all lines are read,
    // when sections are already filled; the loop below therefore also checks that nothing of them
    // is left.
    const std::string cases[] = {
        "[Languages]\nCount=1\n1=English\n",          // no byte order mark
        "\xFF\xFE[Languages]",                        // UTF-16 mark
        kBom + "[Form]\nIDS_1=a\n",                   // no language list
        kBom + "[Languages]\nCount=2\n1=English\n",   // a language missing
        kBom + "[Languages]\nCount=999\n",            // absurd count
        kBom + "IDS_1=a\n",                           // key before any section
        ThreeLanguages("[Form\nIDS_1=a\n"),           // header not closed
        ThreeLanguages("[Form]\njust text\n"),        // no '='
        ThreeLanguages("[Form]\nIDS_1=a\tb\tc\td\n"), // more texts than languages
        ThreeLanguages("[Languages]\nCount=3\n"),     // list twice
        std::string(),
    };
    for (const auto& bytes : cases) {
        TsiLangFile file;
        EXPECT_FALSE(file.Parse(bytes)) << bytes;
        EXPECT_FALSE(file.Error().IsEmpty());
        EXPECT_EQ(file.NumOfLanguages(), 0);
        EXPECT_TRUE(file.Sections().empty());
    }
}

// The dispatcher is a member of the fixture and the owners are locals of the tests, so the stores
// an owner holds are destroyed while the dispatcher still exists.
class TsiLangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = std::make_unique<TsiLangDispatcher>(nullptr);
        dispatcher->SetLangNames({u"English", u"Russian", u"German"});
        // IDS_2 has empty Russian and German texts and lbl.Caption an empty German one, which the
        // fallback checks rely on. The "\\n" puts a backslash and an 'n' into the layout, not a
        // line break.
        ASSERT_TRUE(builtIn.Parse(ThreeLanguages("[Form.siLang]\nIDS_1=Yes\tДа\tJa\nIDS_2=Line\\nbreak\t\t\n"
                                                 "lbl.Caption=Name\tИмя\t\n")));
    }
    // The escape option outlives a test, and stores copy it when created; left on, it would change
    // what later tests read from IDS_2.
    void TearDown() override { siSetEscapeSequences(false); }

    std::unique_ptr<TsiLangDispatcher> dispatcher;
    TsiLangFile builtIn;
};

TEST_F(TsiLangTest, TextsFollowTheActiveLanguageWithFallbackToTheDesignLanguage)
{
    TComponent owner(nullptr);
    auto* store = new TsiLang(&owner);
    // The name must be set before LoadBuiltIn, which looks up the section by it.
    store->SetStoreName(u"Form.siLang");
    store->LoadBuiltIn(builtIn);
    store->SetLangDispatcher(dispatcher.get());
    EXPECT_EQ(store->GetText(u"IDS_1"), u"Yes");
    dispatcher->SetActiveLanguage(2);
    EXPECT_EQ(store->GetText(u"IDS_1"), u"Да");
    dispatcher->SetActiveLanguage(3);
    EXPECT_EQ(store->GetText(u"IDS_1"), u"Ja");
    EXPECT_EQ(store->GetText(u"IDS_2"), u"Line\\nbreak"); // fallback, escapes off
    // With the fallback off, the empty German text is returned as it is, without another language
    // switch.
    store->SetUseDefaultLanguage(false);
    EXPECT_EQ(store->GetText(u"IDS_2"), u"");
    EXPECT_EQ(store->GetText(u"IDS_99"), u"");
}

TEST_F(TsiLangTest, TheEscapeOptionHoldsForStoresCreatedAfterIt)
{
    TComponent owner(nullptr);
    auto* before = new TsiLang(&owner);
    siSetEscapeSequences(true);
    auto* after = new TsiLang(&owner);
    // Both stores load after the option was turned on, so the difference below can only come from
    // the moment of their creation.
    for (TsiLang* store : {before, after}) {
        store->SetStoreName(u"Form.siLang");
        store->LoadBuiltIn(builtIn);
    }
    EXPECT_EQ(before->GetText(u"IDS_2"), u"Line\\nbreak");
    EXPECT_EQ(after->GetText(u"IDS_2"), u"Line\nbreak");
}

TEST_F(TsiLangTest, SwitchingTheLanguageReappliesPropertiesOfEveryLinkedStore)
{
    TComponent owner(nullptr);
    // The label is found by its component name: "lbl" here must match the first step of the key
    // "lbl.Caption".
    owner.SetName(u"Form");
    auto* label = new TLabel(&owner);
    label->SetName(u"lbl");
    label->SetCaption(u"Name");
    auto* store = new TsiLang(&owner);
    store->SetStoreName(u"Form.siLang");
    store->LoadBuiltIn(builtIn);
    int changes = 0;
    store->OnChangeLanguage = [&](TObject*) { ++changes; };
    store->SetLangDispatcher(dispatcher.get());
    EXPECT_EQ(changes, 0); // already in language 1
    dispatcher->SetActiveLanguage(2);
    EXPECT_EQ(label->Caption(), u"Имя");
    dispatcher->SetActiveLanguage(3); // empty German text: the design language
    EXPECT_EQ(label->Caption(), u"Name");
    EXPECT_EQ(changes, 2);
    // The switch back to Russian would set "Имя"; with Caption excluded, the label keeps the
    // "Name" that the German fallback left there.
    store->DoNotTranslate()->Add(u"Caption");
    dispatcher->SetActiveLanguage(2);
    EXPECT_EQ(label->Caption(), u"Name");
}

TEST_F(TsiLangTest, AnExternalFileFeedsStoresLinkedBeforeAndAfterIt)
{
    const std::string path = ::testing::TempDir() + "/external.sil";
    {
        // The inner block closes the stream, so the whole file is on disk before the dispatcher
        // reads it.
        std::ofstream out(path, std::ios::binary);
        out << kBom << "[Languages]\nCount=2\n1=English\n2=Klingon\n[Form.siLang]\nIDS_1=Yes\tHIja'\n";
    }
    TComponent owner(nullptr);
    auto* early = new TsiLang(&owner);
    early->SetStoreName(u"Form.siLang");
    early->LoadBuiltIn(builtIn);
    early->SetLangDispatcher(dispatcher.get());
    // Language 2 is chosen before the file is loaded, so loading must put the new texts in force
    // without a further switch.
    dispatcher->SetActiveLanguage(2);
    dispatcher->SetFileName(UnicodeString(path));
    ASSERT_TRUE(dispatcher->LoadAllFromFile());
    EXPECT_EQ(dispatcher->NumOfLanguages(), 2);
    EXPECT_EQ(early->GetText(u"IDS_1"), u"HIja'");
    EXPECT_FALSE(early->HasKey(u"IDS_2")); // the file's texts replace the built-in ones

    // This store never loads built-in texts; what it returns can only come from the file the
    // dispatcher kept.
    auto* late = new TsiLang(&owner);
    late->SetStoreName(u"Form.siLang");
    late->SetLangDispatcher(dispatcher.get());
    EXPECT_EQ(late->GetText(u"IDS_1"), u"HIja'");
    EXPECT_EQ(late->NumOfLanguages(), 2);

    auto* other = new TsiLang(&owner); // a store the file does not know keeps its built-in texts
    other->SetStoreName(u"Other.siLang");
    other->SetTexts(u"IDS_1", {u"One", u"Eins"});
    // The file has no section for this store, so linking only switches it to language 2, which
    // picks the second of its own texts.
    other->SetLangDispatcher(dispatcher.get());
    EXPECT_EQ(other->GetText(u"IDS_1"), u"Eins");
    std::remove(path.c_str());
}

TEST_F(TsiLangTest, ADamagedExternalFileLeavesTheBuiltInTexts)
{
    const std::string path = ::testing::TempDir() + "/damaged.sil";
    {
        std::ofstream out(path, std::ios::binary);
        // Count=2 with only one name: the fault shows after the store section has been read, so
        // its text "broken" must not reach the store.
        out << kBom << "[Languages]\nCount=2\n1=English\n[Form.siLang]\nIDS_1=broken\n";
    }
    TComponent owner(nullptr);
    auto* store = new TsiLang(&owner);
    store->SetStoreName(u"Form.siLang");
    store->LoadBuiltIn(builtIn);
    store->SetLangDispatcher(dispatcher.get());
    dispatcher->SetFileName(UnicodeString(path));
    // Capturing has to start before the load, which writes its message during the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dispatcher->LoadAllFromFile());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("damaged.sil is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("built-in texts stay in force"), std::string::npos) << log;
    EXPECT_EQ(dispatcher->LangFile(), nullptr);
    // The three names are those set by the fixture, not the count of 2 the damaged file claims.
    EXPECT_EQ(dispatcher->NumOfLanguages(), 3);
    EXPECT_EQ(store->GetText(u"IDS_1"), u"Yes");
    std::remove(path.c_str());
}

} // namespace

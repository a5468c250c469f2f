/*
 * Puts a Translation's keyed texts and language through XML, cloning and undo, then looks texts up
 * with a TextTranslator in a list of translations. The fixture owns an empty list that its helper
 * fills one language at a time. A translator gives texts once it has a language and a list that
 * contains it, and then keeps the last texts it found.
 */
#include "MenuModelTestSupport.h"

#include "discmenu/model/TextTranslator.h"
#include "discmenu/model/Translation.h"

namespace {

using namespace EditorBase;
using namespace MenuModelTest;

class TranslationTest : public ComFixture
{
protected:
    // A translation list of the languages, each holding "IDS_1" as "<language> one" and, for
    // all but the last, "IDS_2".
    Translation* AddTranslation(const UnicodeString& language, bool withSecond)
    {
        auto* translation = new Translation;
        translation->SetLanguage(language);
        translation->SetText(u"IDS_1", language + u" one");
        if (withSecond) {
            translation->SetText(u"IDS_2", language + u" two");
        }
        // The list takes a reference of its own, so the Release below leaves it as sole owner. The
        // pointer returned is borrowed and stays valid only while the list holds the translation.
        list_->Add(translation);
        translation->Release();
        return translation;
    }

    Ref<TranslationList> list_{new TranslationList};
};

TEST_F(TranslationTest, SavesAndReadsTextsAndLanguage)
{
    Ref<Translation> translation(new Translation);
    translation->SetText(u"IDS_10", u"Play all");
    translation->SetText(u"IDS_11", u"Kapitel <1> & \"Szenen\"");
    translation->SetLanguage(u"de");
    XML::XMLNodeWrapper element = NewElement(u"Translation");
    translation->SaveToXml(element, nullptr);
    // The language comes out as an attribute although it was set last, and the texts keep the
    // order they were set in.
    EXPECT_EQ(Xml(element),
              UnicodeString(u"<Translation language=\"de\">"
                            u"<Text key=\"IDS_10\" value=\"Play all\"/>"
                            u"<Text key=\"IDS_11\" value=\"Kapitel &lt;1&gt; &amp; &quot;Szenen&quot;\"/>"
                            u"</Translation>"));

    Ref<Translation> read(new Translation);
    // An entry from before the load shows that reading adds to the texts: one kept and two read
    // make three, with the old one still at index 0.
    read->SetText(u"IDS_9", u"kept");
    ASSERT_TRUE(read->LoadFromXml(element, nullptr));
    EXPECT_EQ(read->GetLanguage(), UnicodeString(u"de"));
    ASSERT_EQ(read->GetCount(), 3);
    EXPECT_EQ(read->GetKeyAt(0), UnicodeString(u"IDS_9"));
    EXPECT_EQ(read->GetText(u"IDS_11"), UnicodeString(u"Kapitel <1> & \"Szenen\""));
    EXPECT_EQ(read->GetText(u"IDS_99"), UnicodeString());
    EXPECT_FALSE(read->LoadFromXml(XML::XMLNodeWrapper(), nullptr));

    // Children without a key are passed over; a missing value is the empty text.
    Ref<Translation> partial(new Translation);
    // Three children give one entry: the first has no key and the third is not a Text element.
    // HasKey proves the entry exists, as GetText gives the empty text for an absent key too.
    ASSERT_TRUE(
        partial->LoadFromXml(Parse(u"<T><Text value='x'/><Text key='k'/><Other key='o'/></T>"), nullptr));
    ASSERT_EQ(partial->GetCount(), 1);
    EXPECT_TRUE(partial->HasKey(u"k"));
    EXPECT_EQ(partial->GetLanguage(), UnicodeString());
}

TEST_F(TranslationTest, SetTextAtChangesOnlyExistingEntries)
{
    Ref<Translation> translation(new Translation);
    // Index 0 is out of range while the translation is empty, as index 1 is later with one entry;
    // both calls are ignored.
    translation->SetTextAt(0, u"nothing");
    EXPECT_EQ(translation->GetCount(), 0);
    translation->SetText(u"a", u"1");
    translation->SetTextAt(0, u"2");
    translation->SetTextAt(1, u"3");
    ASSERT_EQ(translation->GetCount(), 1);
    EXPECT_EQ(translation->GetValueAt(0), UnicodeString(u"2"));
    // The copy takes the texts but not the language.
    translation->SetLanguage(u"fr");
    Ref<Node> copy(translation->Clone());
    auto* clone = dynamic_cast<Translation*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeId(), 0x602);
    EXPECT_EQ(clone->GetText(u"a"), UnicodeString(u"2"));
    EXPECT_EQ(clone->GetLanguage(), UnicodeString());
}

TEST_F(TranslationTest, ChangesUndoAndLanguageChangesMerge)
{
    Ref<TestRoot> root(new TestRoot);
    History* history = root->GetHistory();
    Ref<Translation> translation(new Translation);
    root->AddChild(translation.get());
    // Set before the operation opens, so undo returns to "old" and not to a missing entry.
    translation->SetText(u"IDS_1", u"old");

    history->BeginOperation(0, u"edit");
    translation->SetLanguage(u"en");
    translation->SetLanguage(u"de");
    translation->SetLanguage(u"de"); // unchanged: no change at all
    translation->SetText(u"IDS_1", u"new");
    history->EndOperation(true);
    // Empty to en and en to de merge into one language change; the text is the second action.
    ASSERT_EQ(history->GetOperation(0)->GetActionCount(), 2);

    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(translation->GetLanguage(), UnicodeString());
    EXPECT_EQ(translation->GetText(u"IDS_1"), UnicodeString(u"old"));
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(translation->GetLanguage(), UnicodeString(u"de"));
    EXPECT_EQ(translation->GetText(u"IDS_1"), UnicodeString(u"new"));
}

TEST_F(TranslationTest, TranslatorFollowsTheLanguage)
{
    AddTranslation(u"en", true);
    AddTranslation(u"de", false);
    TextTranslator translator;
    EXPECT_EQ(translator.Translate(u"IDS_1"), UnicodeString());
    translator.SetLanguage(u"de");
    EXPECT_EQ(translator.Translate(u"IDS_1"), UnicodeString()); // no list yet
    // Handing over the list looks up the language set earlier, so SetLanguage need not be
    // repeated.
    translator.SetTranslationList(list_.get());
    EXPECT_EQ(translator.Translate(u"IDS_1"), UnicodeString(u"de one"));
    // There is no fallback to another language: en has IDS_2, de does not.
    EXPECT_EQ(translator.Translate(u"IDS_2"), UnicodeString());
    translator.SetLanguage(u"en");
    EXPECT_EQ(translator.Translate(u"IDS_2"), UnicodeString(u"en two"));
    // A language the list lacks keeps the texts of the one before.
    translator.SetLanguage(u"ja");
    EXPECT_EQ(translator.GetLanguage(), UnicodeString(u"ja"));
    EXPECT_EQ(translator.Translate(u"IDS_1"), UnicodeString(u"en one"));
    translator.SetTranslationList(nullptr);
    EXPECT_EQ(translator.Translate(u"IDS_1"), UnicodeString(u"en one"));
}

TEST_F(TranslationTest, TranslatorHoldsItsListAndTranslation)
{
    Translation* en = AddTranslation(u"en", true);
    EXPECT_EQ(list_->GetRefCount(), 1);
    EXPECT_EQ(en->GetRefCount(), 1);
    {
        TextTranslator translator;
        translator.SetLanguage(u"en");
        translator.SetTranslationList(list_.get());
        EXPECT_EQ(list_->GetRefCount(), 2);
        // One reference is the list's, the other the translator's on the translation in use. Its
        // destructor has to give back this one and the one on the list.
        EXPECT_EQ(en->GetRefCount(), 2);
        translator.SetTranslationList(list_.get()); // the same list: nothing
        EXPECT_EQ(list_->GetRefCount(), 2);
    }
    EXPECT_EQ(list_->GetRefCount(), 1);
    EXPECT_EQ(en->GetRefCount(), 1);
}

} // namespace

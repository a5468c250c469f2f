// A store translating a form's published properties by name: string lists, fonts' sub-properties,
// numbers and enumerations from their texts, and the keys it must leave alone.

#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/lang/TsiLangFile.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A list control whose Items the store translates.
class TChoiceList : public TCustomControl
{
public:
    explicit TChoiceList(TComponent* AOwner) : TCustomControl(AOwner)
    {
        static const bool published = [] {
            TPropertyTable<TChoiceList, TWinControl>().Add<&TChoiceList::Items>(u"Items");
            return true;
        }();
        (void)published;
    }
    TStrings* Items() const { return items_.get(); }

private:
    std::unique_ptr<TStringList> items_ = std::make_unique<TStringList>();
};

// The form written as code, with its store of three languages.
class TFormChoices : public TForm
{
public:
    explicit TFormChoices(TComponent* AOwner) : TForm(AOwner)
    {
        SetName(u"FormChoices");
        SetCaption(u"Choices");
        lstChoices = Make<TChoiceList>(this, this, u"lstChoices", 8, 8, 120, 80);
        lstChoices->Items()->SetText(u"One\r\nTwo");
        edNotes = Make<TRichEdit>(this, this, u"edNotes", 136, 8, 160, 80);
        edNotes->Lines()->SetText(u"Notes");
        lblTitle = Make<TLabel>(this, this, u"lblTitle", 8, 96, 60, 13).Caption(u"Title");
        btnGo = Make<TButton>(this, this, u"btnGo", 8, 120, 75, 25).Caption(u"Go").Hint(u"Start");
        siLang = Make<TsiLang>(this, u"siLang");
        siLang->SetLangNames({u"English", u"Russian", u"German"});
        auto texts = [this](const char16_t* key, std::vector<UnicodeString> values) {
            siLang->SetTexts(key, values);
        };
        texts(u"FormChoices.Caption", {u"Choices", u"Выбор", u"Auswahl"});
        texts(u"lstChoices.Items", {u"One\r\nTwo", u"Один\r\nДва\r\nТри", u"Eins\nZwei"});
        texts(u"edNotes.Lines", {u"Notes", u"Заметки\r\nвторая", u""});
        texts(u"lblTitle.Caption", {u"Title", u"Заголовок", u"Titel"});
        texts(u"lblTitle.Font.Name", {u"Tahoma", u"Arial", u""});
        texts(u"lblTitle.Font.Charset", {u"DEFAULT_CHARSET", u"RUSSIAN_CHARSET", u"ANSI_CHARSET"});
        texts(u"lblTitle.Alignment", {u"taLeftJustify", u"taCenter", u""});
        texts(u"btnGo.Width", {u"75", u"110", u"wide"}); // a German text that is no number
        texts(u"btnGo.Hint", {u"Start", u"Пуск", u"Los"});
        // Keys the store leaves alone: no such component, no such property, a step that is no
        // object, the component's name.
        texts(u"lstMissing.Items", {u"x", u"x", u"x"});
        texts(u"btnGo.Colour", {u"x", u"x", u"x"});
        texts(u"btnGo.Caption.Length", {u"x", u"x", u"x"});
        texts(u"btnGo.Name", {u"btnGo", u"btnRenamed", u"btnRenamed"});
    }

    TChoiceList* lstChoices = nullptr;
    TRichEdit* edNotes = nullptr;
    TLabel* lblTitle = nullptr;
    TButton* btnGo = nullptr;
    TsiLang* siLang = nullptr;
};

TEST(TsiLangPropertiesTest, ALanguageSetsListsFontsAndTypedPropertiesOfTheForm)
{
    TFormChoices form(nullptr);
    form.siLang->SetActiveLanguage(2);
    EXPECT_EQ(form.Caption(), u"Выбор");
    ASSERT_EQ(form.lstChoices->Items()->Count(), 3);
    EXPECT_EQ(form.lstChoices->Items()->Strings(2), u"Три");
    ASSERT_EQ(form.edNotes->Lines()->Count(), 2);
    EXPECT_EQ(form.edNotes->Lines()->Strings(1), u"вторая");
    EXPECT_EQ(form.lblTitle->Caption(), u"Заголовок");
    EXPECT_EQ(form.lblTitle->Font()->Name(), u"Arial");
    EXPECT_EQ(form.lblTitle->Font()->Charset(), 204);
    EXPECT_EQ(form.lblTitle->Alignment(), taCenter);
    EXPECT_EQ(form.btnGo->Width(), 110);
    EXPECT_EQ(form.btnGo->Hint(), u"Пуск");
    EXPECT_EQ(form.btnGo->Name(), u"btnGo");
    EXPECT_EQ(form.FindComponent(u"btnGo"), form.btnGo);
    EXPECT_EQ(form.btnGo->Caption(), u"Go");

    // German: empty texts fall back to the design language, a text that is no number leaves the
    // width as it was, and the rest still applies.
    form.siLang->SetActiveLanguage(3);
    ASSERT_EQ(form.lstChoices->Items()->Count(), 2);
    EXPECT_EQ(form.lstChoices->Items()->Strings(1), u"Zwei");
    ASSERT_EQ(form.edNotes->Lines()->Count(), 1);
    EXPECT_EQ(form.edNotes->Lines()->Strings(0), u"Notes");
    EXPECT_EQ(form.lblTitle->Font()->Name(), u"Tahoma");
    EXPECT_EQ(form.lblTitle->Font()->Charset(), 0);
    EXPECT_EQ(form.lblTitle->Alignment(), taLeftJustify);
    EXPECT_EQ(form.btnGo->Width(), 110);
    EXPECT_EQ(form.btnGo->Hint(), u"Los");
}

TEST(TsiLangPropertiesTest, StringListsFromTheLayoutTakeTheirLinesFromEscapedLineBreaks)
{
    TFormChoices form(nullptr);
    TsiLangFile file;
    ASSERT_TRUE(file.Parse("\xEF\xBB\xBF[Languages]\nCount=3\n1=English\n2=Russian\n3=German\n"
                           "[Form.siLang]\n"
                           "lstChoices.Items=One\\nTwo\tОдин\\r\\nДва\\nC:\\\\Три\n"
                           "lblTitle.Caption=Title\tTwo\\nlines\n"))
        << file.Error();
    form.siLang->SetStoreName(u"Form.siLang");
    form.siLang->LoadBuiltIn(file);
    form.siLang->SetActiveLanguage(2);
    ASSERT_EQ(form.lstChoices->Items()->Count(), 3);
    EXPECT_EQ(form.lstChoices->Items()->Strings(0), u"Один");
    EXPECT_EQ(form.lstChoices->Items()->Strings(1), u"Два");
    EXPECT_EQ(form.lstChoices->Items()->Strings(2), u"C:\\Три");
    // Other texts keep their escapes unless the store resolves them for every key.
    EXPECT_EQ(form.lblTitle->Caption(), u"Two\\nlines");
}

TEST(TsiLangPropertiesTest, PropertiesNeverTranslatedStayAtEveryStepOfAPath)
{
    TFormChoices form(nullptr);
    form.siLang->DoNotTranslate()->Add(u"Items");
    form.siLang->DoNotTranslate()->Add(u"Font");
    form.siLang->SetActiveLanguage(2);
    EXPECT_EQ(form.lstChoices->Items()->Count(), 2);
    EXPECT_EQ(form.lblTitle->Font()->Name(), u"Tahoma");
    EXPECT_EQ(form.lblTitle->Caption(), u"Заголовок");
}

TEST(TsiLangPropertiesTest, ADispatcherSwitchReachesPropertiesOfComponentsThatAreNoControls)
{
    // A store translates any component of its owner, not only controls.
    TComponent owner(nullptr);
    owner.SetName(u"DataModule");
    auto* timer = Make<TTimer>(&owner, u"tmrPoll").Set(&TTimer::SetInterval, 1000).Get();
    auto* store = Make<TsiLang>(&owner, u"siLang").Get();
    store->SetTexts(u"tmrPoll.Interval", {u"1000", u"250"});
    TsiLangDispatcher dispatcher(nullptr);
    dispatcher.SetLangNames({u"English", u"Russian"});
    store->SetLangDispatcher(&dispatcher);
    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(timer->Interval(), 250u);
    store->SetLangDispatcher(nullptr);
}

} // namespace

#include "foundation/SkinDataWords.h"

#include "platform/skin/SkinValues.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A stand-in for each in-house skin-data class, derived from the base its word's class has, with
// one key of every value kind, so a written and re-read section shows each kind's text form.
template <class Base, int N> class WordData : public Base
{
public:
    explicit WordData(const UnicodeString& id) : Base(id) {}
    void LoadFromFile(TCustomIniFile* f) override
    {
        Base::LoadFromFile(f);
        Area = spReadRect(f, this->IDName, u"area");
        Spot = spReadPoint(f, this->IDName, u"spot");
        Size = spReadInteger(f, this->IDName, u"size", 5);
        Ink = spReadInteger(f, this->IDName, u"ink", 16711935);
        Flag = spReadFlag(f, this->IDName, u"flag");
        Style = spReadFontStyle(f, this->IDName, u"style");
        Font = spReadText(f, this->IDName, u"font", u"Arial");
    }
    void SaveToFile(TCustomIniFile* f) override
    {
        Base::SaveToFile(f);
        spWriteRect(f, this->IDName, u"area", Area);
        spWritePoint(f, this->IDName, u"spot", Spot);
        spWriteInteger(f, this->IDName, u"size", Size);
        spWriteInteger(f, this->IDName, u"ink", Ink);
        spWriteFlag(f, this->IDName, u"flag", Flag);
        spWriteFontStyle(f, this->IDName, u"style", Style);
        f->WriteString(this->IDName, u"font", Font);
    }
    TRect Area;
    TPoint Spot;
    int Size = 5;
    TColor Ink = 16711935;
    bool Flag = false;
    TFontStyles Style;
    UnicodeString Font = u"Arial";
};

using Selection = WordData<TspDataSkinCustomControl, 15>;

// Puts a stand-in class behind every word, in the table's order, for the life of the object; the
// words bound before (the programs' real classes) come back afterwards.
class StandInWords
{
public:
    StandInWords() : saved_(TspSkinData::RegisteredControlWords())
    {
        std::vector<TspSkinControlWord> words = {
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 1>>(u"timeline"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 2>>(u"envelope"),
            spMakeSkinControlWord<WordData<TspDataSkinEditControl, 3>>(u"maskspin"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 4>>(u"traffgraphic"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 5>>(u"storyboard"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 6>>(u"diskinfoview"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 7>>(u"thumbnailbrowser"),
            spMakeSkinControlWord<WordData<TspDataSkinTrackBarControl, 8>>(u"multytrim"),
            spMakeSkinControlWord<WordData<TspDataSkinTrackBarControl, 9>>(u"edittrackbar"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 10>>(u"diskinfo"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 11>>(u"scaleslider3"),
            spMakeSkinControlWord<WordData<Selection, 12>>(u"groupline"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 13>>(u"formshadow"),
            spMakeSkinControlWord<WordData<Selection, 14>>(u"line"),
            spMakeSkinControlWord<Selection>(u"selection"),
            spMakeSkinControlWord<WordData<TspDataSkinTreeView, 16>>(u"exttreeview"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 17>>(u"boundlessslider"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 18>>(u"qivslider"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 19>>(u"panellistview"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 20>>(u"simplediagram"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 21>>(u"jextabcontrol"),
            spMakeSkinControlWord<WordData<TspDataSkinControl, 22>>(u"jextreeview"),
            spMakeSkinControlWord<WordData<TspDataSkinControl, 23>>(u"treecombobox"),
            spMakeSkinControlWord<WordData<TspDataSkinCustomControl, 24>>(u"audiotransformdisplay"),
            spMakeSkinControlWord<WordData<TspDataSkinControl, 25>>(u"mubskindata"),
        };
        TspSkinData::SetControlWords(words);
    }
    ~StandInWords() { TspSkinData::SetControlWords(saved_); }
    StandInWords(const StandInWords&) = delete;
    StandInWords& operator=(const StandInWords&) = delete;

private:
    std::vector<TspSkinControlWord> saved_;
};

TEST(SkinDataWordsTest, TheTableHoldsTheTwentyFiveWordsAndRefusesOthers)
{
    EXPECT_EQ(InhouseSkinWords().size(), 25u);
    EXPECT_FALSE(BindInhouseSkinWord(spMakeSkinControlWord<Selection>(u"audioselection")));
    EXPECT_FALSE(BindInhouseSkinWord(spMakeSkinControlWord<Selection>(u"Timeline")));
    EXPECT_FALSE(BindInhouseSkinWord(TspSkinControlWord{u"line", nullptr, nullptr}));
}

TEST(SkinDataWordsTest, ASectionOfEveryWordIsWrittenAndReadBackEqual)
{
    const StandInWords standIns;
    // The words are tested in the table's order, ahead of the pack's.
    const auto words = TspSkinData::ControlWords();
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(words[i].Word, InhouseSkinWords()[i]);
    }

    TspSkinData skin(nullptr);
    const auto& table = InhouseSkinWords();
    for (size_t i = 0; i < table.size(); ++i) {
        TspDataSkinControl* entry = words[i].Create(u"entry_" + table[i]);
        entry->PictureIndex = static_cast<int>(i);
        entry->SkinRect = TRect(1, 2, 30 + static_cast<int>(i), 40);
        skin.AddObject(entry);
    }
    // Values of every kind on one entry, to compare their text forms.
    auto* line = dynamic_cast<WordData<Selection, 14>*>(skin.GetControlByName(u"entry_line"));
    ASSERT_NE(line, nullptr);
    line->Area = TRect(5, 6, 7, 8);
    line->Spot = TPoint(9, 10);
    line->Size = -3;
    line->Ink = static_cast<TColor>(0xFF000010u);
    line->Flag = true;
    line->Style = TFontStyles{fsItalic, fsBold};
    line->Font = u"Tahoma";

    TMemIniFile written;
    skin.WriteCtrls(&written);
    EXPECT_EQ(written.ReadString(u"SKINCONTROLS", u"count", u""), u"25");
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(written.ReadString(u"SKINCONTROLS", UnicodeString(std::to_string(i)), u""),
                  u"entry_" + table[i] + u":" + table[i]);
    }
    EXPECT_EQ(written.ReadString(u"entry_line", u"style", u""), u"fsbold,fsitalic");
    EXPECT_EQ(written.ReadString(u"entry_line", u"ink", u""), u"-16777200");
    EXPECT_EQ(written.ReadString(u"entry_line", u"area", u""), u"5,6,7,8");

    TMemIniFile again(written.Text());
    TspSkinData back(nullptr);
    back.ReadCtrls(&again);
    ASSERT_EQ(back.ObjectCount(), 25);
    for (int i = 0; i < back.ObjectCount(); ++i) {
        EXPECT_EQ(TspSkinData::ControlWordOf(back.Objects(i)), table[static_cast<size_t>(i)]);
        EXPECT_EQ(typeid(*back.Objects(i)), typeid(*skin.Objects(i)));
        EXPECT_EQ(back.Objects(i)->PictureIndex, i);
    }
    auto* line2 = dynamic_cast<WordData<Selection, 14>*>(back.GetControlByName(u"entry_line"));
    ASSERT_NE(line2, nullptr);
    EXPECT_EQ(line2->Area, line->Area);
    EXPECT_EQ(line2->Spot, line->Spot);
    EXPECT_EQ(line2->Size, -3);
    EXPECT_EQ(line2->Ink, line->Ink);
    EXPECT_TRUE(line2->Flag);
    EXPECT_EQ(line2->Style, line->Style);
    EXPECT_EQ(line2->Font, u"Tahoma");

    TMemIniFile rewritten;
    back.WriteCtrls(&rewritten);
    EXPECT_EQ(rewritten.Text(), TMemIniFile(written.Text()).Text());
}

TEST(SkinDataWordsTest, DeclarationsOfOtherSpellingsCreateNothing)
{
    const StandInWords standIns;
    TMemIniFile ini("[SKINCONTROLS]\ncount=5\n0=a:timeline\n1=b:Timeline\n2=x:y:line\n"
                    "3=QivAudioSelection:audioselection\n4=QivScaleSlider:scaleslider\n[a]\nsize=7\n");
    TspSkinData skin(nullptr);
    skin.ReadCtrls(&ini);
    ASSERT_EQ(skin.ObjectCount(), 1);
    EXPECT_EQ(skin.Objects(0)->IDName, u"a");
    EXPECT_EQ((dynamic_cast<WordData<TspDataSkinCustomControl, 1>*>(skin.Objects(0))->Size), 7);
    EXPECT_EQ((dynamic_cast<WordData<TspDataSkinCustomControl, 1>*>(skin.Objects(0))->Ink), 16711935);
}

} // namespace

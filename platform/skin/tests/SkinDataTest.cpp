#include "platform/skin/SkinValues.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspResourceStrData.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

// Two entry kinds of a program, one derived from the other, as the programs register them.
class TestSelectionData : public TspDataSkinCustomControl
{
public:
    using TspDataSkinCustomControl::TspDataSkinCustomControl;
    void LoadFromFile(TCustomIniFile* f) override
    {
        TspDataSkinCustomControl::LoadFromFile(f);
        Color = spReadInteger(f, IDName, u"color", 255);
    }
    void SaveToFile(TCustomIniFile* f) override
    {
        TspDataSkinCustomControl::SaveToFile(f);
        spWriteInteger(f, IDName, u"color", Color);
    }
    TColor Color = 255;
};

class TestLineData : public TestSelectionData
{
public:
    using TestSelectionData::TestSelectionData;
};

void RegisterTestWords()
{
    TspSkinData::RegisterControlWord(spMakeSkinControlWord<TestLineData>(u"testline"));
    TspSkinData::RegisterControlWord(spMakeSkinControlWord<TestSelectionData>(u"testselection"));
}

std::string PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(SkinValuesTest, ValueKindsReadAsTheSkinTextSays)
{
    TMemIniFile ini("[e]\nr=-5, 2,10,20\nr3=1,2,3\np=7 ,x8\nhex1=$FF\nhex2=0xFF\nneg=-16777201\nbad=12a\n"
                    "flag2=2\nflag1=1\nstyle=fsitalic,fsbold\nupper=fsBold\n");
    EXPECT_EQ(spReadRect(&ini, u"e", u"r"), TRect(5, 2, 10, 20));
    EXPECT_EQ(spReadRect(&ini, u"e", u"r3"), TRect(1, 2, 3, 0));
    EXPECT_EQ(spReadRect(&ini, u"e", u"missing"), TRect(0, 0, 0, 0));
    EXPECT_EQ(spReadPoint(&ini, u"e", u"p"), TPoint(7, 8));
    EXPECT_EQ(spReadInteger(&ini, u"e", u"hex1", 0), 255);
    EXPECT_EQ(spReadInteger(&ini, u"e", u"hex2", 0), 255);
    EXPECT_EQ(spReadInteger(&ini, u"e", u"neg", 0), static_cast<TColor>(0xFF00000Fu));
    EXPECT_EQ(spReadInteger(&ini, u"e", u"bad", 42), 42);
    EXPECT_FALSE(spReadFlag(&ini, u"e", u"flag2"));
    EXPECT_TRUE(spReadFlag(&ini, u"e", u"flag1"));
    const TFontStyles style = spReadFontStyle(&ini, u"e", u"style");
    EXPECT_EQ(style, (TFontStyles{fsBold, fsItalic}));
    EXPECT_TRUE(spReadFontStyle(&ini, u"e", u"upper").Empty());

    spWriteFontStyle(&ini, u"o", u"style", style);
    spWriteFontStyle(&ini, u"o", u"none", TFontStyles());
    EXPECT_EQ(ini.ReadString(u"o", u"style", u"?"), u"fsbold,fsitalic");
    EXPECT_EQ(ini.ReadString(u"o", u"none", u"?"), u"");
}

TEST(TspSkinDataTest, ReadCtrlsCreatesEntriesOnlyForExactWords)
{
    RegisterTestWords();
    TMemIniFile ini(
        "[SKINCONTROLS]\ncount=5\n0=a:testselection\n1=b:TestSelection\n2=x:y:testline\n3=nocolon\n"
        "4=btn:button\n[a]\ncolor=$FF00\npictureindex=2\n[btn]\nfontcolor=16777215\n");
    TspSkinData skin(nullptr);
    skin.ReadCtrls(&ini);
    ASSERT_EQ(skin.ObjectCount(), 2);
    auto* a = dynamic_cast<TestSelectionData*>(skin.GetControlByName(u"a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Color, 0xFF00);
    EXPECT_EQ(a->PictureIndex, 2);
    EXPECT_EQ(a->MaskPictureIndex, -1);
    EXPECT_EQ(skin.GetControlByName(u"x"), nullptr);
    EXPECT_EQ(skin.GetIndex(u"BTN"), 1);
    EXPECT_EQ(dynamic_cast<TspDataSkinButtonControl*>(skin.Objects(1))->FontColor, 16777215);

    TMemIniFile none("[other]\nk=v\n");
    TspSkinData empty(nullptr);
    empty.ReadCtrls(&none);
    EXPECT_EQ(empty.ObjectCount(), 0);

    // A count far beyond the keys present stops at the first missing key.
    TMemIniFile huge("[SKINCONTROLS]\ncount=2000000000\n0=p:panel\n");
    TspSkinData many(nullptr);
    many.ReadCtrls(&huge);
    EXPECT_EQ(many.ObjectCount(), 1);
}

TEST(TspSkinDataTest, WriteCtrlsNamesEachEntryByItsMostDerivedWordAndReadsBackEqual)
{
    RegisterTestWords();
    TspSkinData skin(nullptr);
    auto* line = new TestLineData(u"QivLine");
    line->Color = 65535;
    line->ClRect = TRect(1, 2, 3, 4);
    line->FontStyle = TFontStyles{fsUnderline};
    skin.AddObject(line);
    skin.AddObject(new TestSelectionData(u"QivSelection"));
    auto* gauge = new TspDataSkinGaugeControl(u"gauge");
    gauge->ProgressArea = TRect(3, 3, 97, 15);
    skin.AddObject(gauge);

    TMemIniFile ini;
    skin.WriteCtrls(&ini);
    EXPECT_EQ(ini.ReadString(u"SKINCONTROLS", u"0", u""), u"QivLine:testline");
    EXPECT_EQ(ini.ReadString(u"SKINCONTROLS", u"1", u""), u"QivSelection:testselection");
    EXPECT_EQ(ini.ReadString(u"SKINCONTROLS", u"2", u""), u"gauge:gauge");

    TspSkinData back(nullptr);
    TMemIniFile again(ini.Text());
    back.ReadCtrls(&again);
    ASSERT_EQ(back.ObjectCount(), 3);
    auto* line2 = dynamic_cast<TestLineData*>(back.Objects(0));
    ASSERT_NE(line2, nullptr);
    EXPECT_EQ(line2->Color, 65535);
    EXPECT_EQ(line2->ClRect, TRect(1, 2, 3, 4));
    EXPECT_EQ(line2->FontStyle, TFontStyles{fsUnderline});
    EXPECT_EQ(dynamic_cast<TspDataSkinGaugeControl*>(back.Objects(2))->ProgressArea, TRect(3, 3, 97, 15));

    // Writing again gives the same text: sections hold exactly what their entries write.
    TMemIniFile third;
    back.WriteCtrls(&third);
    EXPECT_EQ(third.Text(), TMemIniFile(ini.Text()).Text());
}

TEST(TspCompressedStoredSkinTest, PacksAndUnpacksAndRejectsDamage)
{
    const TspCompressedStoredSkin::Files files = {{"skin.ini", "[SKINCOLORS]\ncWindow=255\n"},
                                                  {"a.png", "xyz"}};
    const std::vector<uint8_t> packed = TspCompressedStoredSkin::Pack(files);
    TspCompressedStoredSkin::Files out;
    UnicodeString error;
    ASSERT_TRUE(TspCompressedStoredSkin::Unpack(packed.data(), packed.size(), out, error)) << error;
    EXPECT_EQ(out, files);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"cut", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)});
    auto badMagic = packed;
    badMagic[0] = 'X';
    cases.push_back({"magic", badMagic});
    auto badSize = packed;
    badSize[8] ^= 1;
    cases.push_back({"size", badSize});
    auto flipped = packed;
    flipped[20] ^= 0x55;
    cases.push_back({"flipped", flipped});
    cases.push_back({"trailing", [] {
                         auto p = TspCompressedStoredSkin::Pack({{"skin.ini", "abc"}});
                         p.push_back(0);
                         return p;
                     }()});
    for (const auto& c : cases) {
        TspCompressedStoredSkin::Files none;
        UnicodeString why;
        EXPECT_FALSE(TspCompressedStoredSkin::Unpack(c.bytes.data(), c.bytes.size(), none, why)) << c.what;
        EXPECT_TRUE(none.empty()) << c.what;
        EXPECT_FALSE(why.IsEmpty()) << c.what;
    }
}

TEST(TspCompressedStoredSkinTest, ADamagedStoredSkinKeepsTheSkinInForceAndSaysWhy)
{
    const QImage picture = [] {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30));
        return image;
    }();
    const TspCompressedStoredSkin::Files files = {
        {"skin.ini", "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncBtnText=16777215\n"
                     "[SKINCONTROLS]\ncount=1\n0=panel:panel\n[panel]\npictureindex=0\nskinrect=0,0,4,4\n"},
        {"p.png", PngBytes(picture)}};
    const auto packed = TspCompressedStoredSkin::Pack(files);

    TspCompressedStoredSkin stored(nullptr);
    stored.SetDescription(u"Common Flat skin");
    ASSERT_TRUE(stored.LoadFromCompressedData(packed.data(), packed.size()));
    TspSkinData skin(nullptr);
    ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));
    EXPECT_EQ(skin.SkinColors().cWindow, 3289650);
    EXPECT_EQ(skin.SkinColors().ByName(u"cBtnText"), 16777215);
    ASSERT_EQ(skin.PictureCount(), 1);
    ASSERT_NE(skin.Picture(0), nullptr);
    EXPECT_EQ(skin.Picture(0)->Width(), 4);
    EXPECT_EQ(skin.PictureImage(0)->pixelColor(1, 1), QColor(10, 20, 30));
    EXPECT_NE(skin.GetControlByName(u"panel"), nullptr);

    std::vector<uint8_t> damaged(packed.begin(), packed.end() - 7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(stored.LoadFromCompressedData(damaged.data(), damaged.size()));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"Common Flat skin\" is damaged"), std::string::npos) << log;
    EXPECT_EQ(stored.CompressedData(), packed);

    // A stored skin whose container is damaged cannot replace the skin in force.
    TspCompressedStoredSkin broken(nullptr);
    broken.SetDescription(u"Broken");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(skin.SetCompressedStoredSkin(&broken));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"Broken\" cannot be used"), std::string::npos) << log;
    EXPECT_EQ(skin.CompressedStoredSkin(), &stored);
    EXPECT_EQ(skin.SkinColors().cWindow, 3289650);
}

TEST(TspResourceStrDataTest, TextsComeFromTheSourceOrThePackDefaults)
{
    TspSkinData skin(nullptr);
    EXPECT_EQ(skin.GetResourceStr(u"EDIT_COPY"), u"Copy");
    EXPECT_EQ(TspResourceStrData::DefaultStrings().Count(), 120);
    TspResourceStrData texts(nullptr);
    EXPECT_EQ(texts.GetResStr(u"FLV_LOOKIN"), u"Look in: ");
    texts.ResStrings()->Clear();
    texts.ResStrings()->Add(u"EDIT_COPY=Kopieren");
    skin.SetResourceStrData(&texts);
    EXPECT_EQ(skin.GetResourceStr(u"EDIT_COPY"), u"Kopieren");
    EXPECT_EQ(skin.GetResourceStr(u"EDIT_CUT"), u"");
}

} // namespace

// The programs' own skin-data classes: every key of every class through a fixture skin and back,
// the named rectangles of the item views, the transparent copy, the defaults that differ between
// creation and reading, and the entries of the suite's stored skins.

#include "foundation/SkinDataClasses.h"

#include "foundation/ImageHelpers.h"
#include "foundation/MubSkinData.h"
#include "foundation/SkinDataWords.h"
#include "foundation/TActionButtonSkinData.h"
#include "foundation/TJEXAudioTransformDisplaySkinData.h"
#include "foundation/TJEXDiskInfoSkinData.h"
#include "foundation/TJEXExtTreeViewSkinData.h"
#include "foundation/TJEXTabControlSkinData.h"
#include "foundation/TJEXThumbnailBrowserData.h"
#include "foundation/TJEXTraffGraphicSkinData.h"
#include "foundation/TJEXTreeViewSkinData.h"
#include "foundation/TQivLineSkinData.h"
#include "foundation/TQivSelectionSkinData.h"
#include "foundation/TQivSliderSkinData.h"

#include "resources/BuiltinResources.h"

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(ORBELLE_SOURCE_DIR) + "/foundation/tests/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<UnicodeString> Keys(TMemIniFile& ini, const UnicodeString& section)
{
    TStringList list;
    ini.ReadSection(section, &list);
    std::vector<UnicodeString> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list[i]);
    }
    return keys;
}

UnicodeString Upper(const UnicodeString& s)
{
    std::u16string u = s.Std();
    for (char16_t& c : u) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
    }
    return UnicodeString(u);
}

class SkinDataClassesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        BindSkinDataClasses();
    }
};

// Read with the fixture's values and written again: every key of every class comes back with its
// value, in the order of the fixture (the written order), and the class behind each word holds.
TEST_F(SkinDataClassesTest, EveryKeyOfEveryClassRoundTripsThroughAFixtureSkin)
{
    TMemIniFile fixture(ReadFixture("InhouseSkinData.ini"));
    TspSkinData skin(nullptr);
    skin.ReadCtrls(&fixture);
    ASSERT_EQ(skin.ObjectCount(), 25);

    TMemIniFile written;
    skin.WriteCtrls(&written);
    // The written declarations are those of the fixture: each class is named by its own word.
    for (int i = 0; i < 25; ++i) {
        const UnicodeString key(std::to_string(i));
        EXPECT_EQ(written.ReadString(u"SKINCONTROLS", key, u""),
                  fixture.ReadString(u"SKINCONTROLS", key, u"?"));
    }

    // Keys of the pack's bases, which a class may share (the INI keys ignore letter case).
    TspDataSkinCustomControl custom(u"base");
    TMemIniFile baseIni;
    custom.SaveToFile(&baseIni);
    std::vector<UnicodeString> baseKeys;
    for (const UnicodeString& k : Keys(baseIni, u"base")) {
        baseKeys.push_back(Upper(k));
    }
    for (const char16_t* k : {u"BGCOLOR", u"ACTIVEFONTCOLOR", u"ACTIVESKINRECT", u"DISABLEDFONTCOLOR"}) {
        baseKeys.push_back(k);
    }
    auto isBaseKey = [&](const UnicodeString& k) {
        return std::find(baseKeys.begin(), baseKeys.end(), Upper(k)) != baseKeys.end();
    };

    int checked = 0;
    for (int i = 0; i < skin.ObjectCount(); ++i) {
        const UnicodeString section = skin.Objects(i)->IDName;
        if (section == u"E_mubskindata") {
            continue; // its parts are written in name order: checked on its own below
        }
        std::vector<UnicodeString> expected;
        for (const UnicodeString& key : Keys(fixture, section)) {
            EXPECT_EQ(written.ReadString(section, key, u"<missing>"), fixture.ReadString(section, key, u""))
                << section << "/" << key;
            if (!isBaseKey(key)) {
                expected.push_back(key);
            }
            ++checked;
        }
        std::vector<UnicodeString> order;
        for (const UnicodeString& key : Keys(written, section)) {
            if (std::find(expected.begin(), expected.end(), key) != expected.end()) {
                order.push_back(key);
            }
        }
        EXPECT_TRUE(order == expected) << "key order of entry " << i;
    }
    EXPECT_GT(checked, 400);

    // The item-view entry: its parts sorted by name, each with its rectangles.
    auto* mub = dynamic_cast<MubSkinData*>(skin.GetControlByName(u"E_mubskindata"));
    ASSERT_NE(mub, nullptr);
    EXPECT_EQ(written.ReadString(u"E_mubskindata", u"RectNames", u""), u"Back Back2 Item");
    for (const char16_t* key :
         {u"FontName", u"FontHeight", u"FontStyle", u"FontColor", u"RgbaSupport", u"Back", u"Back.Client",
          u"Item", u"Item.Client", u"Back2", u"Back2.Client"}) {
        EXPECT_EQ(written.ReadString(u"E_mubskindata", key, u"<missing>"),
                  fixture.ReadString(u"E_mubskindata", key, u""));
    }
}

TEST_F(SkinDataClassesTest, DerivedClassesKeepTheirWordsAndReadOnlyTheirOwnSections)
{
    TMemIniFile ini(
        std::string("[SKINCONTROLS]\r\ncount=3\r\n0=s:selection\r\n1=l:line\r\n2=t:exttreeview\r\n"
                    "[s]\r\nFadeColor=77\r\nActivedRect=1,2,3,4\r\n[l]\r\nDrawOffset=5\r\n"
                    "[t]\r\nbgcolor=123\r\nLineColor=9\r\n"));
    TspSkinData skin(nullptr);
    skin.ReadCtrls(&ini);
    auto* line = dynamic_cast<TQivLineSkinData*>(skin.GetControlByName(u"l"));
    ASSERT_NE(line, nullptr);
    // The line's own section has no clip keys: it does not borrow those of the "selection" entry.
    EXPECT_EQ(line->FadeColor, 0);
    EXPECT_TRUE(line->ActivedRect.IsEmpty());
    EXPECT_TRUE(line->HeaderRect.IsEmpty());
    EXPECT_EQ(line->TopSelectionOffset, 0);
    EXPECT_EQ(line->DrawOffset, 5);
    auto* selection = dynamic_cast<TQivSelectionSkinData*>(skin.GetControlByName(u"s"));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->FadeColor, 77);
    auto* tree = dynamic_cast<TJEXTreeViewSkinData*>(skin.GetControlByName(u"t"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->BGColor, 123); // the pack's tree view keys come first
    EXPECT_EQ(tree->LineColor, 9);
    EXPECT_EQ(tree->ActiveLineColor, static_cast<TColor>(0xFF000013u));
    EXPECT_EQ(tree->SkinHeaderName, u"resizebutton");
    EXPECT_EQ(TspSkinData::ControlWordOf(line), u"line");
    EXPECT_EQ(TspSkinData::ControlWordOf(tree), u"exttreeview");

    // The action button entry has no word of its own; a writer names it by its pack base.
    TActionButtonSkinData action(u"bar");
    EXPECT_EQ(TspSkinData::ControlWordOf(&action), u"panel");
}

TEST_F(SkinDataClassesTest, CreationDefaultsDifferFromMissingKeyDefaultsWhereTheKindsSaySo)
{
    TMemIniFile empty;
    TJEXAudioTransformDisplaySkinData audio(u"a");
    EXPECT_EQ(audio.WaveForm, 32768);
    EXPECT_EQ(audio.ResultWaveForm, 16711680);
    EXPECT_EQ(audio.EnvelopeLineColor, 255);
    EXPECT_EQ(audio.PostAmplifyColor, 8421504);
    audio.LoadFromFile(&empty);
    EXPECT_EQ(audio.WaveForm, 0);
    EXPECT_EQ(audio.ResultWaveFormBorder, 0);
    EXPECT_EQ(audio.EnvelopeActivePointColor, 0);
    EXPECT_EQ(audio.EnvelopePointSize, 4);
    EXPECT_EQ(audio.EnvelopeLineSize, 1);
    EXPECT_EQ(audio.FontName, u"Arial");

    TJEXExtTreeViewSkinData tree(u"t");
    EXPECT_EQ(tree.DisabledFontColor, static_cast<TColor>(0xFF000010u));
    tree.LoadFromFile(&empty);
    EXPECT_EQ(tree.DisabledFontColor, 0);
    EXPECT_EQ(tree.ItemActiveColor, static_cast<TColor>(0xFF000013u));

    TJEXDiskInfoSkinData disk(u"d");
    EXPECT_EQ(disk.fontheight, 12);
    disk.LoadFromFile(&empty);
    EXPECT_EQ(disk.fontheight, 13);

    TQivSliderSkinData slider(u"s");
    slider.LoadFromFile(&empty);
    EXPECT_EQ(slider.OrientationType, -1);
    EXPECT_EQ(slider.MaskButtonPicture, -1);

    TJEXTraffGraphicSkinData graph(u"g");
    graph.LoadFromFile(&empty);
    EXPECT_EQ(graph.AxisColor, 32768);
    EXPECT_EQ(graph.GridColor, 8421504);
    EXPECT_EQ(graph.AxisWidth, 1);
    EXPECT_EQ(graph.GridWidth, 1);
    EXPECT_EQ(graph.FontName, u"Tahoma");
    EXPECT_EQ(graph.FontHeight, 13);

    TJEXThumbnailBrowserData thumbs(u"b");
    thumbs.LoadFromFile(&empty);
    EXPECT_EQ(thumbs.LeftButtonSkinDataName, u"button");

    TMemIniFile flags(std::string("[one]\r\nButtonTransparent=1\r\n[two]\r\nButtonTransparent=2\r\n"));
    TJEXTabControlSkinData one(u"one"), two(u"two");
    one.LoadFromFile(&flags);
    two.LoadFromFile(&flags);
    EXPECT_TRUE(one.ButtonTransparent);
    EXPECT_FALSE(two.ButtonTransparent);
    EXPECT_EQ(one.ButtonOffsetX, 2);
    EXPECT_EQ(one.UnderTabsLineColor, 8421504);
}

// ---- Named rectangles ----

std::vector<std::u16string> Names(const MubSkinData& data)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < data.RectCount(); ++i) {
        names.push_back(data.Rects(i)->Name.Std());
    }
    return names;
}

std::unique_ptr<MubSkinData> ReadMub(const std::string& section)
{
    TMemIniFile ini("[m]\r\n" + section);
    auto data = std::make_unique<MubSkinData>(u"m");
    data->LoadFromFile(&ini);
    return data;
}

TEST_F(SkinDataClassesTest, NamesAreJoinedFromContinuationKeysAndSplitAtBlanks)
{
    struct Case
    {
        std::string section;
        std::vector<std::u16string> names;
    } cases[] = {
        {"RectNames=Back Front\r\nRectNames1=Item\r\n", {u"Back", u"FrontItem"}},
        {"RectNames=\r\nRectNames1=A\r\n", {u"A"}},
        {"RectNames=  C   B\tx  A \r\n", {u"A", u"B\tx", u"C"}},
        {"RectNames=A\r\nRectNames1=B\r\nRectNames3=C\r\n", {u"AB"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(*ReadMub(c.section)), c.names) << c.section;
    }
}

TEST_F(SkinDataClassesTest, LongNameTextsAreCutIntoPiecesOf2047AndJoinedBack)
{
    for (size_t length : {2047u, 2048u, 4100u}) {
        MubSkinData data(u"m");
        // Names of 9 characters and a blank; the last one fills up to the length.
        std::u16string text;
        int n = 0;
        while (text.size() + 10 < length) {
            std::u16string name = u"N" + std::u16string(u"00000000").substr(0, 8);
            std::string digits = std::to_string(n++);
            for (size_t i = 0; i < digits.size(); ++i) {
                name[name.size() - digits.size() + i] = static_cast<char16_t>(digits[i]);
            }
            data.AddRect(name, TRect(n, 0, n + 1, 1), TRect());
            text += name + u" ";
        }
        std::u16string last(length - text.size(), u'Z');
        data.AddRect(last, TRect(), TRect(0, 0, 2, 2));
        text += last;
        ASSERT_EQ(text.size(), length);

        TMemIniFile ini;
        data.SaveToFile(&ini);
        const UnicodeString first = ini.ReadString(u"m", u"RectNames", u"");
        const UnicodeString second = ini.ReadString(u"m", u"RectNames1", u"<none>");
        if (length <= 2047) {
            EXPECT_EQ(first.Std(), text);
            EXPECT_EQ(second, u"<none>");
        } else {
            EXPECT_EQ(first.Length(), 2047);
            EXPECT_EQ(second.Length(), static_cast<int>(std::min<size_t>(2047, length - 2047)));
            const UnicodeString third = ini.ReadString(u"m", u"RectNames2", u"");
            EXPECT_EQ((first + second + third).Std(), text);
        }
        EXPECT_TRUE(data.RectNames.IsEmpty());

        MubSkinData back(u"m");
        back.LoadFromFile(&ini);
        EXPECT_EQ(back.RectCount(), data.RectCount()) << length;
        EXPECT_EQ(back.GetRect(UnicodeString(last) + u".Client"), TRect(0, 0, 2, 2));
        EXPECT_EQ(back.GetRect(u"N00000003"), TRect(4, 0, 5, 1));
    }
}

TEST_F(SkinDataClassesTest, LookupsIgnoreTheCaseOfNamesButNotOfTheClientSuffix)
{
    // Read in the order B A C: the list is sorted by name.
    auto read = ReadMub("RectNames=B A C\r\nA=0,0,1,1\r\nB=0,0,2,2\r\nC=0,0,3,3\r\nb.client=4,4,5,5\r\n");
    EXPECT_EQ(Names(*read), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(read->GetRect(u"c"), TRect(0, 0, 3, 3));
    EXPECT_EQ(read->GetRect(u"B.Client"), TRect(4, 4, 5, 5)); // INI keys ignore case

    // Parts added in name order (INI keys could not tell Button.client from Button.Client).
    MubSkinData data(u"m");
    data.AddRect(u".Client", TRect(7, 7, 8, 8), TRect());
    data.AddRect(u"A", TRect(0, 0, 1, 1), TRect());
    data.AddRect(u"Button", TRect(1, 1, 5, 5), TRect(2, 2, 3, 3));
    data.AddRect(u"Button.client", TRect(9, 9, 10, 10), TRect(4, 4, 6, 6));
    data.AddRect(u"Dup", TRect(1, 0, 2, 1), TRect());
    data.AddRect(u"Dup", TRect(2, 0, 3, 1), TRect());
    data.AddRect(u"Zed", TRect(0, 0, 3, 3), TRect());
    struct Case
    {
        const char16_t* name;
        TRect expected;
    } cases[] = {
        {u"BUTTON", TRect(1, 1, 5, 5)},
        {u"button.Client", TRect(2, 2, 3, 3)},
        {u"Button.client", TRect(9, 9, 10, 10)}, // a part of that name, not a client rectangle
        {u"Button.client.Client", TRect(4, 4, 6, 6)},
        {u".Client", TRect(7, 7, 8, 8)}, // 7 characters: a name, not a suffix
        {u"a", TRect(0, 0, 1, 1)},
        {u"zed", TRect(0, 0, 3, 3)},
        {u"Missing", TRect()},
        {u"", TRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.GetRect(c.name), c.expected) << UnicodeString(c.name);
    }
    // Duplicates stay in the list; one of them answers.
    EXPECT_EQ(data.RectCount(), 7);
    EXPECT_FALSE(data.GetRect(u"dup").IsEmpty());
    data.ClearRects();
    EXPECT_EQ(data.RectCount(), 0);
    EXPECT_EQ(data.GetRect(u"Button"), TRect());
}

// ---- The transparent copy ----

class RgbaCopyTest : public SkinDataClassesTest
{
protected:
    // A container with a white picture (index 0) and a mask (index 1) whose first column is 255,
    // second 0, third 128; index 2 a mask of another size.
    void SetUp() override
    {
        auto png = [](TBitmap& b) {
            long size = 0;
            std::unique_ptr<unsigned char[]> bytes(REZOVUZI::BitmapToPNG(&b, size));
            return std::string(reinterpret_cast<char*>(bytes.get()), static_cast<size_t>(size));
        };
        TBitmap white(3, 2);
        white.Canvas()->Brush()->SetColor(0xFFFFFF);
        white.Canvas()->FillRect(TRect(0, 0, 3, 2));
        TBitmap mask(3, 2);
        for (int y = 0; y < 2; ++y) {
            mask.Canvas()->SetPixels(0, y, 0xFFFFFF);
            mask.Canvas()->SetPixels(1, y, 0);
            mask.Canvas()->SetPixels(2, y, 0x808080);
        }
        TBitmap other(4, 2);
        skin = std::make_unique<TspSkinData>(nullptr);
        ASSERT_TRUE(
            skin->LoadFromFiles("[PICTURES]\r\ncount=3\r\n0=p.png\r\n1=m.png\r\n2=o.png\r\n",
                                {{"p.png", png(white)}, {"m.png", png(mask)}, {"o.png", png(other)}}));
        ASSERT_EQ(skin->PictureCount(), 3);
    }
    std::unique_ptr<MubSkinData> Entry(int picture, int maskPicture, bool rgba)
    {
        auto e = std::make_unique<MubSkinData>(u"m");
        e->PictureIndex = picture;
        e->MaskPictureIndex = maskPicture;
        e->RgbaSupport = rgba;
        return e;
    }
    std::unique_ptr<TspSkinData> skin;
};

TEST_F(RgbaCopyTest, MaskBecomesAlphaOverPremultipliedPixels)
{
    auto entry = Entry(0, 1, true);
    HDC dc = entry->GetRgbaHdc(skin.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(entry->GetRgbaHdc(nullptr), dc); // kept, whatever the arguments now
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    unsigned char pixels[3 * 2 * 4] = {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, pixels, &info, DIB_RGB_COLORS), 2);
    const unsigned char opaque[4] = {254, 254, 254, 255};
    const unsigned char clear[4] = {0, 0, 0, 0};
    const unsigned char half[4] = {127, 127, 127, 128};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(std::memcmp(pixels + row * 12, opaque, 4), 0);
        EXPECT_EQ(std::memcmp(pixels + row * 12 + 4, clear, 4), 0);
        EXPECT_EQ(std::memcmp(pixels + row * 12 + 8, half, 4), 0);
    }
}

TEST_F(RgbaCopyTest, NoCopyWithoutTheFlagAMaskOfTheSameSizeOrAContainer)
{
    EXPECT_EQ(Entry(0, 1, false)->GetRgbaHdc(skin.get()), nullptr);
    EXPECT_EQ(Entry(0, -1, true)->GetRgbaHdc(skin.get()), nullptr);
    EXPECT_EQ(Entry(-1, 1, true)->GetRgbaHdc(skin.get()), nullptr);
    EXPECT_EQ(Entry(0, 2, true)->GetRgbaHdc(skin.get()), nullptr);
    EXPECT_EQ(Entry(0, 7, true)->GetRgbaHdc(skin.get()), nullptr);
    EXPECT_EQ(Entry(0, 1, true)->GetRgbaHdc(nullptr), nullptr);
}

// ---- The suite's stored skins ----

TEST_F(SkinDataClassesTest, TheStoredSkinsDeclareEveryInhouseEntryWithItsClass)
{
    struct Expected
    {
        const char16_t* name;
        const char16_t* word;
    } expected[] = {
        {u"QivTimeline", u"timeline"},
        {u"QivScaleSlider3", u"scaleslider3"},
        {u"QivSelection", u"selection"},
        {u"QivLine", u"line"},
        {u"QivGroupLine", u"groupline"},
        {u"JEXMultyTrim", u"multytrim"},
        {u"RangeSlider", u"multytrim"},
        {u"ke_jexmultitrim", u"multytrim"},
        {u"StoryBoard", u"storyboard"},
        {u"JEXThumbnailItems", u"thumbnailbrowser"},
        {u"JEXThumbnailItemsMultiPage", u"thumbnailbrowser"},
        {u"JEXThumbnailItems2", u"thumbnailbrowser"},
        {u"JEXEditTrackBar", u"edittrackbar"},
        {u"JEXEditTrackBar_v", u"edittrackbar"},
        {u"JEXEditTrackBar_v2", u"edittrackbar"},
        {u"JEXEditTrackBar_mini", u"edittrackbar"},
        {u"JEXEditTrackBar_blackbg", u"edittrackbar"},
        {u"JEXAudioTransformDisplaySkinData", u"audiotransformdisplay"},
        {u"JEXDiscInfo", u"diskinfo"},
        {u"JEXDiskInfoView", u"diskinfoview"},
        {u"JEXBoundlessSlider", u"boundlessslider"},
        {u"JEXProgressBar", u"boundlessslider"},
        {u"JEXMaskSpin", u"maskspin"},
        {u"rb_maskSpin", u"maskspin"},
        {u"FormShadow", u"formshadow"},
        {u"FormNoShadow", u"formshadow"},
        {u"JEXTreeView", u"exttreeview"},
        {u"JEXExtTreeView", u"jextreeview"},
        {u"JEXTreeComboBox", u"treecombobox"},
        {u"JEXPanelListView", u"panellistview"},
        {u"JEXTabControl", u"jextabcontrol"},
        {u"MubItemView", u"mubskindata"},
        {u"KeCollections", u"mubskindata"},
        {u"DefaultCollections", u"mubskindata"},
    };
    for (std::string_view stored : {BuiltinResources::CommonSkin(), BuiltinResources::Windows11Skin()}) {
        TspCompressedStoredSkin container(nullptr);
        ASSERT_TRUE(
            container.LoadFromCompressedData(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
        TspSkinData skin(nullptr);
        ASSERT_TRUE(skin.SetCompressedStoredSkin(&container));
        for (const Expected& e : expected) {
            TspDataSkinControl* entry = skin.GetControlByName(e.name);
            ASSERT_NE(entry, nullptr) << UnicodeString(e.name);
            EXPECT_EQ(TspSkinData::ControlWordOf(entry), e.word);
        }
        // The item-view entries hold named parts that the painters find, with a client part.
        for (const char16_t* name : {u"MubItemView", u"KeCollections", u"DefaultCollections"}) {
            auto* mub = dynamic_cast<MubSkinData*>(skin.GetControlByName(name));
            ASSERT_NE(mub, nullptr) << UnicodeString(name);
            for (const char16_t* part : {u"Views.Default.Background", u"ItemViews.Default.Background.Solid",
                                         u"ItemViews.Default.Background.Selected.Solid",
                                         u"SubControls.Common.DefaultButton.Solid"}) {
                EXPECT_FALSE(mub->GetRect(part).IsEmpty())
                    << UnicodeString(name) << " " << UnicodeString(part);
                EXPECT_FALSE(mub->GetRect(UnicodeString(part) + u".Client").IsEmpty()) << UnicodeString(part);
            }
        }
        // The trim bar has its thumb.
        auto* trim = dynamic_cast<TspDataSkinTrackBarControl*>(skin.GetControlByName(u"JEXMultyTrim"));
        ASSERT_NE(trim, nullptr);
        EXPECT_FALSE(trim->ButtonRect.IsEmpty());
        // The pack's other controls have entries of their own.
        for (const char16_t* name :
             {u"label", u"stdlabel", u"combobox", u"groupbox", u"toolbutton", u"scrollbar", u"vscrollbar",
              u"hscrollbar", u"vupdown", u"hint", u"spinedit"}) {
            EXPECT_NE(skin.GetControlByName(name), nullptr) << UnicodeString(name);
        }
    }
}

} // namespace

// Style presets read from preset folders the test writes (Preset.xml, JPEG and PNG thumbnails
// made with ImageMagick, display names in several languages): scanning, the events, filters,
// catalogs, paths compared without regard to case, languages, and the thumbnail compared with
// the picture drawn over opaque black. Translation texts of any length are read whole.

#include "discmenu/model/PresetCollection.h"
#include "discmenu/model/PresetMetadata.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Presets::Preset;
using Presets::PresetCollection;
using Presets::PresetMetadata;

// The text goes in as a null-terminated pointer, so it would end at an embedded NUL; the texts
// used here have none.
UnicodeString Wide(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

// The length is passed along, so a stray NUL or tail in a result stays in the string and makes a
// comparison fail instead of vanishing.
std::string Utf8(const UnicodeString& text)
{
    return Platform::Utf16ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.Length())));
}

// The simple menu's kind of preset: a folder with a "Preset.xml".
class FolderPreset : public Preset
{
public:
    // Supplies no metadata object. The tests still read names and catalogs through GetMetadata(),
    // so these come from the file that GetMetadataFile() names.
    PresetMetadata* LoadMetadata(const UnicodeString&) override { return nullptr; }
    UnicodeString GetMetadataFile(const UnicodeString& path) override
    {
        // The delimiter is added when it is missing, so "/a/Classic" and "/a/Classic/" lead to the
        // same file.
        return IncludeTrailingPathDelimiter(path) + u"Preset.xml";
    }
};

// A collection whose two filters are fixed when it is built, before LoadFolder() puts any preset
// in it. With the defaults, 0 and an empty catalog, every preset is visible.
class FolderPresetCollection : public PresetCollection
{
public:
    explicit FolderPresetCollection(int presetFilter = 0, const UnicodeString& catalog = UnicodeString())
    {
        filter = presetFilter;
        catalogFilter = catalog;
    }
    ~FolderPresetCollection() override = default;
    // The mask lets every name through, files as well as folders; the choice is left to
    // CreatePreset().
    UnicodeString GetFileMask() override { return u"*"; }
    Preset* CreatePreset(const UnicodeString& path) override
    {
        // Null means "not a preset". Both checks are needed: they turn away plain files such as
        // "readme.txt" and folders without a Preset.xml such as "NotAPreset".
        return DirectoryExists(path) && FileExists(IncludeTrailingPathDelimiter(path) + u"Preset.xml")
                   ? new FolderPreset()
                   : nullptr;
    }
};

// Writes down the events as letters in the order they come, so one string comparison checks both
// their number and their order: "pvpv" is two rounds, each with the change of all presets before
// that of the visible ones.
class EventCounter : public Presets::IEventsReceiver
{
public:
    void OnVisiblePresetsChanged(PresetCollection*) override { order += "v"; }
    void OnPresetsChanged(PresetCollection*) override { order += "p"; }
    std::string order;
};

// Escapes a text for an XML attribute.
std::string Escaped(const std::string& text)
{
    std::string out;
    // Going byte by byte is fine for UTF-8: the bytes of a multi-byte character are never equal to
    // these ASCII characters and pass through unchanged. '>' and the apostrophe need no escape, as
    // Write() puts its values in double quotes.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// What Write() puts into one Preset.xml. The tests fill it by position and every field is a
// string, so a changed field order would still compile and silently write the wrong attributes.
struct PresetSpec
{
    std::string folder;
    std::string name;
    // Entries of the form "code:text", separated by ';'.
    std::string translations;
    std::string catalog;
    // Kept as text so that a test can also write a value that is no number, such as "x7".
    std::string filter; // empty: no attribute
    // Either a full path or one that starts with "$basepath$", which stands for the preset's own
    // folder.
    std::string thumbnail;
};

// Gives each test a root path for its presets. Nothing creates that folder up front: it comes into
// being with the first Write() or create_directories().
class PresetsTest : public ::testing::Test
{
protected:
    // The XML DOM is a COM class.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    // Makes the preset's folder with its parents, replaces any Preset.xml in it and returns the
    // folder. The stream closes on return, so a scan that follows reads a complete file.
    fs::path Write(const PresetSpec& spec)
    {
        const fs::path folder = root / spec.folder;
        fs::create_directories(folder);
        std::ofstream file(folder / "Preset.xml");
        // Name and translations are written even when empty, while the three attributes below are
        // left out then, so the tests meet absent attributes too.
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MenuStyle preset_name=\"" << Escaped(spec.name)
             << "\" preset_name_translation=\"" << Escaped(spec.translations) << "\"";
        if (!spec.catalog.empty()) {
            file << " preset_catalog=\"" << Escaped(spec.catalog) << "\"";
        }
        if (!spec.filter.empty()) {
            // Written without escaping, so a filter text must not contain '&', '<' or a double
            // quote.
            file << " preset_filter=\"" << spec.filter << "\"";
        }
        if (!spec.thumbnail.empty()) {
            file << " preset_thumbpath=\"" << Escaped(spec.thumbnail) << "\"";
        }
        file << "/>\n";
        return folder;
    }

    // The picture's pixels composed over opaque black, as ImageMagick sees them (RGB rows).
    static std::string OverBlack(const fs::path& picture)
    {
        // "rgb:-" sends bare pixels to the standard output, three bytes each and no header: a 12x8
        // picture gives 288 bytes.
        auto run = TestSupport::RunTool(
            {"convert", picture.string(), "-background", "black", "-flatten", "-depth", "8", "rgb:-"});
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the output compared is wrong or empty.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }

    // The bitmap's pixels as RGB rows.
    static std::string Pixels(TBitmap* bitmap)
    {
        // Converts the bitmap itself, not a copy. Four bytes a pixel are what the offsets 4 * x
        // below rely on.
        bitmap->SetPixelFormat(pf32bit);
        std::string rgb;
        for (int y = 0; y < bitmap->Height(); ++y) {
            // Each row is asked for by its number, so the order and the padding of rows in memory
            // do not matter.
            const auto* row = static_cast<const unsigned char*>(bitmap->ScanLine(y));
            for (int x = 0; x < bitmap->Width(); ++x) {
                // In memory a pixel is blue, green, red and a fourth byte. Reading 2, 1, 0 gives
                // the RGB order of OverBlack(); the fourth byte is left out.
                rgb += static_cast<char>(row[4 * x + 2]);
                rgb += static_cast<char>(row[4 * x + 1]);
                rgb += static_cast<char>(row[4 * x + 0]);
            }
        }
        return rgb;
    }

    // The largest difference between two bytes at the same position, from 0 to 255.
    static int LargestDifference(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size()) {
            // More than two bytes can ever differ, so pictures of unequal size fail whatever limit
            // the caller sets.
            return 1000;
        }
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // The casts matter where char is signed: 0xFF against 0x00 would otherwise count as 1
            // instead of 255.
            largest = std::max(largest,
                               std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
        }
        return largest;
    }

    // Has to stand before root, which is computed from it: members are initialized in the order of
    // their declaration.
    TestSupport::ScratchFolder scratch{"presets"};
    fs::path root = scratch.Path() / "MenuStyles" / "Main";
};

TEST_F(PresetsTest, ScanningTwiceAddsNothingNewAndTellsOnceEachTime)
{
    Write({"Classic", "Classic", "de:Klassisch;fr:Classique", "Basic", "", ""});
    Write({"Modern", "Modern", "", "basic", "2", ""});
    // This folder and the text file match the mask "*" but are refused by CreatePreset(), so the
    // count below stays 2.
    fs::create_directories(root / "NotAPreset");
    std::ofstream(root / "readme.txt") << "not a preset";
    FolderPresetCollection collection;
    EventCounter counter;
    collection.GetEventsDispatcher()->AddReceiver(&counter);
    collection.LoadFolder(Wide(root.string()));
    EXPECT_EQ(counter.order, "pv");
    ASSERT_EQ(collection.GetCount(), 2);
    // The search's order (byte order of the names).
    EXPECT_EQ(Utf8(collection.GetPreset(0)->GetPath()), (root / "Classic").string());
    EXPECT_EQ(Utf8(collection.GetPreset(1)->GetMetadata()->GetName()), "Modern");
    EXPECT_EQ(collection.GetPreset(0)->GetOwner(), &collection);
    // A catalog met twice in different case is listed once.
    ASSERT_EQ(collection.GetCatalogs()->Count(), 1);
    // The spelling met first stays: "Classic" is scanned before "Modern", so "Basic" is kept and
    // "basic" adds nothing.
    EXPECT_EQ(Utf8(collection.GetCatalogs()->Strings(0)), "Basic");

    // The same folder, now with a trailing slash. Both presets are recognized and not added again,
    // yet the scan sends its pair of events.
    collection.LoadFolder(Wide(root.string() + "/"));
    EXPECT_EQ(counter.order, "pvpv");
    EXPECT_EQ(collection.GetAllCount(), 2);
    // A folder that does not exist: nothing, not even an event.
    collection.LoadFolder(Wide((scratch.Path() / "MenuStyles" / "Addon").string()));
    EXPECT_EQ(counter.order, "pvpv");

    // Single additions tell at once; a path differing only in case is the same preset.
    const fs::path other = Write({"Later", "Later", "", "", "", ""});
    // The result is the index of the new preset: two are there already, so it is 2.
    EXPECT_EQ(collection.AddPreset(Wide(other.string() + "/")), 2);
    EXPECT_EQ(counter.order, "pvpvpv");
    std::string upper = other.string();
    // Changes just the last five characters, the folder's name "Later"; the rest of the path keeps
    // its case.
    upper.replace(upper.size() - 5, 5, "LATER");
    // -1 is the answer both for a preset already listed and for a folder that is none. The search
    // on the next line shows that this path does match the listed preset.
    EXPECT_EQ(collection.AddPreset(Wide(upper)), -1);
    EXPECT_EQ(collection.FindPreset(Wide(upper + "/"), true), 2);
    EXPECT_EQ(collection.FindPreset(Wide((root / "missing").string()), false), -1);
    EXPECT_EQ(collection.AddPreset(Wide((root / "missing").string())), -1);
    EXPECT_EQ(collection.AddPreset(Wide((root / "NotAPreset").string())), -1);
    // An index outside the list gives null at both ends; the three presets have the indexes 0 to
    // 2.
    EXPECT_EQ(collection.GetPreset(3), nullptr);
    EXPECT_EQ(collection.GetPreset(-1), nullptr);

    // Clearing sends a single pair of events, not one for each preset, and empties the catalog
    // list as well.
    collection.Clear();
    EXPECT_EQ(counter.order, "pvpvpvpv");
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_EQ(collection.GetCatalogs()->Count(), 0);
    // The counter is declared after the collection and so destroyed before it. Taking it out here
    // keeps the dispatcher from holding a pointer to a dead object.
    collection.GetEventsDispatcher()->RemoveReceiver(&counter);
}

TEST_F(PresetsTest, FiltersChooseTheVisiblePresets)
{
    Write({"Absent", "Absent", "", "A", "", ""});
    Write({"Zero", "Zero", "", "A", "0", ""});
    Write({"One", "One", "", "B", "1", ""});
    Write({"Five", "Five", "", "B", "5", ""});
    Write({"Minus", "Minus", "", "A", "-1", ""});
    // "x7" is no number. This preset is expected just where the one without a filter is: shown
    // with filter 0, hidden with 1 and -1.
    Write({"Garbage", "Garbage", "", "A", "x7", ""});
    struct Case
    {
        int filter;
        const char* catalog;
        // Names in scan order, not in the order written above: "Five" comes before "One". Filter 0
        // shows even "Minus", while 1 shows the presets with 5 and 1 but none with 0 or -1.
        std::vector<std::string> visible;
    } cases[] = {
        {0, "", {"Absent", "Five", "Garbage", "Minus", "One", "Zero"}},
        {1, "", {"Five", "One"}},
        {-1, "", {"Minus"}},
        {0, "B", {"Five", "One"}},
        // The catalog filter compares exactly.
        {0, "b", {}},
        {-1, "B", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.filter) + " " + c.catalog);
        FolderPresetCollection collection(c.filter, Wide(c.catalog));
        collection.LoadFolder(Wide(root.string()));
        std::vector<std::string> visible;
        for (int i = 0; i < collection.GetCount(); ++i) {
            visible.push_back(Utf8(collection.GetPreset(i)->GetMetadata()->GetName()));
        }
        EXPECT_EQ(visible, c.visible);
        // Hidden presets stay in the collection: this count is 6 whatever the filters are.
        EXPECT_EQ(collection.GetAllCount(), 6);
    }
}

TEST_F(PresetsTest, DisplayNamesFollowTheLanguage)
{
    // The spaces around "de" and the empty text after "it:" are deliberate; the checks below
    // depend on both.
    Write({"Classic", "Classic", " de : Klassisch;fr:Classique;it:", "", "", ""});
    Write({"Plain", "Plain", "", "", "", ""});
    FolderPresetCollection collection;
    collection.SetLanguage(u"fr");
    collection.LoadFolder(Wide(root.string()));
    ASSERT_EQ(collection.GetCount(), 2);
    PresetMetadata* classic = collection.GetPreset(0)->GetMetadata();
    PresetMetadata* plain = collection.GetPreset(1)->GetMetadata();
    // Set on adding.
    EXPECT_EQ(Utf8(classic->GetDisplayName()), "Classique");
    EXPECT_EQ(Utf8(plain->GetDisplayName()), "Plain");
    EventCounter counter;
    collection.GetEventsDispatcher()->AddReceiver(&counter);
    // No new scan is needed: the metadata objects fetched above get their new names in place, and
    // the events tell that the list has to be drawn again.
    collection.SetLanguage(u"de");
    // Codes are trimmed, texts taken as written.
    EXPECT_EQ(Utf8(classic->GetDisplayName()), " Klassisch");
    EXPECT_EQ(counter.order, "pv");
    // Setting the language already in use sends no events.
    collection.SetLanguage(u"de");
    EXPECT_EQ(counter.order, "pv");
    // A language without a translation (or with an empty one) keeps the previous name.
    collection.SetLanguage(u"es");
    // What stays is the name shown last, not preset_name: after "de" this is " Klassisch" and not
    // "Classic".
    EXPECT_EQ(Utf8(classic->GetDisplayName()), " Klassisch");
    collection.SetLanguage(u"it");
    EXPECT_EQ(Utf8(classic->GetDisplayName()), " Klassisch");
    collection.GetEventsDispatcher()->RemoveReceiver(&counter);
}

TEST(PresetTranslatorTest, ParsesEntriesOfAnyLength)
{
    const std::string longCode(300, 'c');
    const std::string longText(5000, 'T');
    // Entries end at ';' and the first ':' splits off the code, so "en:a:b" is "en" with the text
    // "a:b". A final ';' adds an empty entry, an entry without ':' is a code without text, and an
    // empty string has no entries at all.
    struct Case
    {
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"", {}},
        {"de:Standard;fr:Standard", {{"de", "Standard"}, {"fr", "Standard"}}},
        {"de:Standard;", {{"de", "Standard"}, {"", ""}}},
        {"\tde \t:  Text ;x", {{"de", "  Text "}, {"x", ""}}},
        {"en:a:b;", {{"en", "a:b"}, {"", ""}}},
        {"de:" + longText + ";" + longCode + ":x", {{"de", longText}, {longCode, "x"}}},
        {"ru:Стандарт;ja:標準", {{"ru", "Стандарт"}, {"ja", "標準"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        PresetMetadata::Translator translator;
        // Leaves an entry behind on purpose: the second Parse() must replace it, or each count
        // below would be one too high.
        translator.Parse(u"stale:entry");
        translator.Parse(Wide(c.text));
        // Fatal on a mismatch, because the loop uses the translator's count to index the expected
        // entries.
        ASSERT_EQ(translator.GetCount(), static_cast<int>(c.entries.size()));
        for (int i = 0; i < translator.GetCount(); ++i) {
            EXPECT_EQ(Utf8(translator.GetEntry(i).first), c.entries[static_cast<size_t>(i)].first);
            EXPECT_EQ(Utf8(translator.GetEntry(i).second), c.entries[static_cast<size_t>(i)].second);
        }
    }
}

TEST_F(PresetsTest, MetadataReadsTheFileAndCopiesWhole)
{
    const std::string longName(2000, 'N');
    const fs::path folder =
        Write({"Long", longName, "de:" + std::string(400, 'D'), "Cat", "3", "$basepath$thumb.png"});
    PresetMetadata metadata;
    ASSERT_TRUE(metadata.LoadFromFile(Wide((folder / "Preset.xml").string()), nullptr));
    EXPECT_EQ(Utf8(metadata.GetName()), longName);
    EXPECT_EQ(Utf8(metadata.GetCatalog()), "Cat");
    EXPECT_EQ(metadata.GetFilter(), 3);
    // "$basepath$" is the preset's folder.
    EXPECT_EQ(Utf8(metadata.GetThumbnailPath()), (folder / "thumb.png").string());
    // Done before copying, so that the copy has to take over the chosen display name as well as
    // the translations.
    metadata.SetLanguage(u"de");
    PresetMetadata copy(metadata);
    EXPECT_EQ(Utf8(copy.GetDisplayName()), std::string(400, 'D'));
    EXPECT_EQ(copy.GetTranslator().GetCount(), 1);
    // Files that are no XML are not read.
    std::ofstream(scratch.Path() / "broken.xml") << "<MenuStyle preset_name=\"x\"";
    EXPECT_FALSE(metadata.LoadFromFile(Wide((scratch.Path() / "broken.xml").string()), nullptr));
    EXPECT_FALSE(metadata.LoadFromFile(Wide((scratch.Path() / "none.xml").string()), nullptr));
    EXPECT_FALSE(metadata.LoadFromFile(u"", nullptr));
}

TEST_F(PresetsTest, ThumbnailsAreThePicturesOverOpaqueBlack)
{
    // The tool both draws the pictures and computes the pixels they are compared with.
    ORBELLE_REQUIRE_TOOL("convert");
    // The folders must exist before the tool can write into them; Write() later accepts them as
    // they are.
    fs::create_directories(root / "Png");
    fs::create_directories(root / "Jpeg");
    // A picture with opaque, half-transparent and transparent parts; a colour gradient in JPEG.
    auto png = TestSupport::RunTool({"convert", "-size", "12x8", "xc:rgba(0,128,255,0.5)", "-fill", "white",
                                     "-draw", "rectangle 0,0 3,7", "-fill", "none", "-draw",
                                     "color 11,0 point", (root / "Png" / "thumb.png").string()});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    auto jpeg = TestSupport::RunTool({"convert", "-size", "16x10", "gradient:red-blue", "-quality", "95",
                                      (root / "Jpeg" / "thumb.jpg").string()});
    ASSERT_EQ(jpeg.exitCode, 0) << jpeg.err;
    Write({"Png", "Png", "", "", "", "$basepath$thumb.png"});
    Write({"Jpeg", "Jpeg", "", "", "", "$basepath$thumb.jpg"});
    // A thumbnail file that is no picture, and one that is missing: the preset stays, without one.
    std::ofstream(root / "Broken.jpg") << "no picture";
    // A full path this time. The file lies beside the preset folders, and the scan passes over it
    // because it is no folder.
    Write({"Broken", "Broken", "", "", "", (root / "Broken.jpg").string()});
    Write({"Missing", "Missing", "", "", "", "$basepath$gone.png"});
    FolderPresetCollection collection;
    collection.LoadFolder(Wide(root.string()));
    ASSERT_EQ(collection.GetCount(), 4);
    for (int i = 0; i < collection.GetCount(); ++i) {
        Preset* preset = collection.GetPreset(i);
        const std::string name = Utf8(preset->GetMetadata()->GetName());
        SCOPED_TRACE(name);
        TBitmap* thumbnail = preset->GetThumbnail();
        // Without a picture there is still a bitmap object, just an empty one with width 0.
        ASSERT_NE(thumbnail, nullptr);
        if (name == "Png" || name == "Jpeg") {
            const fs::path picture = root / name / (name == "Png" ? "thumb.png" : "thumb.jpg");
            // Fatal, as the pixels are worth comparing only at the right size. Half-transparent
            // (0,128,255) over black comes to about (0,64,128), and the rounding there is why PNG
            // gets a tolerance of 1.
            ASSERT_EQ(thumbnail->Width(), name == "Png" ? 12 : 16);
            // Decoders of JPEG may differ by a step or two.
            EXPECT_LE(LargestDifference(Pixels(thumbnail), OverBlack(picture)), name == "Png" ? 1 : 3);
        } else {
            EXPECT_EQ(thumbnail->Width(), 0);
        }
    }
    // Loading again with a thumbnail that cannot be read keeps the picture the preset had.
    Preset* png0 = collection.GetPreset(collection.FindPreset(Wide((root / "Png").string()), true));
    fs::remove(root / "Png" / "thumb.png");
    std::ofstream(root / "Png" / "thumb.png") << "damaged";
    // An unreadable thumbnail does not make Load() fail; a missing Preset.xml does, as the end of
    // this test shows.
    ASSERT_TRUE(png0->Load(png0->GetPath()));
    EXPECT_EQ(png0->GetThumbnail()->Width(), 12);
    // A folder whose file has gone keeps its metadata and path.
    fs::remove(root / "Png" / "Preset.xml");
    EXPECT_FALSE(png0->Load(png0->GetPath()));
    EXPECT_EQ(Utf8(png0->GetMetadata()->GetName()), "Png");
}

} // namespace

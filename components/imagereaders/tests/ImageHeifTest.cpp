// The HEIF picture object through its class identifier, as the suite's image components use it,
// on files made at test time with heif-enc (and, for layouts heif-enc does not write, by the
// fixture writer from heif-enc's coded items), checked against heif-convert's pictures.

#include "ComTestSupport.h"
#include "ReaderFixtures.h"

#include "platform/com/ComBstr.h"

#include "components/imagereaders/HeifFile.h"
#include "components/imagereaders/HeifPictureOps.h"
#include "components/imagereaders/Pearlread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ReaderFixtures;
using Com::Bstr;
using Com::ComPtr;
using ComTestSupport::Picture;

namespace {

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

FixtureItem ItemOf(const HeifFile& file, uint32_t sourceId, uint32_t id)
{
    HeifItem item;
    FixtureItem out;
    if (!file.findItem(sourceId, item)) {
        return out;
    }
    out.id = id;
    out.type = item.type;
    out.data = item.data;
    for (const auto& [type, box] : item.properties) {
        out.properties.push_back(box);
    }
    return out;
}

// The primary item of a heif-enc file, ready to be written again under another id. Pictures
// whose size the coder cannot take are stored as a grid of one tile cropped to size; the size
// chosen here keeps them plain.
FixtureItem PrimaryItemOf(const std::string& path, uint32_t id)
{
    HeifFile file;
    if (!file.load(Wide(path))) {
        return {};
    }
    return ItemOf(file, file.primaryItemId(), id);
}

class ImageHeifTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ComTestSupport::StartCom();
        available_ = HaveTool("heif-enc") && HaveTool("heif-convert") && HaveTool("ffmpeg");
        if (!available_) {
            return;
        }
        dir_ = TempFolder();
        MakePng(Path("src.png"), 96, 64);
        RunTool({"heif-enc", "-q", "92", Path("src.png"), "-o", Path("plain.heic")});
        RunTool({"heif-enc", "-q", "92", "-t", "32", Path("src.png"), "-o", Path("thumb.heic")});
        // A 2 x 2 grid of 64 x 64 tiles showing 120 x 100 of a 128 x 128 picture.
        MakePng(Path("big.png"), 128, 128);
        for (int t = 0; t < 4; ++t) {
            std::string crop =
                "crop=64:64:" + std::to_string(64 * (t % 2)) + ":" + std::to_string(64 * (t / 2));
            std::string png = Path("tile" + std::to_string(t) + ".png");
            RunTool({"ffmpeg", "-loglevel", "error", "-y", "-i", Path("big.png"), "-vf", crop, png});
            RunTool({"heif-enc", "-q", "92", png, "-o", Path("tile" + std::to_string(t) + ".heic")});
        }
        RunTool({"ffmpeg", "-loglevel", "error", "-y", "-i", Path("big.png"), "-vf", "crop=32:64:0:0",
                 Path("narrow.png")});
        RunTool({"heif-enc", "-q", "92", Path("narrow.png"), "-o", Path("narrow.heic")});
    }

    void SetUp() override
    {
        if (!available_) {
            GTEST_SKIP() << "heif-enc, heif-convert or ffmpeg is missing";
        }
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ImageHeif, nullptr, CLSCTX_INPROC_SERVER, IID_IImageHeif,
                                               reader_.PutVoid())));
    }

    static std::string Path(const std::string& name) { return dir_ + "/" + name; }

    HRESULT Open(const std::string& path) { return reader_->OpenFile(Bstr(Wide(path)).Get()); }

    // The reader's main picture and heif-convert's picture of the same file.
    void ExpectMatchesReference(const std::string& path, LONG width, LONG height)
    {
        ASSERT_EQ(Open(path), S_OK);
        ComPtr<IUnknown> out;
        ASSERT_EQ(reader_->GetMasterImage(out.Put()), S_OK);
        Picture picture;
        ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
        EXPECT_EQ(picture.colorSpace, QivColorSpaceBGRA);
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        std::string reference = path + ".png";
        ASSERT_EQ(RunTool({"heif-convert", path, reference}), 0);
        std::vector<uint8_t> expected;
        ASSERT_TRUE(ReadBgra(reference, width, height, expected));
        Difference d = Compare(picture.bgra, expected);
        std::string file = path.substr(path.rfind('/') + 1);
        RecordProperty(file + ".meanAbsolute", std::to_string(d.meanAbsolute));
        RecordProperty(file + ".psnr", std::to_string(d.psnr));
        EXPECT_LT(d.meanAbsolute, 2.5) << path;
        EXPECT_GT(d.psnr, 32.0) << path;
    }

    std::vector<FixtureItem> GridItems(uint16_t width, uint16_t height, const std::string& lastTile)
    {
        std::vector<FixtureItem> items;
        FixtureItem grid;
        grid.id = 1;
        grid.type = "grid";
        grid.data = GridData(2, 2, width, height);
        grid.properties.push_back(IspeBox(width, height));
        items.push_back(grid);
        for (uint32_t t = 0; t < 4; ++t) {
            std::string tile = t == 3 && !lastTile.empty() ? lastTile : "tile" + std::to_string(t) + ".heic";
            items.push_back(PrimaryItemOf(Path(tile), t + 2));
            items.back().hidden = true;
        }
        return items;
    }

    static inline std::string dir_;
    static inline bool available_ = false;
    ComPtr<IImageHeif> reader_;
};

TEST_F(ImageHeifTest, PlainPictureMatchesReference)
{
    ExpectMatchesReference(Path("plain.heic"), 96, 64);
}

TEST_F(ImageHeifTest, RotatedPictureIsTurnedAsTheReferenceIs)
{
    // irot 90 is a quarter turn counter-clockwise: the 96 x 64 picture becomes 64 x 96.
    FixtureItem item = PrimaryItemOf(Path("plain.heic"), 1);
    item.properties.push_back(IrotBox(1));
    WriteFile(Path("rot90.heic"), WriteHeif({item}, 1, {}));
    ExpectMatchesReference(Path("rot90.heic"), 64, 96);

    FixtureItem half = PrimaryItemOf(Path("plain.heic"), 1);
    half.properties.push_back(IrotBox(2));
    WriteFile(Path("rot180.heic"), WriteHeif({half}, 1, {}));
    ExpectMatchesReference(Path("rot180.heic"), 96, 64);
}

TEST_F(ImageHeifTest, GridIsAssembledAndCroppedToItsSize)
{
    // The last column gives 56 of its 64 pixels, the last row 36 of its 64 lines.
    WriteFile(Path("grid.heic"), WriteHeif(GridItems(120, 100, ""), 1, {{"dimg", 1, {2, 3, 4, 5}}}));
    ExpectMatchesReference(Path("grid.heic"), 120, 100);
    // The same grid turned: the grid item's own rotation applies to the assembled picture.
    std::vector<FixtureItem> items = GridItems(120, 100, "");
    items[0].properties.push_back(IrotBox(3));
    WriteFile(Path("gridrot.heic"), WriteHeif(items, 1, {{"dimg", 1, {2, 3, 4, 5}}}));
    ExpectMatchesReference(Path("gridrot.heic"), 100, 120);
}

TEST_F(ImageHeifTest, GridWhoseTilesDoNotFitIsRefused)
{
    struct Case
    {
        const char* name;
        uint16_t width;
        uint16_t height;
        const char* lastTile;
        std::vector<uint32_t> tiles;
    };
    const Case cases[] = {
        {"grid larger than its tiles", 200, 100, "", {2, 3, 4, 5}},
        {"fewer tiles than the grid needs", 120, 100, "", {2, 3, 4}},
        {"a tile narrower than the first", 120, 100, "narrow.heic", {2, 3, 4, 5}},
        {"no tiles", 120, 100, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("badgrid.heic");
        WriteFile(path, WriteHeif(GridItems(c.width, c.height, c.lastTile), 1, {{"dimg", 1, c.tiles}}));
        ASSERT_EQ(Open(path), S_OK);
        ComPtr<IUnknown> out;
        EXPECT_EQ(reader_->GetMasterImage(out.Put()), S_FALSE);
        EXPECT_FALSE(out);
    }
}

// Peak resident memory of this process so far, in kilobytes.
long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Processor time this process (all its threads) has used so far, in seconds: it grows with the
// work done, not while a busy machine leaves the process waiting for a core.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

TEST_F(ImageHeifTest, GridNamingOneTileThousandsOfTimesCostsOneDecode)
{
    // The largest reference list a file can hold (its count is 16 bits), every entry the same
    // 64 x 64 tile: a grid that needs four tiles uses four places of the one decoded tile; grids
    // that need more tiles than the list holds, or more pixels than any picture has, are refused
    // before a single tile is decoded.
    struct Case
    {
        const char* name;
        uint16_t width;
        uint16_t height;
        HRESULT expected;
    };
    const Case cases[] = {
        {"a 2 x 2 grid", 120, 100, S_OK},
        {"a grid of 65,536 tiles from 65,535 references", 16384, 16384, S_FALSE},
        {"a grid larger than any picture", 65535, 65535, S_FALSE},
    };
    const std::vector<uint32_t> sameTile(65535, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("manyrefs.heic");
        std::vector<FixtureItem> items = GridItems(c.width, c.height, "");
        items.resize(2); // the grid and its first tile only
        WriteFile(path, WriteHeif(items, 1, {{"dimg", 1, sameTile}}));
        ASSERT_EQ(Open(path), S_OK);
        long before = PeakResidentKb();
        // Decoding the tile tens of thousands of times would take seconds of work; the work is
        // measured in processor time, which waiting for a core does not add to.
        const double start = CpuSeconds();
        ComPtr<IUnknown> out;
        EXPECT_EQ(reader_->GetMasterImage(out.Put()), c.expected);
        EXPECT_LT(CpuSeconds() - start, 1.0);
        EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
        if (c.expected == S_OK) {
            Picture picture;
            ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
            EXPECT_EQ(picture.width, c.width);
            EXPECT_EQ(picture.height, c.height);
        }
    }
}

TEST_F(ImageHeifTest, ThumbnailIsHandedOutAndStandsInForABrokenMainPicture)
{
    ASSERT_EQ(Open(Path("thumb.heic")), S_OK);
    ComPtr<IUnknown> thumb;
    ASSERT_EQ(reader_->GetThumbnailImage(thumb.Put()), S_OK);
    Picture small;
    ASSERT_TRUE(ComTestSupport::ReadPicture(thumb.Get(), small));
    EXPECT_EQ(small.colorSpace, QivColorSpaceBGRA);
    EXPECT_EQ(small.width, 32);
    EXPECT_LT(small.height, 32);
    // The thumbnail shows the main picture, scaled down.
    std::string scaled = Path("scaled.png");
    ASSERT_EQ(RunTool({"ffmpeg", "-loglevel", "error", "-y", "-i", Path("src.png"), "-vf",
                       "scale=" + std::to_string(small.width) + ":" + std::to_string(small.height), scaled}),
              0);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ReadBgra(scaled, small.width, small.height, expected));
    EXPECT_LT(Compare(small.bgra, expected).meanAbsolute, 12.0);

    // A main picture without its decoder configuration cannot be decoded: the thumbnail (here,
    // as the encoder writes it, a grid of one tile) comes instead.
    HeifFile source;
    ASSERT_TRUE(source.load(Wide(Path("thumb.heic"))));
    ASSERT_TRUE(source.references().count("thmb"));
    uint32_t thumbId = source.references().at("thmb").fromItemId;
    FixtureItem main = PrimaryItemOf(Path("thumb.heic"), 1);
    main.properties = {IspeBox(96, 64)};
    std::vector<FixtureItem> items = {main, ItemOf(source, thumbId, 2)};
    std::vector<FixtureReference> references = {{"thmb", 2, {1}}};
    ReferenceEntry thumbTiles;
    if (source.findReference("dimg", thumbId, thumbTiles)) {
        ASSERT_EQ(thumbTiles.toItemIds.size(), 1u);
        items.push_back(ItemOf(source, thumbTiles.toItemIds[0], 3));
        references.push_back({"dimg", 2, {3}});
    }
    WriteFile(Path("fallback.heic"), WriteHeif(items, 1, references));
    ASSERT_EQ(Open(Path("fallback.heic")), S_OK);
    ComPtr<IUnknown> master;
    ASSERT_EQ(reader_->GetMasterImage(master.Put()), S_OK);
    Picture fallback;
    ASSERT_TRUE(ComTestSupport::ReadPicture(master.Get(), fallback));
    EXPECT_EQ(fallback.width, small.width);
    EXPECT_EQ(fallback.height, small.height);

    // Without a thumbnail there is nothing to stand in.
    ASSERT_EQ(Open(Path("plain.heic")), S_OK);
    ComPtr<IUnknown> none;
    EXPECT_EQ(reader_->GetThumbnailImage(none.Put()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST_F(ImageHeifTest, FilesItCannotHandleAreRefused)
{
    std::vector<uint8_t> plain = ReadFile(Path("plain.heic"));
    ASSERT_GT(plain.size(), 100u);
    std::vector<uint8_t> otherBrand = plain;
    std::copy_n("heix", 4, otherBrand.begin() + 8);
    WriteFile(Path("brand.heic"), otherBrand);
    WriteFile(Path("plain.jpg"), plain);
    WriteFile(Path("plain.Heic"), plain);

    // A grid picture named primary without its tile references, and a primary item of another
    // coding.
    FixtureItem lone = PrimaryItemOf(Path("plain.heic"), 1);
    FixtureItem gridOnly{1, "grid", GridData(1, 1, 96, 64), {IspeBox(96, 64)}};
    WriteFile(Path("nodimg.heic"), WriteHeif({gridOnly}, 1, {}));
    FixtureItem av1 = lone;
    av1.type = "av01";
    WriteFile(Path("av01.heic"), WriteHeif({av1}, 1, {}));

    struct Case
    {
        const char* file;
        HRESULT open;
    };
    const Case cases[] = {
        {"plain.jpg", S_FALSE},    {"plain.Heic", S_FALSE}, {"brand.heic", S_FALSE},
        {"missing.heic", S_FALSE}, {"nodimg.heic", S_OK},   {"av01.heic", S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Open(Path(c.file)), c.open);
        if (c.open == S_OK) {
            ComPtr<IUnknown> out;
            EXPECT_EQ(reader_->GetMasterImage(out.Put()), S_FALSE);
        }
    }
    EXPECT_EQ(reader_->OpenFile(nullptr), E_POINTER);
    EXPECT_EQ(reader_->GetMasterImage(nullptr), E_POINTER);
    EXPECT_EQ(reader_->GetThumbnailImage(nullptr), E_POINTER);
}

TEST_F(ImageHeifTest, DamagedFilesAreRefusedWithoutReadingOutsideThem)
{
    std::vector<uint8_t> plain = ReadFile(Path("plain.heic"));
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut : {size_t{4}, size_t{23}, size_t{40}, plain.size() / 2, plain.size() - 1}) {
        damaged.emplace_back(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    FixtureItem item = PrimaryItemOf(Path("plain.heic"), 1);
    std::vector<uint8_t> good = WriteHeif({item}, 1, {});
    // The meta box claims more bytes than the file has.
    std::vector<uint8_t> longMeta = good;
    longMeta[27] = static_cast<uint8_t>(longMeta[27] + 0x40);
    longMeta[26] = static_cast<uint8_t>(longMeta[26] + 0x10);
    damaged.push_back(longMeta);
    // The item's extent runs past the end while every box is consistent.
    std::vector<uint8_t> shortData(good.begin(), good.end() - 16);
    size_t mdat = shortData.size() - (item.data.size() - 16) - 8;
    uint32_t mdatSize = static_cast<uint32_t>(shortData.size() - mdat);
    shortData[mdat] = static_cast<uint8_t>(mdatSize >> 24);
    shortData[mdat + 1] = static_cast<uint8_t>(mdatSize >> 16);
    shortData[mdat + 2] = static_cast<uint8_t>(mdatSize >> 8);
    shortData[mdat + 3] = static_cast<uint8_t>(mdatSize);
    damaged.push_back(shortData);
    // A last top-level box of size 0.
    std::vector<uint8_t> zero = good;
    Put32(zero, 0);
    zero.insert(zero.end(), {'f', 'r', 'e', 'e'});
    damaged.push_back(zero);

    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("damaged file " + std::to_string(i));
        WriteFile(Path("damaged.heic"), damaged[i]);
        EXPECT_EQ(Open(Path("damaged.heic")), S_FALSE);
    }
    // The same object opens a sound file afterwards.
    EXPECT_EQ(Open(Path("plain.heic")), S_OK);
    ComPtr<IUnknown> out;
    EXPECT_EQ(reader_->GetMasterImage(out.Put()), S_OK);
}

TEST_F(ImageHeifTest, CloseThenOpenAnotherAndOptionsChangeNothing)
{
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    EXPECT_EQ(reader_->SetAdditionalParam(Bstr(u"setOpenFileWithoutLoadData").Get(), yes), S_OK);
    EXPECT_EQ(reader_->SetAdditionalParam(Bstr(u"whatever").Get(), yes), S_OK);
    ASSERT_EQ(Open(Path("thumb.heic")), S_OK);
    EXPECT_EQ(reader_->CloseFile(), S_OK);
    ComPtr<IUnknown> none;
    EXPECT_EQ(reader_->GetMasterImage(none.Put()), S_FALSE);
    ASSERT_EQ(Open(Path("plain.heic")), S_OK);
    ComPtr<IUnknown> out;
    EXPECT_EQ(reader_->GetMasterImage(out.Put()), S_OK);
    // The closed file's thumbnail is gone.
    EXPECT_EQ(reader_->GetThumbnailImage(none.Put()), S_FALSE);

    VARIANT untouched;
    VariantInit(&untouched);
    untouched.vt = VT_I4;
    untouched.lVal = 7;
    EXPECT_EQ(reader_->GetAdditionalParam(Bstr(u"setOpenFileWithoutLoadData").Get(), &untouched), S_OK);
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 7);
}

// Tiles made directly as pictures: every pixel of tile i holds the value i + 1.
ComPtr<IQivUncompressedVideoFrame> Tile(LONG width, LONG height, BYTE value, LONG bufferBytes = -1,
                                        LONG colorSpace = QivColorSpaceBGRA)
{
    ComPtr<IQivUncompressedVideoFrame> tile;
    CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                     IID_IQivUncompressedVideoFrame, tile.PutVoid());
    tile->put_ColorSpace(colorSpace);
    tile->put_Width(width);
    tile->put_Height(height);
    tile->SetDefaultStrides();
    tile->AllocateBuffer(bufferBytes);
    BYTE* buffer = nullptr;
    LONG size = 0;
    tile->get_Buffer(&buffer);
    tile->get_BufferSize(&size);
    std::memset(buffer, value, static_cast<size_t>(size));
    return tile;
}

BYTE PixelAt(IQivUncompressedVideoFrame* picture, LONG x, LONG y)
{
    BYTE* buffer = nullptr;
    LONG width = 0;
    picture->get_Buffer(&buffer);
    picture->get_Width(&width);
    return buffer[(int64_t{y} * width + x) * 4];
}

TEST(HeifGridAssemblyTest, TilesFillTheirPlacesAndTheEdgesAreCropped)
{
    ComTestSupport::StartCom();
    // 4032 x 3024 from 512 x 512 tiles: 8 columns, 6 rows; the last column gives 448 pixels
    // per line, the last row 464 lines.
    std::vector<ComPtr<IQivUncompressedVideoFrame>> tiles;
    for (int i = 0; i < 48; ++i) {
        tiles.push_back(Tile(512, 512, static_cast<BYTE>(i + 1)));
    }
    ComPtr<IQivUncompressedVideoFrame> grid;
    ASSERT_EQ(HeifPictureOps::AssembleGrid(tiles, grid.Put(), 4032, 3024, false), S_OK);
    LONG w = 0, h = 0, cs = 0;
    grid->get_Width(&w);
    grid->get_Height(&h);
    grid->get_ColorSpace(&cs);
    EXPECT_EQ(w, 4032);
    EXPECT_EQ(h, 3024);
    EXPECT_EQ(cs, QivColorSpaceBGRA);
    EXPECT_EQ(PixelAt(grid.Get(), 0, 0), 1);
    EXPECT_EQ(PixelAt(grid.Get(), 511, 511), 1);
    EXPECT_EQ(PixelAt(grid.Get(), 512, 0), 2);
    EXPECT_EQ(PixelAt(grid.Get(), 0, 512), 9);
    EXPECT_EQ(PixelAt(grid.Get(), 4031, 3023), 48);
    EXPECT_EQ(PixelAt(grid.Get(), 3584, 2560), 48);
}

TEST(HeifGridAssemblyTest, EveryTileIsCheckedBeforeItIsCopied)
{
    ComTestSupport::StartCom();
    auto four = [](ComPtr<IQivUncompressedVideoFrame> last) {
        return std::vector<ComPtr<IQivUncompressedVideoFrame>>{Tile(16, 8, 1), Tile(16, 8, 2), Tile(16, 8, 3),
                                                               last};
    };
    struct Case
    {
        const char* name;
        std::vector<ComPtr<IQivUncompressedVideoFrame>> tiles;
        bool strict;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no tiles", {}, false, E_INVALIDARG},
        {"short of tiles", {Tile(16, 8, 1), Tile(16, 8, 2), Tile(16, 8, 3)}, false, E_UNEXPECTED},
        {"a narrower tile", four(Tile(8, 8, 4)), false, E_UNEXPECTED},
        {"a lower tile", four(Tile(16, 4, 4)), false, E_UNEXPECTED},
        {"a tile of another colour space", four(Tile(16, 8, 4, -1, QivColorSpaceYUV420)), false,
         E_UNEXPECTED},
        {"a short buffer, strict", four(Tile(16, 8, 4, 16 * 4 * 3)), true, E_UNEXPECTED},
        {"a short buffer", four(Tile(16, 8, 4, 16 * 4 * 3)), false, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IQivUncompressedVideoFrame> grid;
        EXPECT_EQ(HeifPictureOps::AssembleGrid(c.tiles, grid.Put(), 32, 16, c.strict), c.expected);
        if (c.expected == S_OK) {
            // The short tile's missing lines stay black in place; nothing shifts.
            EXPECT_EQ(PixelAt(grid.Get(), 16, 8), 4);
            EXPECT_EQ(PixelAt(grid.Get(), 16, 12), 0);
            EXPECT_EQ(PixelAt(grid.Get(), 15, 12), 3);
        }
    }
    ComPtr<IQivUncompressedVideoFrame> grid;
    EXPECT_EQ(HeifPictureOps::AssembleGrid(four(Tile(16, 8, 4)), nullptr, 32, 16, false), E_INVALIDARG);
}

TEST(HeifRotationTest, QuarterTurnsMoveEveryPixel)
{
    ComTestSupport::StartCom();
    // A 3 x 2 picture with pixel values 1..6, row by row.
    ComPtr<IQivUncompressedVideoFrame> picture = Tile(3, 2, 0);
    BYTE* buffer = nullptr;
    picture->get_Buffer(&buffer);
    for (int i = 0; i < 6; ++i) {
        buffer[i * 4] = static_cast<BYTE>(i + 1);
    }
    // One clockwise turn: rows become (4 1) (5 2) (6 3).
    ComPtr<IQivUncompressedVideoFrame> turned;
    ASSERT_EQ(HeifPictureOps::RotateFrame(picture.Get(), turned.Put(), 90), S_OK);
    LONG w = 0, h = 0;
    turned->get_Width(&w);
    turned->get_Height(&h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    const BYTE quarter[] = {4, 1, 5, 2, 6, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PixelAt(turned.Get(), i % 2, i / 2), quarter[i]) << i;
    }
    ComPtr<IQivUncompressedVideoFrame> half;
    ASSERT_EQ(HeifPictureOps::RotateFrame(picture.Get(), half.Put(), 180), S_OK);
    const BYTE reversed[] = {6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(PixelAt(half.Get(), i % 3, i / 3), reversed[i]) << i;
    }
    ComPtr<IQivUncompressedVideoFrame> none;
    EXPECT_EQ(HeifPictureOps::RotateFrame(picture.Get(), none.Put(), 45), E_INVALIDARG);
    EXPECT_EQ(HeifPictureOps::RotateFrame(nullptr, none.Put(), 90), E_POINTER);
    ComPtr<IQivUncompressedVideoFrame> yuv = Tile(4, 4, 0, -1, QivColorSpaceYUV420);
    EXPECT_EQ(HeifPictureOps::RotateFrame(yuv.Get(), none.Put(), 90), E_FAIL);
}

} // namespace

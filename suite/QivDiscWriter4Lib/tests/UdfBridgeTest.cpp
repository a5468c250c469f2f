// DVD-Video, Blu-ray and UDF data discs written to the image drive and read back by outside
// readers: libdvdread (lsdvd) and libbluray (bd_info) on the image file, isoinfo on the ISO 9660
// side, udfinfo and 7-Zip on the UDF side, each file's bytes extracted and compared with its
// source.

#include "suite/QivDiscWriter4Lib/tests/WriterFixture.h"

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/testing/ToolRun.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace WriterTest;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "relative/path" -> size of every file below `root`.
std::map<std::string, uintmax_t> FilesBelow(const fs::path& root)
{
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = entry.file_size();
        }
    }
    return files;
}

// The UDF side extracted by 7-Zip: every file of `expected` (relative path -> source) read back
// with the same bytes, and nothing else.
void ExpectUdfSideHolds(const std::string& image, const fs::path& out,
                        const std::map<std::string, fs::path>& expected)
{
    const auto extracted = TestSupport::RunTool({"7zz", "x", "-tudf", "-y", "-o" + out.string(), image});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.Describe() << extracted.out;
    std::map<std::string, uintmax_t> want;
    for (const auto& [path, source] : expected) {
        want[path] = fs::file_size(source);
    }
    EXPECT_EQ(FilesBelow(out), want);
    for (const auto& [path, source] : expected) {
        EXPECT_TRUE(ReadAll(out / path) == ReadAll(source)) << path << " differs from its source";
    }
}

// The revision udfinfo reads ("udfrev=2.50").
std::string UdfRevision(const std::string& image)
{
    const auto info = TestSupport::RunTool({"udfinfo", image});
    EXPECT_EQ(info.exitCode, 0) << info.Describe();
    std::smatch found;
    const std::string all = info.out + info.err;
    return std::regex_search(all, found, std::regex("udfrev=([0-9.]+)")) ? found[1].str() : all;
}

struct IsoEntry
{
    uint64_t size = 0;
    uint64_t extent = 0;
};

// The files of the ISO 9660 side as `isoinfo -l` lists them: "/VIDEO_TS/VTS_01_0.IFO" -> size
// and first sector (the version suffix dropped).
std::map<std::string, IsoEntry> IsoFiles(const std::string& image, bool joliet)
{
    std::vector<std::string> argv{"isoinfo", "-l", "-i", image};
    if (joliet) {
        argv.push_back("-J");
    }
    const auto listed = TestSupport::RunTool(argv);
    EXPECT_EQ(listed.exitCode, 0) << listed.Describe();
    std::map<std::string, IsoEntry> files;
    std::istringstream lines(listed.out);
    std::string line, folder;
    const std::regex heading("^Directory listing of (.*)$");
    // ----------   0    0    0           12288 Dec 30 2025 [    289 00]  VIDEO_TS.IFO;1
    const std::regex entry(
        "^(-|d)\\S+\\s+\\d+\\s+\\d+\\s+\\d+\\s+(\\d+) .*\\[\\s*(\\d+) \\d+\\]  (.*?)\\s*$");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, heading)) {
            folder = m[1].str();
        } else if (std::regex_match(line, m, entry) && m[1] == "-") {
            std::string name = m[4].str();
            name = name.substr(0, name.find(';'));
            IsoEntry& e = files[folder + name];
            e.size += std::stoull(m[2].str()); // the pieces of a large file add up
            if (e.extent == 0) {
                e.extent = std::stoull(m[3].str());
            }
        }
    }
    return files;
}

} // namespace

class UdfBridgeTest : public WriterFixture
{
protected:
    void SetUp() override
    {
        WriterFixture::SetUp();
        image_ = scratch_.File("disc.iso");
    }

    void Write(SHORT fileSystem, LONG udfVersion, const std::vector<fs::path>& items,
               const std::string& label)
    {
        UseImageDrive(image_);
        ASSERT_EQ(writer_->put_volumeFileSystem(fileSystem), S_OK);
        if (udfVersion) {
            ASSERT_EQ(SetNumber("UDFVersion", VT_I4, udfVersion), S_OK);
        }
        for (const fs::path& item : items) {
            ASSERT_EQ(writer_->ItemAdd(Text(item.string()).Get()), S_OK) << LastErrorText();
        }
        ASSERT_EQ(writer_->put_volumeLabel(Text(label).Get()), S_OK);
        ASSERT_EQ(SetNumber("cdVerification", VT_BOOL, 1), S_OK);
        const LONG estimated = Read(&IDataWriter4::get_volumeImageSizeSectors);
        ASSERT_EQ(writer_->WriteStart(), S_OK);
        ASSERT_EQ(Wait(120), 0) << LastErrorText();
        EXPECT_EQ(fs::file_size(image_), static_cast<uintmax_t>(estimated) * 2048);
    }

    std::string image_;
};

// A DVD-Video folder made by dvdauthor: libdvdread lists the same titles and chapters on the image
// as on the folder; the ISO 9660 side lists VIDEO_TS's files first, in the players' order and
// without a gap; the UDF side (revision 1.02, whatever the caller asked) holds the same bytes,
// and the image holds the data once: both sides name the same extents.
TEST_F(UdfBridgeTest, DvdVideoFolderIsReadByPlayersLibraryAndBothSides)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("dvdauthor");
    ORBELLE_REQUIRE_TOOL("lsdvd");
    ORBELLE_REQUIRE_TOOL("isoinfo");
    ORBELLE_REQUIRE_TOOL("udfinfo");
    ORBELLE_REQUIRE_TOOL("7zz");
    const fs::path movie = scratch_.Path() / "Movie";
    const fs::path clip = scratch_.File("clip.mpg");
    const auto made = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi",
         "-i", "sine=frequency=440", "-t", "6", "-target", "ntsc-dvd", clip.string()});
    ASSERT_EQ(made.exitCode, 0) << made.Describe();
    TestSupport::ToolOptions ntsc;
    ntsc.environment = {"VIDEO_FORMAT=NTSC"};
    const auto title =
        TestSupport::RunTool({"dvdauthor", "-o", movie.string(), "-t", "-c", "0,2,4", clip.string()}, ntsc);
    ASSERT_EQ(title.exitCode, 0) << title.Describe();
    const auto toc = TestSupport::RunTool({"dvdauthor", "-o", movie.string(), "-T"}, ntsc);
    ASSERT_EQ(toc.exitCode, 0) << toc.Describe();

    // The burner's DVD-Video job: UDF 2.01 asked for, the folder holding VIDEO_TS added.
    Write(QivFileSystemDvdVideo, 201, {movie}, "MOVIE");

    const auto fromFolder = TestSupport::RunTool({"lsdvd", movie.string()});
    const auto fromImage = TestSupport::RunTool({"lsdvd", image_});
    ASSERT_EQ(fromImage.exitCode, 0) << fromImage.Describe();
    auto titles = [](const std::string& out) {
        std::string lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Title:", 0) == 0 || line.rfind("Longest", 0) == 0) {
                lines += line + "\n";
            }
        }
        return lines;
    };
    EXPECT_NE(titles(fromImage.out).find("Chapters: 03"), std::string::npos) << fromImage.out;
    EXPECT_EQ(titles(fromImage.out), titles(fromFolder.out));

    std::map<std::string, fs::path> sources;
    for (const auto& [path, size] : FilesBelow(movie)) {
        sources[path] = movie / path;
    }
    const std::map<std::string, IsoEntry> iso = IsoFiles(image_, false);
    std::map<std::string, uint64_t> isoSizes, wantSizes;
    for (const auto& [path, e] : iso) {
        isoSizes[path.substr(1)] = e.size;
    }
    for (const auto& [path, source] : sources) {
        wantSizes[path] = fs::file_size(source);
    }
    EXPECT_EQ(isoSizes, wantSizes);

    std::vector<std::pair<uint64_t, std::string>> byExtent;
    for (const auto& [path, e] : iso) {
        byExtent.emplace_back(e.extent, path);
    }
    std::sort(byExtent.begin(), byExtent.end());
    std::vector<std::string> order;
    for (size_t i = 0; i < byExtent.size(); ++i) {
        order.push_back(byExtent[i].second);
        if (i > 0) {
            const uint64_t previous = iso.at(byExtent[i - 1].second).size;
            EXPECT_EQ(byExtent[i].first, byExtent[i - 1].first + (previous + 2047) / 2048)
                << byExtent[i].second;
        }
    }
    // dvdauthor writes a menu VOB only for a disc with menus.
    std::vector<std::string> players;
    for (const char* name :
         {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"}) {
        if (iso.count(std::string("/VIDEO_TS/") + name)) {
            players.push_back(std::string("/VIDEO_TS/") + name);
        }
    }
    EXPECT_GE(players.size(), 5u);
    std::vector<std::string> video;
    std::copy_if(order.begin(), order.end(), std::back_inserter(video),
                 [&](const std::string& p) { return std::count(players.begin(), players.end(), p) > 0; });
    EXPECT_EQ(video, players);
    EXPECT_EQ(order.front(), "/VIDEO_TS/VIDEO_TS.IFO");

    EXPECT_EQ(UdfRevision(image_), "1.02");
    ExpectUdfSideHolds(image_, scratch_.Path() / "udf", sources);
    uintmax_t data = 0;
    for (const auto& [path, size] : wantSizes) {
        data += size;
    }
    EXPECT_LT(fs::file_size(image_), data + 1024 * 1024);
}

// A Blu-ray structure made by the suite's finalizer, added as the burner adds it: libbluray opens
// the image and finds the title it finds in the folder; udfinfo reads the revision asked for,
// with its metadata partition; the UDF side holds the same bytes.
TEST_F(UdfBridgeTest, BluRayFolderIsReadByPlayersLibraryAtEachRevision)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("bd_info");
    ORBELLE_REQUIRE_TOOL("udfinfo");
    ORBELLE_REQUIRE_TOOL("7zz");
    const fs::path disc = scratch_.Path() / "Film";
    const fs::path stream = disc / "BDMV" / "STREAM" / "01001.m2ts";
    fs::create_directories(stream.parent_path());
    const auto made = TestSupport::RunTool({"ffmpeg",
                                            "-v",
                                            "error",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc=size=320x240:rate=25",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440",
                                            "-t",
                                            "1",
                                            "-c:v",
                                            "mpeg2video",
                                            "-c:a",
                                            "ac3",
                                            "-f",
                                            "mpegts",
                                            "-mpegts_m2ts_mode",
                                            "1",
                                            stream.string()});
    ASSERT_EQ(made.exitCode, 0) << made.Describe();
    Com::ComPtr<IQivBluRayFinalizer> finalizer;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivBluRayFinalizer, nullptr, CLSCTX_ALL, __uuidof(IQivBluRayFinalizer),
                               finalizer.PutVoid()),
              S_OK);
    const std::string xml = "<BluRay folder=\"" + disc.string() + "\"><VideoFile Filename=\"" +
                            stream.string() +
                            "\" Copy=\"1\"><HighSegments/><Chapters><Chapter>400</Chapter></Chapters>"
                            "</VideoFile></BluRay>";
    ASSERT_EQ(finalizer->Build(Text(xml).Get()), S_OK);
    const auto fromFolder = TestSupport::RunTool({"bd_info", disc.string()});
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.Describe();
    std::smatch hdmv;
    ASSERT_TRUE(std::regex_search(fromFolder.out, hdmv, std::regex("HDMV titles\\s*:\\s*\\d+")))
        << fromFolder.out;

    std::map<std::string, fs::path> sources;
    std::vector<fs::path> items;
    for (const auto& entry : fs::directory_iterator(disc)) {
        items.push_back(entry.path());
    }
    for (const auto& [path, size] : FilesBelow(disc)) {
        sources[path] = disc / path;
    }
    for (const auto& [revision, text] : {std::pair<LONG, const char*>{250, "2.50"}, {260, "2.60"}}) {
        SCOPED_TRACE(text);
        writer_ = NewWriter();
        Write(QivFileSystemBluRay, revision, items, "FILM");
        const auto fromImage = TestSupport::RunTool({"bd_info", image_});
        ASSERT_EQ(fromImage.exitCode, 0) << fromImage.Describe() << fromImage.out;
        EXPECT_NE(fromImage.out.find(hdmv[0].str()), std::string::npos) << fromImage.out;
        EXPECT_NE(fromImage.out.find("First Play supported: yes"), std::string::npos) << fromImage.out;
        EXPECT_EQ(UdfRevision(image_), text);
        ExpectUdfSideHolds(image_, scratch_.Path() / ("udf" + std::to_string(revision)), sources);
    }
}

// A data tree with what names and folders make hard (Latin and Japanese names, names that are
// alike once upper-cased, a deep path, an empty file, a folder whose identifiers take several
// blocks) as a UDF bridge of every revision: the revision udfinfo reads, the same files and
// bytes on the UDF side, the same names and bytes on the Joliet side (the write's verification).
TEST_F(UdfBridgeTest, DataTreeKeepsItsNamesAndBytesAtEveryRevision)
{
    ORBELLE_REQUIRE_TOOL("udfinfo");
    ORBELLE_REQUIRE_TOOL("7zz");
    ORBELLE_REQUIRE_TOOL("isoinfo");
    const fs::path root = scratch_.Path() / "Data";
    std::vector<TreeFile> files{{"Reise nach Köln/Tag 1 – Dom.jpg", 70000},
                                {"日本語のフォルダ/ファイル名.txt", 5000},
                                {"Long name one.txt", 100},
                                {"long NAME one.txt", 200},
                                {"a/b/c/d/e/f/g/h/i/j/k/deep.bin", 3000},
                                {"empty.txt", 0}};
    for (int i = 0; i < 120; ++i) {
        files.push_back({"many/entry with a rather long name number " + std::to_string(i) + ".dat",
                         static_cast<size_t>(i * 37)});
    }
    MakeTree(root, files);
    std::map<std::string, fs::path> sources;
    for (const TreeFile& f : files) {
        sources["Data/" + f.path] = root / f.path;
    }
    std::map<std::string, uint64_t> wantSizes;
    for (const auto& [path, source] : sources) {
        wantSizes["/" + path] = fs::file_size(source);
    }
    for (const auto& [revision, text] : {std::pair<LONG, const char*>{102, "1.02"},
                                         {150, "1.50"},
                                         {200, "2.00"},
                                         {201, "2.01"},
                                         {250, "2.50"},
                                         {260, "2.60"}}) {
        SCOPED_TRACE(text);
        writer_ = NewWriter();
        Write(QivFileSystemBluRay, revision, {root}, "Daten Köln");
        EXPECT_EQ(UdfRevision(image_), text);
        ExpectUdfSideHolds(image_, scratch_.Path() / ("udf" + std::to_string(revision)), sources);
        // The Joliet names were compared with the tree by the write's verification (libisofs);
        // the primary names, cut and upper-cased, stay apart and keep the sizes.
        std::multiset<uint64_t> primary, want;
        for (const auto& [path, e] : IsoFiles(image_, false)) {
            primary.insert(e.size);
        }
        for (const auto& [path, size] : wantSizes) {
            want.insert(size);
        }
        EXPECT_EQ(primary, want);
    }
}

// A data disc stays ISO 9660 with Rock Ridge whatever UDF revision an earlier job asked for; a
// revision the writer does not write is refused and changes nothing.
TEST_F(UdfBridgeTest, DataDiscIgnoresTheRevisionAndAnUnknownRevisionIsRefused)
{
    ORBELLE_REQUIRE_TOOL("udfinfo");
    const fs::path root = scratch_.Path() / "Plain";
    MakeTree(root, {{"file.bin", 5000}});
    EXPECT_EQ(SetNumber("UDFVersion", VT_I4, 301), E_INVALIDARG);
    EXPECT_EQ(Read(&IDataWriter4::get_operationLastError), QivDWErrorInvalidParam);
    Write(QivFileSystemData, 260, {root}, "PLAIN");
    const auto info = TestSupport::RunTool({"udfinfo", image_});
    EXPECT_NE(info.exitCode, 0) << info.out;
}

// A file that became shorter after it was added fails the write, naming the file; the image
// written before stays as it was and no scratch file is left beside it.
TEST_F(UdfBridgeTest, AFileThatShrankAfterItWasAddedFailsTheWriteAndKeepsTheOldImage)
{
    const fs::path root = scratch_.Path() / "Film";
    MakeTree(root, {{"BDMV/index.bdmv", 3000}, {"BDMV/STREAM/00001.m2ts", 3u << 20}});
    std::ofstream(image_) << "the old image";
    UseImageDrive(image_);
    ASSERT_EQ(writer_->put_volumeFileSystem(QivFileSystemBluRay), S_OK);
    ASSERT_EQ(writer_->ItemAdd(Text((root / "BDMV").string()).Get()), S_OK) << LastErrorText();
    fs::resize_file(root / "BDMV/STREAM/00001.m2ts", 1u << 20);
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    EXPECT_EQ(Wait(120), QivDWErrorWrite);
    EXPECT_NE(LastErrorText().find("00001.m2ts\" cannot be read whole"), std::string::npos)
        << LastErrorText();
    std::ifstream in(image_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old image");
    EXPECT_TRUE(ScratchFilesBeside(image_).empty());
}

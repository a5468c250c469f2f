// The disc writer through its class identifier, on the image drive: the DVD-Video tree written
// and read back with xorriso, verification, phases and progress, cancel, a full target.

#include "suite/QivDiscWriter4Lib/tests/WriterFixture.h"

#include "platform/testing/ToolRun.h"
#include "platform/win/WinRegistry.h"

#include <algorithm>
#include <map>
#include <sstream>

using namespace WriterTest;

namespace {

// "path" -> size of every file, and "path/" for every folder, as xorriso lists the image.
std::map<std::string, long long> ListImage(const std::string& image)
{
    auto result = TestSupport::RunTool(
        {"xorriso", "-abort_on", "FATAL", "-indev", image, "-find", "/", "-exec", "lsdl", "--"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, long long> entries;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // drwxr-xr-x    1 0        0              2048 Dec 27 06:00 '/VIDEO_TS'
        auto quote = line.find('\'');
        if (quote == std::string::npos || line.size() < 2) {
            continue;
        }
        std::string path = line.substr(quote + 1, line.size() - quote - 2);
        if (path.empty() || path == "/") {
            continue;
        }
        std::istringstream fields(line.substr(0, quote));
        std::string mode, links, owner, group;
        long long size = 0;
        fields >> mode >> links >> owner >> group >> size;
        if (mode[0] == 'd') {
            entries[path + "/"] = 0;
        } else {
            entries[path] = size;
        }
    }
    return entries;
}

std::string VolumeId(const std::string& image)
{
    auto result = TestSupport::RunTool({"xorriso", "-indev", image, "-pvd_info"});
    std::istringstream lines(result.out + result.err);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Volume Id", 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class DataWriterTest : public WriterFixture
{
protected:
    // A DVD-Video job: "Movie/VIDEO_TS/..." added as the burner adds it.
    void AddDvdVideoJob()
    {
        movie_ = scratch_.Path() / "Movie";
        MakeTree(movie_, DvdVideoFiles());
        ASSERT_EQ(writer_->put_volumeFileSystem(QivFileSystemDvdVideo), S_OK);
        ASSERT_EQ(writer_->ItemAdd(Text(movie_.string()).Get()), S_OK);
    }

    std::filesystem::path movie_;
    std::string image_ = scratch_.File("disc.iso");
};

TEST_F(DataWriterTest, DvdVideoFolderIsWrittenToTheImageWithItsTreeAndLabel)
{
    ORBELLE_REQUIRE_TOOL("xorriso");
    UseImageDrive(image_);
    EXPECT_EQ(Read(&IDataWriter4::get_discType), QivDiscDvdPlusRw);
    EXPECT_EQ(Read(&IDataWriter4::get_cdState), QivDiscStateEmpty);
    EXPECT_EQ(ReadText(&IDataWriter4::get_driveVendor), "stdio");
    EXPECT_EQ(ReadText(&IDataWriter4::get_driveModel), "disc.iso");

    // The burner asks for UDF 2.01 on a DVD-Video job; the ISO 9660 side lists the same tree.
    EXPECT_EQ(SetNumber("UDFVersion", VT_I4, 201), S_OK);
    AddDvdVideoJob();
    ASSERT_EQ(writer_->put_volumeLabel(Text("MOVIE_NIGHT").Get()), S_OK);
    ASSERT_EQ(SetNumber("cdVerification", VT_BOOL, 1), S_OK);
    LONG estimated = Read(&IDataWriter4::get_sectorsEsitmated);
    EXPECT_GT(estimated, (3 * 1024 * 1024) / 2048);
    EXPECT_EQ(estimated, Read(&IDataWriter4::get_volumeImageSizeSectors));

    ASSERT_EQ(writer_->WriteStart(), S_OK);
    ASSERT_EQ(Wait(), 0) << LastErrorText();

    std::map<std::string, long long> expected{{"/VIDEO_TS/", 0}};
    for (const auto& f : DvdVideoFiles()) {
        expected["/" + f.path] = static_cast<long long>(f.size);
    }
    EXPECT_EQ(ListImage(image_), expected);
    // The Joliet tree carries the same names.
    auto joliet = TestSupport::RunTool({"isoinfo", "-J", "-f", "-i", image_});
    if (joliet.started) {
        std::string names;
        for (const auto& [path, size] : expected) {
            names += (path.back() == '/' ? path.substr(0, path.size() - 1) : path) + "\n";
        }
        EXPECT_EQ(joliet.out, names);
    }
    EXPECT_EQ(VolumeId(image_), "MOVIE_NIGHT");
    EXPECT_EQ(std::filesystem::file_size(image_), static_cast<uintmax_t>(estimated) * 2048);
    EXPECT_TRUE(ScratchFilesBeside(image_).empty());
    ASSERT_EQ(writer_->Refresh(), S_OK);
    Wait();
    EXPECT_EQ(Read(&IDataWriter4::get_cdState), QivDiscStateClosed);
}

TEST_F(DataWriterTest, VerifyFindsACorruptedByte)
{
    UseImageDrive(image_);
    AddDvdVideoJob();
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    ASSERT_EQ(Wait(), 0) << LastErrorText();
    ASSERT_EQ(writer_->VerifyStart(), S_OK);
    EXPECT_EQ(Wait(), 0) << LastErrorText();

    // One byte of the VOB's data, found by its content, changed in the image.
    std::string image = ReadAll(image_);
    std::string vob = ReadAll((movie_ / "VIDEO_TS/VTS_01_1.VOB").string());
    size_t at = image.find(vob.substr(100000, 64));
    ASSERT_NE(at, std::string::npos);
    image[at + 10] = static_cast<char>(image[at + 10] ^ 0x5a);
    std::ofstream(image_, std::ios::binary | std::ios::trunc).write(image.data(), image.size());

    ASSERT_EQ(writer_->VerifyStart(), S_OK);
    EXPECT_EQ(Wait(), QivDWErrorVerify);
    EXPECT_NE(LastErrorText().find("VIDEO_TS/VTS_01_1.VOB\" differs from its source at byte 100010"),
              std::string::npos)
        << LastErrorText();
}

TEST_F(DataWriterTest, PhasesProgressAndTheEndComeInTheBurnersOrder)
{
    std::string log = scratch_.File("coredw.log");
    ASSERT_EQ(writer_->put_logFileEnabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(writer_->put_logFileName(Text(log).Get()), S_OK);
    UseImageDrive(image_);
    AddDvdVideoJob();
    ASSERT_EQ(SetNumber("cdVerification", VT_BOOL, 1), S_OK);
    LONG estimated = Read(&IDataWriter4::get_sectorsEsitmated);
    ASSERT_EQ(writer_->WriteStart(), S_OK);

    std::vector<LONG> phases;
    LONG lastWritten = 0;
    bool sawPath = false;
    while (Read(&IDataWriter4::get_operation) == QivDWOperationWrite) {
        LONG phase = Read(&IDataWriter4::get_writePhase);
        if (phase && (phases.empty() || phases.back() != phase)) {
            phases.push_back(phase);
        }
        LONG written = Read(&IDataWriter4::get_sectorsWritten);
        EXPECT_GE(written, lastWritten);
        EXPECT_LE(written, estimated);
        lastWritten = written;
        sawPath =
            sawPath || ReadText(&IDataWriter4::get_itemProcessingPath).find("VIDEO_TS/") != std::string::npos;
    }
    EXPECT_EQ(Read(&IDataWriter4::get_operationLastError), 0) << LastErrorText();
    EXPECT_EQ(Read(&IDataWriter4::get_sectorsWritten), estimated);
    EXPECT_TRUE(sawPath);
    // Polling may miss a short phase; what it saw keeps the order, and the log holds them all.
    const std::vector<LONG> order{101, 102, 103, 104, 107, 105};
    for (size_t i = 1; i < phases.size(); ++i) {
        auto a = std::find(order.begin(), order.end(), phases[i - 1]);
        auto b = std::find(order.begin(), order.end(), phases[i]);
        ASSERT_NE(b, order.end()) << phases[i];
        EXPECT_LT(a, b);
    }
    std::vector<LONG> logged;
    std::istringstream lines(ReadAll(log));
    std::string line;
    while (std::getline(lines, line)) {
        auto p = line.find(" phase ");
        if (p != std::string::npos) {
            logged.push_back(std::stol(line.substr(p + 7)));
        }
    }
    EXPECT_EQ(logged, order);
    EXPECT_NE(ReadAll(log).find("end write"), std::string::npos);
}

TEST_F(DataWriterTest, CancelWhileWritingKeepsTheOldImage)
{
    std::string log = scratch_.File("coredw.log");
    writer_->put_logFileEnabled(VARIANT_TRUE);
    writer_->put_logFileName(Text(log).Get());
    std::ofstream(image_) << "the old image";
    UseImageDrive(image_);
    MakeFile(scratch_.Path() / "big" / "data.bin", 96u * 1024 * 1024, 7);
    ASSERT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "big").string()).Get()), S_OK);
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Read(&IDataWriter4::get_writePhase) != QivDWPhaseWriteFiles &&
           Read(&IDataWriter4::get_operation) != 0 && std::chrono::steady_clock::now() < until) {
    }
    ASSERT_EQ(Read(&IDataWriter4::get_writePhase), QivDWPhaseWriteFiles);
    ASSERT_EQ(writer_->WriteCancel(), S_OK);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(ReadAll(image_), "the old image");
    EXPECT_TRUE(ScratchFilesBeside(image_).empty());
    EXPECT_NE(ReadAll(log).find("phase 110"), std::string::npos);
    // A caller that polls only after the end still sees the cancel, not a finished write.
    EXPECT_EQ(Read(&IDataWriter4::get_writePhase), QivDWPhaseCancel);
}

// A target too small is told as such, with the room needed and held, before a write (the check a
// caller makes before it erases anything) and at its end; it is no recording error.
TEST_F(DataWriterTest, ATargetTooSmallIsToldBeforeAndEndsWithTheNoSpaceError)
{
    ASSERT_EQ(SetNumber("Image Size Limit", VT_I8, 1024 * 1024), S_OK);
    UseImageDrive(image_);
    EXPECT_EQ(Read(&IDataWriter4::get_cdATIPEnabled), 1);
    EXPECT_EQ(Read(&IDataWriter4::get_cdATIPVolumeMaxSizeBytes), 512);
    const auto check = [&] {
        Com::Variant value;
        writer_->GetAdditionalParam(Text("Write Check").Get(), &value);
        return value.vt == VT_BSTR ? Platform::Utf16ToUtf8(value.bstrVal) : "?";
    };
    EXPECT_EQ(check(), "there are no files to burn");
    AddDvdVideoJob();
    const std::string told = check();
    EXPECT_EQ(told.rfind("the files need ", 0), 0u) << told;
    EXPECT_NE(told.find(" MB, the disc holds 1 MB"), std::string::npos) << told;
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    EXPECT_EQ(Wait(), QivDWErrorNoSpace);
    EXPECT_EQ(LastErrorText(), told);
    EXPECT_FALSE(std::filesystem::exists(image_));
    EXPECT_TRUE(ScratchFilesBeside(image_).empty());
}

TEST_F(DataWriterTest, AnEmptyTreeIsNotWritten)
{
    UseImageDrive(image_);
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    EXPECT_EQ(Wait(), QivDWErrorTreeEmpty);
    EXPECT_FALSE(std::filesystem::exists(image_));
}

TEST_F(DataWriterTest, EraseEmptiesTheImage)
{
    UseImageDrive(image_);
    AddDvdVideoJob();
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    ASSERT_EQ(Wait(), 0);
    ASSERT_EQ(writer_->Refresh(), S_OK);
    Wait();
    ASSERT_EQ(Read(&IDataWriter4::get_cdState), QivDiscStateClosed);
    ASSERT_EQ(writer_->EraseStart(1), S_OK);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(std::filesystem::file_size(image_), 0u);
    EXPECT_EQ(Read(&IDataWriter4::get_cdState), QivDiscStateEmpty);
}

TEST_F(DataWriterTest, AnUnregisteredPartEndsEveryOperationWithItsCode)
{
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{6E4B1E90-2F5C-4C7B-9E1A-3C0D2B7A8F12}"),
              ERROR_SUCCESS);
    writer_ = NewWriter();
    ASSERT_TRUE(writer_);
    ASSERT_EQ(SetText("Image File", image_), S_OK);
    ASSERT_EQ(writer_->DetectDrives(), S_OK);
    EXPECT_EQ(Wait(), QivDWErrorCDFS);
}

TEST_F(DataWriterTest, OpticalDrivesAreListedBeforeTheImageDrive)
{
    bool optical = false;
    for (int i = 0; i < 8; ++i) {
        optical = optical || std::filesystem::exists("/dev/sr" + std::to_string(i));
    }
    ASSERT_EQ(writer_->DetectDrives(), S_OK);
    LONG code = Wait(120);
    SHORT count = 0;
    writer_->get_driveCount(&count);
    if (!optical) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(code, QivDWErrorNoDrives);
        GTEST_SKIP() << "no optical drive on this machine: the writer's tests run on the pseudo-drive only";
    }
    ASSERT_GE(count, 1) << "an optical drive is present but not listed (no access to its device file?)";
    EXPECT_FALSE(ReadText(&IDataWriter4::get_driveVendor).empty());
    EXPECT_EQ(ReadText(&IDataWriter4::get_driveLetter).rfind("/dev/", 0), 0u);
}

// The image drive is named by its file and offers its one speed.
TEST_F(DataWriterTest, TheImageDriveIsNamedByItsFileWithOneSpeed)
{
    UseImageDrive(image_);
    EXPECT_EQ(ReadText(&IDataWriter4::get_driveLetter), image_);
    ASSERT_EQ(writer_->DetectWriteSpeedsSet(), S_OK);
    Wait();
    SHORT speeds = 0;
    writer_->get_writeSpeedCount(&speeds);
    ASSERT_EQ(speeds, 1);
    EXPECT_EQ(Read(&IDataWriter4::get_writeSpeedValue), 11080);
}

// The burner leaves a data disc open unless Finalize is ticked: an image file holds no further
// session, so it is written complete whatever the caller asked, for every file system.
TEST_F(DataWriterTest, AnImageIsWrittenWhenTheDiscIsToStayOpen)
{
    MakeTree(scratch_.Path() / "Papers", {{"letter.txt", 3000}});
    for (SHORT fileSystem : {QivFileSystemData, QivFileSystemDvdVideo, QivFileSystemBluRay}) {
        SCOPED_TRACE(fileSystem);
        writer_ = NewWriter();
        UseImageDrive(image_);
        ASSERT_EQ(writer_->put_volumeFileSystem(fileSystem), S_OK);
        ASSERT_EQ(writer_->ItemAdd(Text((scratch_.Path() / "Papers").string()).Get()), S_OK);
        ASSERT_EQ(writer_->put_cdWriteClosed(3), S_OK);
        ASSERT_EQ(SetNumber("cdVerification", VT_BOOL, 1), S_OK);
        ASSERT_EQ(writer_->WriteStart(), S_OK);
        EXPECT_EQ(Wait(), 0) << LastErrorText();
        ASSERT_EQ(writer_->Refresh(), S_OK);
        Wait();
        EXPECT_EQ(Read(&IDataWriter4::get_cdState), QivDiscStateClosed);
    }
}

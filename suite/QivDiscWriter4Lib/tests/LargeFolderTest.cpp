// A folder of more than 4.3 GB (a file past 4 GiB, one past 1 GiB under a deep path, non-ASCII
// names; sparse, with marked bytes around the places where extents end) written as a UDF 2.50
// bridge and read back byte for byte: the ISO 9660 side by the write's verification (libisofs,
// through Joliet), the UDF side by 7-Zip. Its own executable, labelled "large".

#include "suite/QivDiscWriter4Lib/tests/WriterFixture.h"

#include "platform/testing/ToolRun.h"

#include <fcntl.h>
#include <unistd.h>

using namespace WriterTest;
namespace fs = std::filesystem;

namespace {

// A sparse file of `size` bytes with a few bytes of its own at each of `marks`.
void MakeSparse(const fs::path& path, uint64_t size, const std::vector<uint64_t>& marks, unsigned seed)
{
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    for (uint64_t mark : marks) {
        char bytes[8192];
        for (size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<char>((mark + i) * 2654435761u >> 11 ^ seed);
        }
        const uint64_t at = std::min(mark > sizeof bytes / 2 ? mark - sizeof bytes / 2 : 0, size - 1);
        const size_t length = static_cast<size_t>(std::min<uint64_t>(sizeof bytes, size - at));
        ASSERT_EQ(::pwrite(fd, bytes, length, static_cast<off_t>(at)), static_cast<ssize_t>(length));
    }
    ::close(fd);
}

} // namespace

class LargeFolderTest : public WriterFixture
{
};

TEST_F(LargeFolderTest, FilesPastFourGibibytesAreReadBackByteForByte)
{
    ORBELLE_REQUIRE_TOOL("7zz");
    ORBELLE_REQUIRE_TOOL("cmp");
    constexpr uint64_t GiB = 1024ull * 1024 * 1024;
    const fs::path root = scratch_.Path() / "Große Sammlung";
    struct Big
    {
        std::string path;
        uint64_t size;
    };
    std::string deep = "Tiefe";
    for (int i = 1; i <= 24; ++i) {
        deep += "/Ebene " + std::to_string(i);
    }
    const std::vector<Big> bigs{{"Filme/Über den Wolken – 4 GiB.m2ts", 4 * GiB + 4097},
                                {deep + "/東京の夜.m2ts", GiB + 5}};
    unsigned seed = 1;
    for (const Big& big : bigs) {
        // Around every 1 GiB (a UDF extent's end) and 4 GiB (an ISO 9660 record's), and the end.
        std::vector<uint64_t> marks{0, big.size - 1};
        for (uint64_t at = GiB - 2048; at < big.size; at += GiB - 2048) {
            marks.push_back(at);
        }
        if (big.size > 0xFFFFF800ull) {
            marks.push_back(0xFFFFF800ull);
        }
        MakeSparse(root / big.path, big.size, marks, seed++);
    }
    MakeTree(root, {{"Liesmich.txt", 1234}, {deep + "/klein.txt", 99}});

    const std::string image = scratch_.File("large.iso");
    UseImageDrive(image);
    ASSERT_EQ(writer_->put_volumeFileSystem(QivFileSystemBluRay), S_OK);
    ASSERT_EQ(SetNumber("UDFVersion", VT_I4, 250), S_OK);
    ASSERT_EQ(writer_->ItemAdd(Text(root.string()).Get()), S_OK) << LastErrorText();
    ASSERT_EQ(writer_->put_volumeLabel(Text("Große Sammlung").Get()), S_OK);
    ASSERT_EQ(SetNumber("cdVerification", VT_BOOL, 1), S_OK);
    ASSERT_EQ(writer_->WriteStart(), S_OK);
    ASSERT_EQ(Wait(600), 0) << LastErrorText();

    for (const std::string& path :
         {bigs[0].path, bigs[1].path, std::string("Liesmich.txt"), deep + "/klein.txt"}) {
        SCOPED_TRACE(path);
        // 7-Zip streams the file out of the image's UDF side; cmp compares it with the source.
        const auto same =
            TestSupport::RunTool({"sh", "-c", "7zz x -tudf -so \"$1\" \"$2\" | cmp - \"$3\"", "sh", image,
                                  "Große Sammlung/" + path, (root / path).string()});
        EXPECT_EQ(same.exitCode, 0) << same.Describe() << same.out;
    }
}

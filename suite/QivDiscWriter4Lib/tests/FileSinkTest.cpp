// Writing an image into a file: laid-out bytes, a file's bytes copied in and padding, into a
// regular file (the kernel copies) and into a pipe (the kernel cannot; the bytes are read and
// written), a source that ends early, and a stop asked by the progress.

#include "suite/QivDiscWriter4Lib/DiscImage.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string Pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A target the sink writes into, and what reached it once the sink is done.
class Target
{
public:
    Target(bool pipe, const std::string& path) : pipe_(pipe), path_(path)
    {
        if (pipe_) {
            int ends[2] = {-1, -1};
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            fd_ = ends[1];
            reader_ = std::thread([this, in = ends[0]] {
                char buffer[65536];
                ssize_t got = 0;
                while ((got = ::read(in, buffer, sizeof buffer)) > 0) {
                    received_.append(buffer, static_cast<size_t>(got));
                }
                ::close(in);
            });
        } else {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            EXPECT_GE(fd_, 0);
        }
    }
    ~Target() { Received(); }

    int Fd() const { return fd_; }
    const std::string& Received()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (reader_.joinable()) {
            reader_.join();
        } else if (!pipe_ && received_.empty()) {
            received_ = ReadAll(path_);
        }
        return received_;
    }

private:
    bool pipe_;
    std::string path_;
    int fd_ = -1;
    std::thread reader_;
    std::string received_;
};

class FileSinkTest : public ::testing::TestWithParam<bool>
{
protected:
    // A source file of `size` bytes, open for reading.
    int Source(size_t size)
    {
        source_ = Pattern(size, 5);
        std::ofstream(scratch_.File("source.bin"), std::ios::binary).write(source_.data(), source_.size());
        sourceFd_ = ::open(scratch_.File("source.bin").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(sourceFd_, 0);
        return sourceFd_;
    }
    void TearDown() override
    {
        if (sourceFd_ >= 0) {
            ::close(sourceFd_);
        }
    }

    TestSupport::ScratchFolder scratch_{"file-sink"};
    std::string source_;
    int sourceFd_ = -1;
};

TEST_P(FileSinkTest, BytesFileAndPaddingArriveInOrder)
{
    Target target(GetParam(), scratch_.File("image.bin"));
    // Several pieces of the copy and more than one window sent to the disk.
    const size_t size = (40u << 20) + 123;
    const int from = Source(size);
    const std::string head = Pattern(3000, 9);
    uint64_t lastProgress = 0;
    bool grew = true;
    DiscImage::FileSink sink(target.Fd(), !GetParam(), [&](uint64_t bytes) {
        grew = grew && bytes > lastProgress;
        lastProgress = bytes;
        return true;
    });
    ASSERT_TRUE(sink.Put(head.data(), head.size())) << sink.Error();
    // From an offset, as a file's later extent is copied.
    ASSERT_TRUE(sink.Copy(from, 100, size - 100)) << sink.Error();
    ASSERT_TRUE(sink.Zeros(1925)) << sink.Error();
    EXPECT_EQ(sink.Position(), head.size() + size - 100 + 1925);
    EXPECT_EQ(lastProgress, sink.Position());
    EXPECT_TRUE(grew);
    const std::string& got = target.Received();
    ASSERT_EQ(got.size(), head.size() + size - 100 + 1925);
    EXPECT_TRUE(got.compare(0, head.size(), head) == 0);
    EXPECT_TRUE(got.compare(head.size(), size - 100, source_, 100, size - 100) == 0);
    EXPECT_EQ(got.substr(head.size() + size - 100), std::string(1925, '\0'));
}

TEST_P(FileSinkTest, ASourceThatEndsEarlyFails)
{
    Target target(GetParam(), scratch_.File("image.bin"));
    const int from = Source(5000);
    DiscImage::FileSink sink(target.Fd(), !GetParam(), nullptr);
    EXPECT_FALSE(sink.Copy(from, 0, 5000 + 2048));
    EXPECT_EQ(sink.Error(), ENODATA);
    EXPECT_EQ(sink.Position(), 5000u);
}

TEST_P(FileSinkTest, AStopAskedByTheProgressEndsTheCopy)
{
    Target target(GetParam(), scratch_.File("image.bin"));
    const int from = Source(24u << 20);
    int calls = 0;
    DiscImage::FileSink sink(target.Fd(), !GetParam(), [&](uint64_t) { return ++calls < 2; });
    EXPECT_FALSE(sink.Copy(from, 0, source_.size()));
    EXPECT_EQ(sink.Error(), ECANCELED);
    EXPECT_EQ(calls, 2);
    EXPECT_LT(sink.Position(), source_.size());
    EXPECT_EQ(target.Received().size(), sink.Position());
}

INSTANTIATE_TEST_SUITE_P(Targets, FileSinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Pipe" : "RegularFile";
                         });

} // namespace

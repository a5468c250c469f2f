#pragma once

// The files of two small players that FFmpeg writes no container for, laid out here around the
// streams FFmpeg's coders make:
// - MTV (file type 31): a 512-byte header, then for each picture a block of MP3 sound (sub-blocks
//   of 12 zero bytes and 500 bytes of the MP3 stream, the same number of sub-blocks each time, so
//   that the sound's bitrate fixes the picture rate: pictures a second x sub-blocks = kilobits a
//   second / 4) followed by the picture as raw RGB 5-6-5, big-endian, bottom row first. The sound
//   is 44,100 Hz MP3 at a constant bitrate.
// - DPG (file type 33): a header of 32-bit little-endian fields ("DPG2", pictures, pictures a
//   second in 8.8 fixed point, sample rate, 0 for MP2 sound, then where the sound, the pictures
//   and the list of picture groups lie and how long each is, and the pixel format 3, 24-bit
//   colour), the MP2 sound stream, the MPEG-1 video stream, and the list of picture groups: for
//   each, the number of its first picture and its place in the video stream.
// Both writers take the coded packets of a capture or a recut as the coders give them and make
// the file whole when they end (its header written last, the DPG video stream kept beside the
// file until then).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

struct AVPacket;
struct SwsContext;

namespace ClipIO {

constexpr long kMtvFileType = 31;
constexpr long kDpgFileType = 33;

// The picture rate an MTV file of that sound bitrate can have nearest to the one asked for (at
// most 16 a second, what its players show), and the sub-blocks of sound each picture carries.
struct MtvRate
{
    int picturesPerSecond;
    int soundBlocks;
};
MtvRate MtvRateNear(double picturesPerSecond, int soundKilobits);
// The picture rate nearest to the one asked for that an MPEG-1 stream can say (with the rates
// beyond the standard's that players of such files know: 5, 10, 12 and 15) and a DPG header
// holds as a whole number.
int DpgRateNear(double picturesPerSecond);

class PlayerFileWriter
{
public:
    virtual ~PlayerFileWriter() = default;
    // The sound's packets, in order.
    virtual void WriteSound(const AVPacket* packet) = 0;
    // The pictures' packets in coding order; for MTV raw YUV 4:2:0 pictures of the size given,
    // stamped in pictures.
    virtual void WritePicture(const AVPacket* packet) = 0;
    // Lays the file out; false with a reason when it could not be written.
    virtual bool End(std::string& error) = 0;
    // The bytes written so far, what is still held for the file included.
    virtual int64_t Size() const = 0;
    // A reason when the file could not be begun.
    const std::string& Failure() const { return failure_; }

protected:
    std::string failure_;
};

class MtvWriter final : public PlayerFileWriter
{
public:
    // Pictures of width x height at the rate MtvRateNear gives for the sound bitrate.
    MtvWriter(const std::string& path, int width, int height, MtvRate rate, int soundKilobits);
    ~MtvWriter() override;
    MtvWriter(const MtvWriter&) = delete;
    MtvWriter& operator=(const MtvWriter&) = delete;
    void WriteSound(const AVPacket* packet) override;
    void WritePicture(const AVPacket* packet) override;
    bool End(std::string& error) override;
    int64_t Size() const override;

private:
    void WriteBlocks(bool ending);
    std::string path_;
    std::ofstream out_;
    SwsContext* scaler_ = nullptr;
    int width_, height_;
    MtvRate rate_;
    int soundKilobits_;
    std::vector<uint8_t> sound_;              // MP3 bytes not yet in a block
    std::deque<std::vector<uint8_t>> queued_; // pictures waiting for their sound
    std::vector<uint8_t> last_;               // the last picture, repeated over gaps
    int64_t nextPicture_ = 0;                 // the number of the next picture slot
    int64_t blocks_ = 0;
    int64_t size_ = 0;
};

class DpgWriter final : public PlayerFileWriter
{
public:
    DpgWriter(const std::string& path, double picturesPerSecond, int sampleRate);
    // A file left unfinished takes its video stream's scratch file with it.
    ~DpgWriter() override;
    DpgWriter(const DpgWriter&) = delete;
    DpgWriter& operator=(const DpgWriter&) = delete;
    void WriteSound(const AVPacket* packet) override;
    void WritePicture(const AVPacket* packet) override;
    bool End(std::string& error) override;
    int64_t Size() const override;

private:
    std::string path_;
    std::string videoScratch_; // the video stream while written
    std::ofstream out_, video_;
    double rate_;
    int sampleRate_;
    int64_t soundBytes_ = 0, videoBytes_ = 0, pictures_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> groups_; // first picture, place in the video stream
};

} // namespace ClipIO

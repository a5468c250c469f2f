#include "suite/QivClipIO3/PlayerFiles.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace ClipIO {

namespace {

constexpr int kMtvHeader = 512;
constexpr int kMtvPadding = 12;
constexpr int kMtvSoundData = 500;
constexpr int kDpgHeader = 48;
constexpr int kMtvMostPictures = 16;

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

} // namespace

MtvRate MtvRateNear(double picturesPerSecond, int soundKilobits)
{
    // pictures a second x sub-blocks = kilobits / 4: the divisors of that product are the rates.
    const int product = std::max(1, soundKilobits / 4);
    MtvRate best{1, product};
    for (int blocks = 1; blocks <= product; ++blocks) {
        // The players show at most 16 pictures a second.
        if (product % blocks != 0 || product / blocks > kMtvMostPictures) {
            continue;
        }
        const int rate = product / blocks;
        if (std::abs(rate - picturesPerSecond) < std::abs(best.picturesPerSecond - picturesPerSecond)) {
            best = MtvRate{rate, blocks};
        }
    }
    return best;
}

int DpgRateNear(double picturesPerSecond)
{
    int best = 15;
    for (int rate : {5, 10, 12, 15, 24, 25, 30}) {
        if (std::abs(rate - picturesPerSecond) < std::abs(best - picturesPerSecond)) {
            best = rate;
        }
    }
    return best;
}

// ---- MTV ----

MtvWriter::MtvWriter(const std::string& path, int width, int height, MtvRate rate, int soundKilobits)
    : path_(path), width_(width), height_(height), rate_(rate), soundKilobits_(soundKilobits)
{
    if (int64_t(width) * height * 2 > 0xFFFF) {
        failure_ = "An MTV picture holds at most 65,535 bytes; " + std::to_string(width) + " x " +
                   std::to_string(height) + " pictures need " + std::to_string(int64_t(width) * height * 2) +
                   ".";
        return;
    }
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        failure_ = "The file " + path + " cannot be written.";
        return;
    }
    // The header is written when the file ends and its size is known.
    const std::vector<char> header(kMtvHeader, 0);
    out_.write(header.data(), kMtvHeader);
    size_ = kMtvHeader;
}

MtvWriter::~MtvWriter()
{
    sws_freeContext(scaler_);
}

void MtvWriter::WriteSound(const AVPacket* packet)
{
    sound_.insert(sound_.end(), packet->data, packet->data + packet->size);
    WriteBlocks(false);
}

void MtvWriter::WritePicture(const AVPacket* packet)
{
    const int64_t slot = packet->pts == AV_NOPTS_VALUE ? nextPicture_ : packet->pts;
    if (slot < nextPicture_ || packet->size < width_ * height_ * 3 / 2) {
        return; // a picture for a slot already filled, or not a whole picture
    }
    scaler_ = sws_getCachedContext(scaler_, width_, height_, AV_PIX_FMT_YUV420P, width_, height_,
                                   AV_PIX_FMT_RGB565BE, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        failure_ = "The pictures cannot be turned into MTV's colours.";
        return;
    }
    const uint8_t* planes[3] = {packet->data, packet->data + width_ * height_,
                                packet->data + width_ * height_ + (width_ / 2) * (height_ / 2)};
    const int strides[3] = {width_, width_ / 2, width_ / 2};
    // The picture is stored bottom row first: the scaler writes it upside down, from the last row
    // with a negative stride.
    std::vector<uint8_t> picture(size_t(width_) * height_ * 2);
    uint8_t* rows[1] = {picture.data() + size_t(height_ - 1) * width_ * 2};
    const int rowStride[1] = {-width_ * 2};
    sws_scale(scaler_, planes, strides, 0, height_, rows, rowStride);
    // Slots the capture skipped show the picture before.
    for (; nextPicture_ < slot && !last_.empty(); ++nextPicture_) {
        queued_.push_back(last_);
    }
    nextPicture_ = slot + 1;
    last_ = picture;
    queued_.push_back(std::move(picture));
    WriteBlocks(false);
}

void MtvWriter::WriteBlocks(bool ending)
{
    const size_t blockBytes = size_t(rate_.soundBlocks) * kMtvSoundData;
    while (!queued_.empty() && (sound_.size() >= blockBytes || ending)) {
        std::vector<uint8_t> block(size_t(rate_.soundBlocks) * (kMtvPadding + kMtvSoundData), 0);
        const size_t taken = std::min(blockBytes, sound_.size());
        for (size_t i = 0; i < taken; ++i) {
            block[(i / kMtvSoundData) * (kMtvPadding + kMtvSoundData) + kMtvPadding + i % kMtvSoundData] =
                sound_[i];
        }
        sound_.erase(sound_.begin(), sound_.begin() + std::ptrdiff_t(taken));
        out_.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        out_.write(reinterpret_cast<const char*>(queued_.front().data()),
                   std::streamsize(queued_.front().size()));
        size_ += int64_t(block.size() + queued_.front().size());
        queued_.pop_front();
        ++blocks_;
    }
}

bool MtvWriter::End(std::string& error)
{
    WriteBlocks(true);
    // Sound left after the last picture is carried under that picture repeated, so it is not cut.
    while (!last_.empty() && sound_.size() * 2 >= size_t(rate_.soundBlocks) * kMtvSoundData) {
        queued_.push_back(last_);
        WriteBlocks(true);
    }
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    uint8_t header[kMtvHeader] = {};
    header[0] = 'A';
    header[1] = 'M';
    header[2] = 'V';
    Put32(header + 3, uint32_t(size_));
    Put32(header + 7, uint32_t(size_ / kMtvHeader));
    header[0x23] = 0x21;
    header[0x28] = 0x02;
    header[0x2b] = 'M';
    header[0x2c] = 'P';
    header[0x2d] = '3';
    Put16(header + 0x2e, uint32_t(soundKilobits_));
    header[0x30] = 5; // red, green and blue bits
    header[0x31] = 6;
    header[0x32] = 5;
    header[0x33] = 16; // bits a pixel
    Put16(header + 0x34, uint32_t(width_));
    Put16(header + 0x36, uint32_t(height_));
    Put16(header + 0x38, uint32_t(width_ * height_ * 2));
    Put16(header + 0x3e, uint32_t(rate_.soundBlocks));
    header[0x40] = 0x18;
    header[0x42] = 0x01;
    const int64_t seconds = blocks_ / std::max(1, rate_.picturesPerSecond);
    header[0x47] = uint8_t(seconds / 3600);
    header[0x48] = uint8_t(seconds / 60 % 60);
    header[0x49] = uint8_t(seconds % 60);
    header[0x4a] = 'T';
    header[0x4b] = 'L';
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[20];
    std::snprintf(date, sizeof(date), "%04d/%02d/%02d/%02d:%02d:%02d", (local.tm_year + 1900) % 10000,
                  (local.tm_mon + 1) % 100, local.tm_mday % 100, local.tm_hour % 100, local.tm_min % 100,
                  local.tm_sec % 100);
    std::copy(date, date + 19, header + 0x4c);
    out_.seekp(0);
    out_.write(reinterpret_cast<const char*>(header), kMtvHeader);
    out_.close();
    if (!out_) {
        error = "Writing " + path_ + " failed.";
        return false;
    }
    return true;
}

int64_t MtvWriter::Size() const
{
    return size_;
}

// ---- DPG ----

DpgWriter::DpgWriter(const std::string& path, double picturesPerSecond, int sampleRate)
    : path_(path), videoScratch_(path + ".pictures~"), rate_(picturesPerSecond), sampleRate_(sampleRate)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    video_.open(videoScratch_, std::ios::binary | std::ios::trunc);
    if (!out_ || !video_) {
        failure_ = "The file " + path + " cannot be written.";
        return;
    }
    const std::vector<char> header(kDpgHeader, 0);
    out_.write(header.data(), kDpgHeader);
}

DpgWriter::~DpgWriter()
{
    video_.close();
    std::error_code ignored;
    std::filesystem::remove(videoScratch_, ignored);
}

void DpgWriter::WriteSound(const AVPacket* packet)
{
    out_.write(reinterpret_cast<const char*>(packet->data), packet->size);
    soundBytes_ += packet->size;
}

void DpgWriter::WritePicture(const AVPacket* packet)
{
    // A group of pictures begins at each key picture; a player seeks to it.
    if (packet->flags & AV_PKT_FLAG_KEY) {
        groups_.emplace_back(uint32_t(pictures_), uint32_t(videoBytes_));
    }
    video_.write(reinterpret_cast<const char*>(packet->data), packet->size);
    videoBytes_ += packet->size;
    ++pictures_;
}

bool DpgWriter::End(std::string& error)
{
    video_.close();
    bool ok = failure_.empty() && bool(video_);
    if (ok) {
        std::ifstream pictures(videoScratch_, std::ios::binary);
        out_ << pictures.rdbuf();
        for (const auto& [picture, place] : groups_) {
            uint8_t entry[8];
            Put32(entry, picture);
            Put32(entry + 4, place);
            out_.write(reinterpret_cast<const char*>(entry), 8);
        }
        uint8_t header[kDpgHeader] = {'D', 'P', 'G', '2'};
        Put32(header + 4, uint32_t(pictures_));
        Put32(header + 8, uint32_t(std::lround(rate_ * 256)));
        Put32(header + 12, uint32_t(sampleRate_));
        Put32(header + 16, 0); // MP2 sound
        Put32(header + 20, kDpgHeader);
        Put32(header + 24, uint32_t(soundBytes_));
        Put32(header + 28, uint32_t(kDpgHeader + soundBytes_));
        Put32(header + 32, uint32_t(videoBytes_));
        Put32(header + 36, uint32_t(kDpgHeader + soundBytes_ + videoBytes_));
        Put32(header + 40, uint32_t(groups_.size() * 8));
        Put32(header + 44, 3); // 24-bit colour
        out_.seekp(0);
        out_.write(reinterpret_cast<const char*>(header), kDpgHeader);
        out_.close();
        ok = bool(out_);
    }
    std::error_code ignored;
    std::filesystem::remove(videoScratch_, ignored);
    if (!ok) {
        error = failure_.empty() ? "Writing " + path_ + " failed." : failure_;
    }
    return ok;
}

int64_t DpgWriter::Size() const
{
    return kDpgHeader + soundBytes_ + videoBytes_;
}

} // namespace ClipIO

#pragma once

// Test support standing in for the media host: reads a file made by the ffmpeg command into its
// codec configuration bytes and its coded pictures (decode order, times in milliseconds), as the
// suite's media components hand them to a codec.

#include <cstdint>
#include <string>
#include <vector>

#define TEST_STREAM_EXPORT __attribute__((visibility("default")))

struct TestPacket
{
    std::vector<uint8_t> data;
    double timeMs = 0;
    double durationMs = 0;
    bool key = false;
};

struct TestStream
{
    std::vector<uint8_t> extraData;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    std::vector<TestPacket> packets;
};

TEST_STREAM_EXPORT bool ReadTestStream(const std::string& path, TestStream* stream, std::string* error);

#pragma once

// Test-time fixtures for the picture readers: outside tools run from an argument vector, a
// small HEIF writer for files the encoder does not make (grids, rotation, damaged layouts), and
// picture comparison on 32-bit BGRA pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace ReaderFixtures {

// Runs the program (found on PATH) from its argument vector, its output dropped; its exit code, -1
// when it cannot be started.
int RunTool(const std::vector<std::string>& argv);
bool HaveTool(const char* name);

// A fresh folder under TMPDIR, removed when the process ends.
std::string TempFolder();
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A test picture of the given size made with ffmpeg; `alpha` adds a varying alpha channel.
bool MakePng(const std::string& path, int width, int height, bool alpha = false);
// Any picture file ffmpeg reads, as top-row-first BGRA bytes of the given size.
bool ReadBgra(const std::string& path, int width, int height, std::vector<uint8_t>& bgra);

struct Difference
{
    double meanAbsolute = 0; // over the colour channels
    double psnr = 0;         // dB over the colour channels
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Box bytes: a box of `type` around `body`.
std::vector<uint8_t> Box(const char* type, const std::vector<uint8_t>& body);
// A full box: version and flags before the body.
std::vector<uint8_t> FullBox(const char* type, uint8_t version, uint32_t flags,
                             const std::vector<uint8_t>& body);
void Put16(std::vector<uint8_t>& out, uint32_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);

struct FixtureItem
{
    uint32_t id = 0;
    std::string type = "hvc1";
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> properties; // whole property boxes, associated in order
    bool hidden = false;                          // not shown on its own (grid tiles)
};

struct FixtureReference
{
    std::string type;
    uint32_t from = 0;
    std::vector<uint32_t> to;
};

// A HEIF file: ftyp ("heic"), meta (hdlr, pitm, iinf, iref, iprp, iloc) and mdat holding the
// items' data in order.
std::vector<uint8_t> WriteHeif(const std::vector<FixtureItem>& items, uint32_t primary,
                               const std::vector<FixtureReference>& references);

std::vector<uint8_t> IspeBox(uint32_t width, uint32_t height);
std::vector<uint8_t> IrotBox(uint8_t angleCode); // 1 = 90 degrees counter-clockwise
std::vector<uint8_t> GridData(uint8_t rows, uint8_t columns, uint16_t width, uint16_t height);

} // namespace ReaderFixtures

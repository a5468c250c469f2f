#include "ReaderFixtures.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <map>

namespace ReaderFixtures {

int RunTool(const std::vector<std::string>& argv)
{
    return TestSupport::RunTool(argv).exitCode;
}

bool HaveTool(const char* name)
{
    return TestSupport::ToolInstalled(name);
}

std::string TempFolder()
{
    static std::list<TestSupport::ScratchFolder> folders;
    return folders.emplace_back("imagereaders").Path().string();
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool MakePng(const std::string& path, int width, int height, bool alpha)
{
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    // A smooth picture with a few shapes: colour edges stay sharp enough to catch a shifted or
    // mirrored picture, and soft enough that chroma upsampling differences stay small.
    std::string filter =
        alpha ? "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='128+127*sin(X/9)'" : "format=rgb24";
    return TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "gradients=size=" + size + ":seed=7", "-f", "lavfi", "-i",
         "testsrc2=size=" + size, "-filter_complex",
         "[1:v]gblur=sigma=2[t];[0:v]format=rgba[g];[g][t]blend=all_mode=average," + filter, "-frames:v",
         "1"},
        path);
}

bool ReadBgra(const std::string& path, int width, int height, std::vector<uint8_t>& bgra)
{
    std::string raw = path + ".bgra";
    if (RunTool({"ffmpeg", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra",
                 raw}) != 0) {
        return false;
    }
    bgra = ReadFile(raw);
    std::remove(raw.c_str());
    return bgra.size() == static_cast<size_t>(width) * height * 4;
}

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) {
        d.meanAbsolute = 255;
        return d;
    }
    double sum = 0, squares = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        double diff = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        sum += diff;
        squares += diff * diff;
        ++count;
    }
    d.meanAbsolute = sum / count;
    double mse = squares / count;
    d.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

std::vector<uint8_t> Box(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> FullBox(const char* type, uint8_t version, uint32_t flags,
                             const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> full;
    Put32(full, uint32_t{version} << 24 | (flags & 0xFFFFFF));
    full.insert(full.end(), body.begin(), body.end());
    return Box(type, full);
}

std::vector<uint8_t> IspeBox(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> body;
    Put32(body, width);
    Put32(body, height);
    return FullBox("ispe", 0, 0, body);
}

std::vector<uint8_t> IrotBox(uint8_t angleCode)
{
    return Box("irot", {static_cast<uint8_t>(angleCode & 3)});
}

std::vector<uint8_t> GridData(uint8_t rows, uint8_t columns, uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1)};
    Put16(out, width);
    Put16(out, height);
    return out;
}

namespace {

std::vector<uint8_t> MetaBox(const std::vector<FixtureItem>& items, uint32_t primary,
                             const std::vector<FixtureReference>& references, uint32_t dataStart)
{
    std::vector<uint8_t> hdlr;
    Put32(hdlr, 0);
    hdlr.insert(hdlr.end(), {'p', 'i', 'c', 't'});
    for (int i = 0; i < 3; ++i) {
        Put32(hdlr, 0);
    }
    hdlr.push_back(0);

    std::vector<uint8_t> pitm;
    Put16(pitm, primary);

    std::vector<uint8_t> iinf;
    Put16(iinf, static_cast<uint32_t>(items.size()));
    for (const FixtureItem& item : items) {
        std::vector<uint8_t> infe;
        Put16(infe, item.id);
        Put16(infe, 0);
        infe.insert(infe.end(), item.type.begin(), item.type.begin() + 4);
        infe.push_back(0);
        std::vector<uint8_t> box = FullBox("infe", 2, item.hidden ? 1 : 0, infe);
        iinf.insert(iinf.end(), box.begin(), box.end());
    }

    std::vector<uint8_t> iref;
    for (const FixtureReference& r : references) {
        std::vector<uint8_t> body;
        Put16(body, r.from);
        Put16(body, static_cast<uint32_t>(r.to.size()));
        for (uint32_t to : r.to) {
            Put16(body, to);
        }
        std::vector<uint8_t> box = Box(r.type.c_str(), body);
        iref.insert(iref.end(), box.begin(), box.end());
    }

    // Identical property boxes are stored once.
    std::vector<std::vector<uint8_t>> stored;
    std::vector<uint8_t> ipma;
    Put32(ipma, static_cast<uint32_t>(items.size()));
    for (const FixtureItem& item : items) {
        Put16(ipma, item.id);
        ipma.push_back(static_cast<uint8_t>(item.properties.size()));
        for (const auto& property : item.properties) {
            size_t index = 0;
            while (index < stored.size() && stored[index] != property) {
                ++index;
            }
            if (index == stored.size()) {
                stored.push_back(property);
            }
            ipma.push_back(static_cast<uint8_t>(index + 1));
        }
    }
    std::vector<uint8_t> ipco;
    for (const auto& property : stored) {
        ipco.insert(ipco.end(), property.begin(), property.end());
    }
    std::vector<uint8_t> iprp = Box("ipco", ipco);
    std::vector<uint8_t> ipmaBox = FullBox("ipma", 0, 0, ipma);
    iprp.insert(iprp.end(), ipmaBox.begin(), ipmaBox.end());

    std::vector<uint8_t> iloc = {0x44, 0x00};
    Put16(iloc, static_cast<uint32_t>(items.size()));
    uint32_t offset = dataStart;
    for (const FixtureItem& item : items) {
        Put16(iloc, item.id);
        Put16(iloc, 0);
        Put16(iloc, 1);
        Put32(iloc, offset);
        Put32(iloc, static_cast<uint32_t>(item.data.size()));
        offset += static_cast<uint32_t>(item.data.size());
    }

    std::vector<uint8_t> body;
    for (const std::vector<uint8_t>& box :
         {FullBox("hdlr", 0, 0, hdlr), FullBox("pitm", 0, 0, pitm), FullBox("iinf", 0, 0, iinf),
          FullBox("iref", 0, 0, iref), Box("iprp", iprp), FullBox("iloc", 0, 0, iloc)}) {
        body.insert(body.end(), box.begin(), box.end());
    }
    return FullBox("meta", 0, 0, body);
}

} // namespace

std::vector<uint8_t> WriteHeif(const std::vector<FixtureItem>& items, uint32_t primary,
                               const std::vector<FixtureReference>& references)
{
    std::vector<uint8_t> ftypBody = {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    std::vector<uint8_t> file = Box("ftyp", ftypBody);
    // The meta box's size does not depend on the offsets it holds.
    size_t metaSize = MetaBox(items, primary, references, 0).size();
    uint32_t dataStart = static_cast<uint32_t>(file.size() + metaSize + 8);
    std::vector<uint8_t> meta = MetaBox(items, primary, references, dataStart);
    file.insert(file.end(), meta.begin(), meta.end());
    std::vector<uint8_t> mdat;
    for (const FixtureItem& item : items) {
        mdat.insert(mdat.end(), item.data.begin(), item.data.end());
    }
    std::vector<uint8_t> mdatBox = Box("mdat", mdat);
    file.insert(file.end(), mdatBox.begin(), mdatBox.end());
    return file;
}

} // namespace ReaderFixtures

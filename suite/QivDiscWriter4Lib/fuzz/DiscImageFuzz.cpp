// Feeds arbitrary bytes, as a damaged or foreign disc would hand them over, to the reading of a
// written image that verification does, against a tree of one folder and one file.

#include "suite/QivDiscWriter4Lib/DiscImage.h"
#include "suite/QivDiscWriter4Lib/DiscItemTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const DiscItemTree& Tree()
{
    static DiscItemTree* tree = [] {
        auto folder = std::filesystem::temp_directory_path() / "discwriter-fuzz" / "VIDEO_TS";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "VIDEO_TS.IFO", std::ios::binary) << std::string(3000, 'v');
        auto* made = new DiscItemTree;
        std::string error;
        made->Add(folder.string(), DiscLayout::Data, &error);
        return made;
    }();
    return *tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DiscImage::SectorReader reader = [&](uint32_t lba, uint8_t* buffer) {
        uint64_t at = static_cast<uint64_t>(lba) * DiscImage::kSectorBytes;
        if (at + DiscImage::kSectorBytes > size) {
            return false;
        }
        std::memcpy(buffer, data + at, DiscImage::kSectorBytes);
        return true;
    };
    std::string difference;
    DiscImage::Compare(reader, Tree(), "FUZZ", &difference);
    return 0;
}

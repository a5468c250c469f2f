// Reads the picture size of the input as the movie writer does for a JPEG file of its library,
// which goes into the movie as it is: any bytes give a size or 0 x 0, never a read past the end.

#include "components/swf/LibraryImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    int width = -1;
    int height = -1;
    Core::Reelmint::LibraryImage::JpegSize(file, width, height);
    if (width < 0 || height < 0 || width > 65535 || height > 65535) {
        std::abort();
    }
    return 0;
}

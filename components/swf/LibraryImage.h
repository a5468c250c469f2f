#pragma once

// A picture file of the movie library as an SWF image definition: JPEG files as they are, PNG
// files decoded with GDI+, re-encoded as JPEG (quality 100) with their alpha as a separate
// zlib-compressed plane. Runs on the worker, which keeps GDI+ started.

#include "platform/swf/FSDefineBitsJPEG3.h"

#include <memory>
#include <string>

namespace Core::Reelmint {

class LibraryImage
{
public:
    // Null when the file is missing, empty, of another kind or cannot be converted.
    static std::unique_ptr<transform::FSDefineBitsJPEG3> Load(int identifier, const std::u16string& path,
                                                              int& width, int& height);
    // The picture size of the last start-of-frame segment; 0, 0 for data that are no JPEG.
    static void JpegSize(const std::vector<uint8_t>& data, int& width, int& height);
};

} // namespace Core::Reelmint

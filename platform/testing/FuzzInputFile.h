#pragma once

// For fuzz targets of readers that take a path: each input written to one scratch file of the
// process (made once, under /tmp, named after the target), whose path the target hands on.
// Header-only, so fuzz builds, which leave the test libraries out, can use it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport {

// The path of the scratch file, now holding the input; aborts when it cannot be written.
inline const std::string& WriteFuzzInput(const char* target, const uint8_t* data, size_t size)
{
    static const std::string path = [target] {
        std::string name = std::string("/tmp/") + target + ".XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return name;
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::abort();
    }
    return path;
}

} // namespace TestSupport

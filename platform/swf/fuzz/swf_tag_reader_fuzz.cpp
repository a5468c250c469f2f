// Reads the input as a movie file back into its header and tags, plain or compressed, as the
// movie checks do. Damage must come back as an FSException; what reads holds only tags that lie
// inside the (inflated) file.

#include "platform/swf/FSException.h"
#include "platform/swf/FSTagReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    try {
        const transform::FSTagReader reader = transform::FSTagReader::FromData(file);
        size_t bodies = 0;
        for (const transform::FSTagReader::Tag& tag : reader.tags) {
            bodies += tag.body.size();
        }
        if (bodies > reader.actualLength) {
            std::abort();
        }
    } catch (const transform::FSException&) {
    }
    return 0;
}

// Feeds arbitrary bytes, as a damaged file would hand them over, to every reader of codec
// configuration bytes and coded pictures.

#include "components/hwdecode/AvcSampleConverter.h"
#include "components/hwdecode/BitDepthFromHevcHeader.h"
#include "components/hwdecode/BitDepthProbes.h"
#include "components/hwdecode/CodedStreamPreparation.h"
#include "components/hwdecode/HevcExtraDataBuilder.h"
#include "components/hwdecode/ParserBitstream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BitDepthFromHevcHeader hevc(data, size);
    (void)hevc.LumaBitDepth();
    (void)BitDepthFromVp9Header(data, size);
    (void)BitDepthFromAv1Config(data, size);

    // The first half as configuration bytes, the second as a coded picture.
    const size_t half = size / 2;
    CodedStreamPreparation avc;
    avc.ReadAvcConfiguration(data, half);
    avc.FeedLengthPrefixed(data + half, size - half, [](const uint8_t*, size_t) { return true; });
    avc.CaptureParameterSets(data + half, size - half);

    ParserBitstream bitstream(data, half);
    std::vector<uint8_t> converted = bitstream.ToStartCodes(data + half, size - half, 1);

    HevcExtraDataBuilder builder(data, half);
    builder.Feed(converted.data(), converted.size());
    builder.Feed(data + half, size - half);

    AvcSampleConverter converter(data, half);
    (void)converter.Parsed();
    return 0;
}

// Reads the input (UTF-8) as an XML movie description into a movie, as the movie writer does
// with the description it is handed before it builds the file. Any description must be read
// or refused without a crash, a hang, a leak or an allocation beyond what the movie can hold.

#include "components/swf/Movie.h"
#include "components/swf/MovieDescriptionReader.h"

#include "components/shared/CXmlNode.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!initialised) {
        return 0;
    }
    const std::u16string xml =
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    XmlUtils::CXmlNode root;
    if (!root.FromXmlString(xml)) {
        return 0;
    }
    Core::Reelmint::Movie movie;
    Core::Reelmint::MovieDescriptionReader reader(movie);
    reader.Read(root, nullptr);
    return 0;
}

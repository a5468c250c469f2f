// Format elements as profile and project files hold them: any text must either load into a
// format that writes and loads again, or be refused.

#include "suite/QivEncodeProfiles3/FormatXml.h"
#include "suite/QivEncodeProfiles3/IQivFormatState.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinString.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text = Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    Com::ComPtr<IUnknown> format;
    if (FAILED(Qiv::FormatFromXml(text, format.Put())) || !format) {
        return 0;
    }
    Com::ComPtr<IQivFormatState> state = format.As<IQivFormatState>();
    std::u16string written;
    if (!state || FAILED(Qiv::FormatToXml(state->State(), u"format", written))) {
        std::abort();
    }
    Com::ComPtr<IUnknown> again;
    if (FAILED(Qiv::FormatFromXml(written, again.Put()))) {
        std::abort();
    }
    return 0;
}

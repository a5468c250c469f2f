// Reads the input as the capture profile list (profiles/captureprofiles.xml), as the capture
// program does at start-up: AVProfileList::LoadFromFile, then Save of what was read into a new
// document, as the profile editor writes the list back. A list that reads must save and read
// back with the same number of profiles.

#include "capture/AVProfileList.h"
#include "platform/testing/FuzzInputFile.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Profiles are read only through the format-settings component: without it every profile
    // would be skipped and nothing past the first element tested.
    static const bool initialised = [] {
        Com::ComPtr<IUnknown> serializer;
        if (FAILED(CoInitialize(nullptr)) ||
            FAILED(CoCreateInstance(CLSID_CQivMediaFormatSerialize, nullptr, CLSCTX_ALL, IID_IUnknown,
                                    serializer.PutVoid()))) {
            std::fprintf(stderr, "The format-settings component (QivEncodeProfiles3) is not registered.\n");
            std::abort();
        }
        return true;
    }();
    (void)initialised;
    const std::string& path = TestSupport::WriteFuzzInput("capture_profile_list_fuzz", data, size);
    PX3::AVProfileList list;
    if (!list.LoadFromFile(UnicodeString(Platform::Utf8ToUtf16(path)), 0)) {
        return 0;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        PX3::AVProfile* profile = list.GetProfile(i);
        (void)profile->GetName();
        (void)profile->GetFileType();
    }
    XML::XMLDocumentWrapper saved;
    if (!list.Save(saved, 0)) {
        return 0;
    }
    PX3::AVProfileList again;
    again.Load(saved, 0);
    if (again.GetCount() != list.GetCount()) {
        std::abort();
    }
    return 0;
}

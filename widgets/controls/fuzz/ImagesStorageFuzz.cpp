// The thumbnail holder on arbitrary compound files: opening the file and reading the thumbnails
// "IMG_0" to "IMG_3" back must never read or write out of bounds, hang or allocate without
// bound, whatever the file's directory and stream sizes say.

#include "widgets/controls/Imagesstorage.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string FilePath()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/images-storage-fuzz-" + std::to_string(getpid()) +
           ".ole";
}

} // namespace

// Leaks that are not the target's: the compound-file reader under the storage (libgsf 1.14)
// loses about 200 bytes of its own directory entries each time it refuses a damaged file inside
// gsf_infile_msole_new (a plain C program that opens such a file with it and releases every
// reference shows the same loss), and the one-time set-up before the first input leaves the font
// configuration library's caches behind. Only leaks whose stack passes through those two are
// passed over; every other leak still fails the run.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:gsf_infile_msole_new\nleak:LLVMFuzzerInitialize\n";
}

// The system libraries keep no frame pointers: stacks of allocations are walked the slow way, or
// they would end in the first library frame, and deep enough to reach the set-up, or the
// suppressions above would match nothing.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=100";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Pictures decode through the class library's image readers, as in the program.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->ProcessMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FilePath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (written) {
        const std::u16string name = Platform::Utf8ToUtf16(path);
        Com::ComPtr<IStorage> storage;
        if (SUCCEEDED(StgOpenStorage(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                                     STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.Put())) &&
            storage) {
            for (uint32_t id = 0; id < 4; ++id) {
                ImagesStorageItem holder(id);
                holder.SetStorage(storage.Get());
                if (Gdiplus::Bitmap* image = holder.GetImage()) {
                    (void)image->GetWidth();
                }
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}

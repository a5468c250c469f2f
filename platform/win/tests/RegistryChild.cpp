// Second process for the registry tests. It writes into HKEY_CURRENT_USER\Software\OrbelleTest\Shared
// of the hive folder it inherits (ORBELLE_REGISTRY_DIR):
//   write PREFIX COUNT   values PREFIX0 .. PREFIX<COUNT-1> (REG_DWORD, the index); exit 0 when all succeeded
//   endless PREFIX       values PREFIX0, PREFIX1 ... (REG_BINARY, 512 bytes) until killed, printing
//                        each index on stdout once its write has returned
//   set NAME NUMBER      one REG_DWORD value

#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HKEY OpenShared()
{
    HKEY key = nullptr;
    const LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\OrbelleTest\\Shared", 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "RegistryChild: cannot create the key (%d)\n", static_cast<int>(rc));
        std::exit(2);
    }
    return key;
}

LSTATUS SetDword(HKEY key, const std::string& name, DWORD value)
{
    const std::u16string wide = Platform::Utf8ToUtf16(name);
    return RegSetValueExW(key, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        HKEY key = OpenShared();
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            const LSTATUS rc = SetDword(key, argv[2] + std::to_string(i), static_cast<DWORD>(i));
            if (rc != ERROR_SUCCESS) {
                std::fprintf(stderr, "RegistryChild: write %d failed (%d)\n", i, static_cast<int>(rc));
                return 1;
            }
        }
        RegCloseKey(key);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "endless") == 0) {
        HKEY key = OpenShared();
        std::vector<BYTE> data(512);
        for (unsigned i = 0;; ++i) {
            for (size_t b = 0; b < data.size(); ++b) {
                data[b] = static_cast<BYTE>(i + b);
            }
            const std::u16string name = Platform::Utf8ToUtf16(argv[2] + std::to_string(i));
            const LSTATUS rc = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(),
                                              static_cast<DWORD>(data.size()));
            if (rc != ERROR_SUCCESS) {
                std::fprintf(stderr, "RegistryChild: write %u failed (%d)\n", i, static_cast<int>(rc));
                return 1;
            }
            std::printf("%u\n", i);
            std::fflush(stdout);
        }
    }
    if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        HKEY key = OpenShared();
        const LSTATUS rc = SetDword(key, argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    std::fprintf(stderr, "usage: RegistryChild write PREFIX COUNT | endless PREFIX | set NAME NUMBER\n");
    return 2;
}

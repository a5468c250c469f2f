// Stands in for the capture program and the screen recorder in the hand-back tests. It records
// the arguments it was started with, one a line, into the file HANDBACK_ARGS_FILE names, and
// copies the bytes of the file HANDBACK_BYTES_FILE (at most 1,024) into the file mapping named by
// its "-sharememory:" argument, as those programs do before they end. HANDBACK_EXIT_CODE sets the
// exit code.

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::u16string mapping;
    if (const char* argsFile = std::getenv("HANDBACK_ARGS_FILE")) {
        std::ofstream out(argsFile, std::ios::binary);
        for (int i = 1; i < argc; ++i) {
            out << argv[i] << '\n';
        }
    }
    const std::string prefix = "-sharememory:";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            mapping = Platform::Utf8ToUtf16(argv[i] + prefix.size());
        }
    }
    if (const char* bytesFile = std::getenv("HANDBACK_BYTES_FILE"); bytesFile && !mapping.empty()) {
        std::ifstream in(bytesFile, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        HANDLE handle = OpenFileMappingW(FILE_MAP_WRITE, FALSE, mapping.c_str());
        if (!handle) {
            return 3;
        }
        void* view = MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, 0);
        if (!view) {
            return 4;
        }
        std::memcpy(view, bytes.data(), bytes.size() < 1024 ? bytes.size() : 1024);
        UnmapViewOfFile(view);
        CloseHandle(handle);
    }
    const char* code = std::getenv("HANDBACK_EXIT_CODE");
    return code ? std::atoi(code) : 0;
}

// The started program of the process tests.
//
//   ProcessChild argv OUT ARG...   writes its working folder and each ARG to OUT, each followed by
//                                  a NUL character, and exits with 7
//   ProcessChild sleep             sleeps until it is ended

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "argv" && argc > 2) {
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) {
            return 100;
        }
        char folder[4096] = {};
        if (!::getcwd(folder, sizeof folder)) {
            return 101;
        }
        std::fwrite(folder, 1, std::string(folder).size() + 1, out);
        for (int i = 3; i < argc; ++i) {
            std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, out);
        }
        std::fclose(out);
        return 7;
    }
    if (mode == "sleep") {
        for (;;) {
            ::pause();
        }
    }
    return 100;
}

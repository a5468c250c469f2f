// Parses the input as a command line, one argument per line (UTF-8): kind words, "nowait" forms,
// paths that may or may not exist. Every input must end without a crash or a hang, and every job
// it gives must be a path of the kind the parser hands out.

#include "platterly/BurnArguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UnicodeString> arguments{u"Platterly"};
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            arguments.emplace_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.emplace_back(line);

    std::vector<TBurnJob> jobs;
    BurnJobs = &jobs;
    BurnNoWait = false;
    BurnPreselectedDrive = u"";
    ParseBurnArguments(arguments, 1);
    for (const TBurnJob& job : jobs) {
        if (job.Path.IsEmpty() || (job.Kind != 0 && job.Kind != 1 && job.Kind != 4)) {
            std::abort();
        }
    }
    if (BurnPreselectedDrive.Length() > 1) {
        std::abort();
    }
    BurnJobs = nullptr;
    return 0;
}

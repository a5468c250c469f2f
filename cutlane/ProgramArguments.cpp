#include "cutlane/ProgramArguments.h"

#include "platform/win/WinString.h"

namespace {

std::vector<UnicodeString>& Arguments()
{
    static std::vector<UnicodeString> arguments;
    return arguments;
}

} // namespace

void SetProgramArguments(int argc, char** argv)
{
    Arguments().clear();
    for (int i = 1; i < argc; ++i) {
        Arguments().push_back(UnicodeString(Platform::Utf8ToUtf16(argv[i])));
    }
}

const std::vector<UnicodeString>& ProgramArguments()
{
    return Arguments();
}

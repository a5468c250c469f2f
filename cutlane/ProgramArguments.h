#pragma once

// The program's arguments after its name, as the entry function received them (UTF-8 turned into
// UTF-16); empty until the entry function hands them over.

#include "platform/vcl/UnicodeString.h"

#include <vector>

void SetProgramArguments(int argc, char** argv);
const std::vector<UnicodeString>& ProgramArguments();

// The key of the program these tests stand for: the capture program's.

#include "foundation/SuiteConstants.h"

extern const char16_t* const ProgramRegistryKey = CapstowRegistryKey;

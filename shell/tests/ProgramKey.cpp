// The shell's tests run as the editor does, whose About box they show: the shared translation and
// skin modules read its key.

#include "foundation/SuiteConstants.h"

extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

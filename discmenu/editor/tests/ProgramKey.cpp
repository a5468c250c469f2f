// The program the disc-menu frames belong to, whose registry key the translation and skin stores read.

#include "foundation/SuiteConstants.h"

extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

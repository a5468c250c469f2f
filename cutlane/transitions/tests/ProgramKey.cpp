// The effects tests run as the editor program does, whose dialogs these are: the shared modules
// read its key.

#include "foundation/SuiteConstants.h"

extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

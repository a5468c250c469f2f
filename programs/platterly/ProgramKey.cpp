// The burner's own registry key, through which the shared translation and skin modules read its
// "CurLang" and "SkinFrame".

#include "foundation/SuiteConstants.h"

extern const char16_t* const ProgramRegistryKey = PlatterlyRegistryKey;

#pragma once

// The toolkit's own texts (the buttons and labels of Qt's standard dialogs) in the user's
// language: Qt's translation catalogue "qtbase_<code>" from Qt's translations folder, where the
// system keeps them (Debian's qt6-translations-l10n).

#include "platform/win/Export.h"

#include <string>

namespace Platform {

// Installs Qt's translation of its own texts for the language code ("de", "pt", "zh_CN" ...) in
// place of the one installed before; "en" or an empty code removes it. False when no catalogue of
// that language is there (the toolkit then stays English) or the process has no application.
PLATFORM_API bool UseToolkitLanguage(const std::string& code);

} // namespace Platform

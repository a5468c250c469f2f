#pragma once

// The menu command XML: small XML commands with which the menu viewers query and edit a loaded
// menu (`<get property="...">`, `<set property="...">`, `<command name="...">`), and the display
// commands (`<set property="viewcorrection|viewresolution">`). The dispatchers keep no state;
// DispatchMenuCommand runs under the menu manager's command lock (or on its worker for a
// threaded open), DispatchDisplayCommand takes no lock. Malformed text, another root, property
// or name, or a missing argument object answers false; out-of-range indexes are answered as
// false or as nothing done, never as an error.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CacheManager.h"

#include "platform/com/OleAuto.h"

#include <string>

namespace BluRayMenu {

class CShowPreviewManager;

// True when the command was recognised and carried out. Answers go into paramValue as VT_I4,
// VT_R8, VT_BSTR or VT_UNKNOWN (a 32-bit frame of the media frame component, owned by the
// caller); commands that answer nothing leave it untouched. The cache and preview managers may
// be null (nothing is asked of them then).
bool DispatchMenuCommand(const std::u16string& text, IBluRayMenuImp* menu, IBluRayMenuFactory* factory,
                         ICacheManager* cacheManager, CShowPreviewManager* previewManager,
                         VARIANT* paramValue);

bool DispatchDisplayCommand(const std::u16string& text, CVisualDisplay* display, VARIANT* paramValue);

} // namespace BluRayMenu

#pragma once

// The user's base folders of the XDG base-directory layout, each with a folder per program:
//   Cache    $XDG_CACHE_HOME (~/.cache)         temporary work files, which may be cleaned away
//   Data     $XDG_DATA_HOME (~/.local/share)    data the user keeps
//   State    $XDG_STATE_HOME (~/.local/state)   autosaves and logs: kept across runs, not settings
//   Runtime  $XDG_RUNTIME_DIR, else a private folder under /tmp (RuntimeFolder of WinKernel.h)
// A variable that is unset or not an absolute path takes its default below $HOME (the account's
// home when HOME is unset).

#include "platform/win/Export.h"

#include <string>
#include <string_view>

namespace Platform {

enum class UserBaseFolder
{
    Cache,
    Data,
    State,
    Runtime,
};

// "<base>/orbelle/<program>/", made when missing (the folders made here only the user may enter);
// empty when it cannot be made or program is not a plain file name.
PLATFORM_API std::u16string UserProgramFolder(UserBaseFolder base, std::u16string_view program);
// The same folder's path, nothing made (the runtime folder's "orbelle" excepted); empty when
// there is none.
PLATFORM_API std::u16string UserProgramFolderPath(UserBaseFolder base, std::u16string_view program);

} // namespace Platform

#pragma once

// The pictures compiled into the programs, drawn at build time by tools/skingen's picturegen:
// PNG files with an alpha channel, constant data in the program image for the whole run.
//
//   "TipAddFiles"            48 x 48  the file list's "add files" tip
//   "Facebook", "Twitter", "YouTube"  32 x 32  the social-network links
//   "IntelAuto", "IntelSoftware", "IntelHardware", "IntelHardwareDisabled", "IntelDisabled",
//   "Nvidia", "NvidiaDisabled", "AmdAmf", "AmdAmfDisabled"  48 x 48  the decoder pictures

#include <string_view>

namespace BuiltinResources {

// The PNG bytes of the named picture; empty for a name that is not built in.
std::string_view Picture(std::string_view name);

} // namespace BuiltinResources

#pragma once

// Puts one of the pictures compiled into the programs (resources/BuiltinPictures.h) into a
// picture object, as a PNG graphic with its alpha channel.

#include "platform/vcl/Graphics.h"

#include <string_view>

// False, leaving the picture as it was, when no picture of that name is built in.
bool LoadBuiltinPicture(TPicture* picture, std::string_view name);

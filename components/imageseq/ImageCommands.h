#pragma once

// The XML commands handed to the image-processing component. Every text put into an attribute
// (a file name above all) is escaped, so a name holding quotes, '&' or '<' stays one value and
// cannot add attributes or elements to the command.

#include <string>
#include <string_view>

namespace ImageCommands {

std::u16string LoadImage(std::u16string_view fileName, long frame);
std::u16string Resize(long width, long height);
std::u16string Clear();

} // namespace ImageCommands

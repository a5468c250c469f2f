#pragma once

// The XML commands of the image-processing component, parsed with libxml2 (no network, no
// external entities, no DTD). Attribute values are unescaped by the parser, so a file name
// holding quotes or '&' arrives whole.

#include <optional>
#include <string>

struct ImageCommand
{
    enum Kind
    {
        LoadImage,
        Resize,
        Clear,
    };
    Kind kind = Clear;
    std::u16string sourcePath;
    long frame = 0;
    long width = 0;
    long height = 0;
    long index = 0;
};

// Empty for text that is no well-formed command of the vocabulary or lacks a needed attribute.
std::optional<ImageCommand> ParseImageCommand(const std::u16string& xml);

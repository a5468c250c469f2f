#pragma once

// The XML commands of the image-processing component, parsed with libxml2 (no network, no
// external entities, no DTD). Attribute values are unescaped by the parser, so a file name
// holding quotes or '&' arrives whole.

#include "suite/QivCutlane/engine/EffectChain.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// One image-paint element: its name and its attributes as they stand.
struct PaintCommand
{
    std::string name;
    std::map<std::string, std::string> attributes;
};

struct ImageCommand
{
    enum Kind
    {
        LoadImage,
        Resize,
        Clear,
        Paint,
        Compose,
        Copy,
        // A "transforms" list of loads and resizes: each step works on the picture the step
        // before it made.
        Chain,
        // A "transforms" list holding picture effects ("ImageTransform-*"): the list run on
        // source 0 by the rendering core the recut renders with.
        Effects,
    };
    Kind kind = Clear;
    std::u16string sourcePath;
    long frame = 0;
    long width = 0;
    long height = 0;
    long index = 0;
    // Copy: from picture indexFrom to picture index (the "index-to"); maskType 0 copies it whole.
    long indexFrom = 0;
    long maskType = 0;
    // Paint: the "ImagePaint-*" elements of a "transforms" element, or the one root command.
    std::vector<PaintCommand> paint;
    // Compose: the transition id, its random number and the request's timeline (where the effect
    // begins and ends and how long its fade-in lasts).
    long effectId = 0;
    long randomNumber = 0;
    double begin = 0;
    double end = 0;
    double fadeIn = 0;
    // Chain: the steps in document order.
    std::vector<ImageCommand> steps;
    // Effects: the list's elements in document order, and the list's text (which keys the
    // core's chain kept between calls).
    std::vector<Qiv::EffectElement> effects;
    std::string effectsText;
};

// Empty for text that is no well-formed command of the vocabulary or lacks a needed attribute.
std::optional<ImageCommand> ParseImageCommand(const std::u16string& xml);

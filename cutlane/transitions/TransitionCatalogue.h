#pragma once

// The fixed catalogue of transitions: 28 categories in a fixed order, each with its type name and
// caption, and 578 transitions, each with its category, its transition id and its caption, in
// the order in which the categories list them. The ids are stored in project files and handed
// to the media components, so they are constants, never computed or renumbered.

#include <cstdint>
#include <span>

struct TransitionCategoryEntry
{
    const char16_t* TypeName;
    const char16_t* Caption;
};

struct TransitionEntry
{
    int32_t Category;
    int32_t ComposeID;
    const char16_t* Caption;
};

std::span<const TransitionCategoryEntry> TransitionCategories();
std::span<const TransitionEntry> Transitions();

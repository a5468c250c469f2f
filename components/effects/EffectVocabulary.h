#pragma once

// The command vocabulary of the image-processing component (class names and tags).

#include <string>
#include <vector>

namespace Effectdesk {

// Each entry: "Class|tag", in the vocabulary's order; built on first use.
const std::vector<std::u16string>& EffectVocabulary();

} // namespace Effectdesk

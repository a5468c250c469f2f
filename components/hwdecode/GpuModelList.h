#pragma once

// The NVIDIA graphics cards recognised by name, sorted without regard to letter case; built on
// first use and only read afterwards.

#include <string>
#include <vector>

const std::vector<std::string>& GpuModelList();
// Whether a full GPU name is on the list, letter case ignored.
bool IsKnownGpuModel(const char* name);
// The ANSI comparison without regard to case that orders the list.
int CompareAnsiIgnoringCase(const char* a, const char* b);

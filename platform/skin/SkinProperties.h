#pragma once

// The published properties of the skin pack's classes. Each class's constructor calls it; the
// tables are made once, on the first call.

namespace Platform {

void PublishSkinProperties();

} // namespace Platform

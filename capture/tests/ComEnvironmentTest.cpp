// Installs the COM environment every test of this executable runs in.

#include "ProfileTestSupport.h"

namespace {
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CaptureTests::ComEnvironment);
}

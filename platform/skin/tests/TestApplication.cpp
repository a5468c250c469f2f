// The application object for the tests of this executable (controls and pictures need it), made
// once before the first test.

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class SkinTestApplication : public ::testing::Environment
{
public:
    void SetUp() override { Application->Initialize(); }
};

[[maybe_unused]] ::testing::Environment* const kSkinTestApplication =
    ::testing::AddGlobalTestEnvironment(new SkinTestApplication);

} // namespace

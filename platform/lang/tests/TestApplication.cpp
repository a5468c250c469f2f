// The application object for the tests of this executable (controls need it), made once before
// the first test.

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class LangTestApplication : public ::testing::Environment
{
public:
    void SetUp() override { Application->Initialize(); }
};

[[maybe_unused]] ::testing::Environment* const kLangTestApplication =
    ::testing::AddGlobalTestEnvironment(new LangTestApplication);

} // namespace

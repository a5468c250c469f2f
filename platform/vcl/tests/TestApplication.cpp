// The application object for every test of this executable (the class library's controls and
// graphics need it): made once on the main thread before the first test, by the global
// environment "VclTestApplication".

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class VclTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Application->Initialize();
        Application->SetTitle(u"platform_vcl_tests");
    }
};

[[maybe_unused]] ::testing::Environment* const kVclTestApplication =
    ::testing::AddGlobalTestEnvironment(new VclTestApplication);

} // namespace

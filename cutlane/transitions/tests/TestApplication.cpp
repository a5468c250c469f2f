// The application object and the COM apartment of the main thread for every test of this
// executable: the collections create the image-processing object when they are made, and timers
// and windows deliver through the application's event loop.

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class EffectsTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        Application->Initialize();
        Application->SetTitle(u"cutlane_transitions_tests");
    }
    void TearDown() override { CoUninitialize(); }
};

[[maybe_unused]] ::testing::Environment* const kEffectsTestApplication =
    ::testing::AddGlobalTestEnvironment(new EffectsTestApplication);

} // namespace

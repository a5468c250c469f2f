// The application object for every test of this executable: timers, message-only windows and
// threads deliver through its event loop. Made once on the main thread before the first test.

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

class ItemViewTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Application->Initialize();
        Application->SetTitle(u"widgets_itemview_tests");
    }
};

[[maybe_unused]] ::testing::Environment* const kItemViewTestApplication =
    ::testing::AddGlobalTestEnvironment(new ItemViewTestApplication);

} // namespace

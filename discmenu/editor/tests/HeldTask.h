#pragma once

// A background task of the menu builder that runs until the test lets it go: a test sees it
// started and holds the builder's task processor busy as long as it needs.

#include "discmenu/model/TaskList.h"

#include "platform/win/WinKernel.h"

#include <atomic>

namespace SimpleMenuTest {

class HeldTask : public Tasks::Task
{
public:
    bool Execute() override
    {
        started = true;
        while (!released.load()) {
            Sleep(2);
        }
        return true;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
};

} // namespace SimpleMenuTest

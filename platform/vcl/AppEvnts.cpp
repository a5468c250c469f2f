#include "platform/vcl/AppEvnts.h"

#include "platform/vcl/ControlWidget.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TApplicationEvents*>& Instances()
{
    static auto* list = new std::vector<TApplicationEvents*>; // lives as long as the process
    return *list;
}

} // namespace

struct ApplicationEventsAccess
{
    static bool& Cancelled(TApplicationEvents* e) { return e->cancelled_; }
};

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner)
{
    VCL_CHECK_UI_THREAD();
    Instances().push_back(this);
}

TApplicationEvents::~TApplicationEvents()
{
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace Platform {

bool ApplicationEventsException(TObject* Sender, Exception* E)
{
    // A copy: a handler may free a component of the list.
    std::vector<TApplicationEvents*> list = Instances();
    bool any = false;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& all = Instances();
        if (std::find(all.begin(), all.end(), *it) == all.end() || !(*it)->OnException) {
            continue;
        }
        any = true;
        ApplicationEventsAccess::Cancelled(*it) = false;
        (*it)->OnException(Sender, E);
        if (ApplicationEventsAccess::Cancelled(*it)) {
            break;
        }
    }
    return any;
}

bool ApplicationEventsMessage(MSG& Msg)
{
    std::vector<TApplicationEvents*> list = Instances();
    bool handled = false;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& all = Instances();
        if (std::find(all.begin(), all.end(), *it) == all.end() || !(*it)->OnMessage) {
            continue;
        }
        ApplicationEventsAccess::Cancelled(*it) = false;
        (*it)->OnMessage(Msg, handled);
        if (ApplicationEventsAccess::Cancelled(*it)) {
            break;
        }
    }
    return handled;
}

} // namespace Platform

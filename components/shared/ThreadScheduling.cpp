#include "components/shared/ThreadScheduling.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ThreadScheduling {

bool ApplyAffinity(DWORD_PTR mask)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    bool any = false;
    for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8 && cpu < CPU_SETSIZE; ++cpu) {
        if ((mask >> cpu) & 1u && CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &wanted);
            any = true;
        }
    }
    return any && sched_setaffinity(0, sizeof wanted, &wanted) == 0;
}

bool ApplyPriority(int priority)
{
    // Windows thread priorities as nice values of the thread. Raising above normal needs a
    // privilege here that Windows does not ask for: a refused raise keeps the thread at normal
    // priority and still counts as success, as the Windows call would.
    int niceValue = 0;
    switch (priority) {
    case -15:
        niceValue = 19;
        break;
    case -2:
        niceValue = 10;
        break;
    case -1:
        niceValue = 5;
        break;
    case 0:
        niceValue = 0;
        break;
    case 1:
        niceValue = -5;
        break;
    case 2:
        niceValue = -10;
        break;
    case 15:
        niceValue = -20;
        break;
    default:
        return false;
    }
    const id_t thread = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, thread, niceValue) == 0) {
        return true;
    }
    return niceValue < 0 && setpriority(PRIO_PROCESS, thread, 0) == 0;
}

} // namespace ThreadScheduling

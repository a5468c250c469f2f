/*
 * Hands out references to function-local statics, so callers share and modify one copy without any
 * locking.
 */
#include "components/bdmenu/TsWriterState.h"

namespace TsWriterState {

uint64_t& PacketCounter()
{
    static uint64_t counter = 0;
    return counter;
}

int& GraphicsContinuity()
{
    static int continuity = -1;
    return continuity;
}

int NextGraphicsContinuity()
{
    int& continuity = GraphicsContinuity();
    // From -1 the first result is 0; after 15 the mask wraps back to 0.
    continuity = (continuity + 1) & 15;
    return continuity;
}

void ResetGraphicsContinuity()
{
    GraphicsContinuity() = -1;
}

} // namespace TsWriterState

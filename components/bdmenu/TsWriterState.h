#pragma once

// The process-wide state of the menu stream writer: the index of the source packet being written
// and the continuity counter of the interactive-graphics PID. Only one menu stream is assembled,
// written or read at a time.

#include <cstdint>

namespace TsWriterState {

uint64_t& PacketCounter();
// The counter carried by the last packet of PID 0x1400; -1 when none was written yet.
int& GraphicsContinuity();
// Advances the graphics continuity counter and answers the new value.
int NextGraphicsContinuity();
void ResetGraphicsContinuity();

} // namespace TsWriterState

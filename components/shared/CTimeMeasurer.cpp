#include "components/shared/CTimeMeasurer.h"

#include "platform/win/WinKernel.h"

namespace {

int64_t Counter()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

CTimeMeasurer::CTimeMeasurer()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frequency_ = static_cast<uint64_t>(frequency.QuadPart);
    start_ = Counter();
}

void CTimeMeasurer::Restart()
{
    start_ = Counter();
}

float CTimeMeasurer::GetSeconds() const
{
    // Only the low 32 bits of the frequency take part, as unsigned.
    const uint32_t frequency = static_cast<uint32_t>(frequency_);
    if (frequency == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(Counter() - start_) / static_cast<double>(frequency));
}

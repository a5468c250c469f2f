// A small library the library tests load at run time: two exports and a count of the loads that
// its constructor and destructor keep in the environment, so the test sees it unloaded.

#include <cstdlib>
#include <string>

namespace {

void Count(int delta)
{
    const char* value = std::getenv("SAMPLE_LIBRARY_LOADED");
    const int loaded = (value ? std::atoi(value) : 0) + delta;
    ::setenv("SAMPLE_LIBRARY_LOADED", std::to_string(loaded).c_str(), 1);
}

[[gnu::constructor]] void Loaded()
{
    Count(1);
}

[[gnu::destructor]] void Unloaded()
{
    Count(-1);
}

} // namespace

extern "C" [[gnu::visibility("default")]] int SampleAdd(int a, int b)
{
    return a + b;
}

extern "C" [[gnu::visibility("default")]] const char* SampleName()
{
    return "sample";
}

// A stand-in runtime library for the loader tests.
extern "C" __attribute__((visibility("default"))) int gpuTestPresent()
{
    return 42;
}

// A module that loads but is no server: it lacks every export a server has.

extern "C" __attribute__((visibility("default"))) int OrbelleNotAServer()
{
    return 0;
}

// A module without exports of its own that links a library which has DllGetClassObject: the
// loader must not take the library's export for the module's.

extern "C" int OrbelleBorrowedHelper();

extern "C" __attribute__((visibility("default"))) int OrbelleBorrowsItsExports()
{
    return OrbelleBorrowedHelper();
}

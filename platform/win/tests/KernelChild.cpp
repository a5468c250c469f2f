// The second process of the kernel tests: meets the parent's named objects and reports what it
// saw through its exit code.
//
//   KernelChild mutex-try NAME MS     bit 0: ERROR_ALREADY_EXISTS; then the wait's result:
//                                     bit 1 acquired, bit 2 timed out, bit 3 abandoned
//   KernelChild mutex-hold-die NAME   takes the mutex and exits without releasing it (0 when owned)
//   KernelChild mutex-open NAME       0 when OpenMutexW finds it, 1 when not found, 2 otherwise
//   KernelChild mapping NAME VALUE    bit 0: the first word is VALUE; writes 0xCAFEBABE after it;
//                                     bit 1: a second CreateFileMappingW says ERROR_ALREADY_EXISTS;
//                                     bit 2: the existing size stayed (a larger view is refused)
//   KernelChild mapping-race NAME SLOT COUNT READFD WRITEFD
//                                     waits until every writer of the pipe has closed it (the
//                                     parent lets all children go at once), creates and maps the
//                                     named mapping, writes SLOT + 1 in word SLOT and waits until
//                                     all COUNT words are written: 0 then; 101 creating failed,
//                                     102 mapping failed, 103 the others' words never came

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 100;
    }
    const std::string mode = argv[1];
    const std::u16string name = Platform::Utf8ToUtf16(argv[2]);

    if (mode == "mutex-try" && argc >= 4) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!mutex) {
            return 101;
        }
        int code = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
        DWORD result = WaitForSingleObject(mutex, static_cast<DWORD>(std::atoi(argv[3])));
        if (result == WAIT_OBJECT_0) {
            code |= 2;
        } else if (result == WAIT_TIMEOUT) {
            code |= 4;
        } else if (result == WAIT_ABANDONED) {
            code |= 8;
        } else {
            code |= 16;
        }
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            ReleaseMutex(mutex);
        }
        CloseHandle(mutex);
        return code;
    }
    if (mode == "mutex-hold-die") {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
        if (!mutex) {
            return 101;
        }
        // The initial ownership is ignored when the mutex existed; take it by waiting.
        if (WaitForSingleObject(mutex, 60000) != WAIT_OBJECT_0) {
            return 1;
        }
        _exit(0); // dies holding it
    }
    if (mode == "mutex-open") {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (mutex) {
            CloseHandle(mutex);
            return 0;
        }
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 2;
    }
    if (mode == "mapping" && argc >= 4) {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        if (!mapping) {
            return 101;
        }
        auto* words = static_cast<uint32_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!words) {
            return 102;
        }
        int code = words[0] == static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0)) ? 1 : 0;
        words[1] = 0xCAFEBABEu;
        HANDLE again =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, name.c_str());
        if (again && GetLastError() == ERROR_ALREADY_EXISTS) {
            code |= 2;
        }
        if (again && !MapViewOfFile(again, FILE_MAP_READ, 0, 0, 8192)) {
            code |= 4;
        }
        UnmapViewOfFile(words);
        CloseHandle(again);
        CloseHandle(mapping);
        return code;
    }
    if (mode == "mapping-race" && argc >= 7) {
        const int slot = std::atoi(argv[3]);
        const int count = std::atoi(argv[4]);
        ::close(std::atoi(argv[6]));
        char byte = 0;
        while (::read(std::atoi(argv[5]), &byte, 1) > 0) {
        }
        HANDLE mapping =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, name.c_str());
        if (!mapping) {
            return 101;
        }
        auto* words = static_cast<uint32_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!words) {
            return 102;
        }
        std::atomic_ref<uint32_t>(words[slot]).store(static_cast<uint32_t>(slot + 1));
        // One object for all: every other child's word shows up in this view.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int code = 0;
        for (int i = 0; i < count && code == 0; ++i) {
            while (std::atomic_ref<uint32_t>(words[i]).load() != static_cast<uint32_t>(i + 1)) {
                if (std::chrono::steady_clock::now() > deadline) {
                    code = 103;
                    break;
                }
                std::this_thread::yield();
            }
        }
        UnmapViewOfFile(words);
        CloseHandle(mapping);
        return code;
    }
    return 100;
}

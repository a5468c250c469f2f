#include "platform/vcl/WinUser.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_map>

// Registered window messages: ids shared by every process of the user through a file of the
// runtime folder.

UINT RegisterWindowMessageW(LPCWSTR lpString)
{
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = Platform::Utf16ToUtf8(Platform::ToUpper(lpString));
    static std::mutex cacheMutex;
    static auto* cache = new std::unordered_map<std::string, UINT>;
    std::lock_guard cacheLock(cacheMutex);
    if (auto it = cache->find(name); it != cache->end()) {
        return it->second;
    }
    // The names registered by any process of the user, one "hex-id name" line each, in a file
    // of the runtime folder; the id of a new name is its hash, probed past the ids in use.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    UINT id = 0;
    std::string path = Platform::RuntimeFolder() + "/window-messages";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
        std::string content;
        char buffer[4096];
        ssize_t n;
        while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0) {
            content.append(buffer, static_cast<size_t>(n));
        }
        std::unordered_map<UINT, bool> used;
        size_t pos = 0;
        while (pos < content.size()) {
            size_t end = content.find('\n', pos);
            if (end == std::string::npos) {
                break; // a line cut short by a crash is ignored
            }
            std::string line = content.substr(pos, end - pos);
            pos = end + 1;
            size_t space = line.find(' ');
            if (space == std::string::npos) {
                continue;
            }
            UINT lineId = static_cast<UINT>(std::strtoul(line.substr(0, space).c_str(), nullptr, 16));
            if (lineId < 0xC000 || lineId > 0xFFFF) {
                continue;
            }
            if (line.substr(space + 1) == name) {
                id = lineId;
                break;
            }
            used[lineId] = true;
        }
        if (!id) {
            for (uint32_t probe = 0; probe < 0x4000; ++probe) {
                UINT candidate = 0xC000 + (hash + probe) % 0x4000;
                if (!used.count(candidate)) {
                    id = candidate;
                    break;
                }
            }
            if (id) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%04X ", id);
                std::string line = hex + name + "\n";
                // Append after the last complete line.
                size_t keep = content.rfind('\n');
                off_t at = keep == std::string::npos ? 0 : static_cast<off_t>(keep + 1);
                if (::pwrite(fd, line.data(), line.size(), at) != static_cast<ssize_t>(line.size())) {
                    id = 0;
                }
                ::fsync(fd);
            }
        }
        ::flock(fd, LOCK_UN);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!id) {
        // The shared file is not usable: fall back to the bare hash, still the same in every
        // process that falls back.
        id = 0xC000 + hash % 0x4000;
    }
    cache->emplace(name, id);
    return id;
}

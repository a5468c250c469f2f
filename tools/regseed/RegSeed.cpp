// regseed FILE.reg DIR
// regseed --folder FILE.reg FOLDER
//
// Merges the keys and values of a registry editor file into the hives of the build tree or
// installation DIR: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT sections go to DIR/registry/, those
// of HKEY_CURRENT_USER to the user's hive. With --folder, FOLDER is a registry folder as
// ORBELLE_REGISTRY_DIR names one, which the programs then read alone: every root's hive is in it.
// Values of the same name are replaced, everything else in the hives is kept. Each hive is changed under its
// file lock and replaced atomically, as the registry itself does; a damaged hive is left alone and reported.

#include "platform/win/RegistryHive.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Platform::RegistryHive;

bool ReadWholeFile(const std::string& path, std::string& bytes, int& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno;
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

struct Target
{
    const RegistryHive::Key* source;
    std::string rootName;
    std::string hivePath;
};

// Merges one root's keys into its hive file; returns false after printing why.
bool MergeInto(const Target& target)
{
    RegistryHive::FileLock lock;
    if (LONG rc = lock.LockExclusive(target.hivePath)) {
        std::fprintf(stderr, "regseed: cannot lock the hive \"%s\" (%s)\n", target.hivePath.c_str(),
                     rc == ERROR_ACCESS_DENIED ? "access denied" : "input/output error");
        return false;
    }
    RegistryHive hive;
    std::string bytes;
    int error = 0;
    struct stat st
    {
    };
    if (::stat(target.hivePath.c_str(), &st) == 0) {
        if (!ReadWholeFile(target.hivePath, bytes, error)) {
            std::fprintf(stderr, "regseed: cannot read the hive \"%s\": %s\n", target.hivePath.c_str(),
                         std::strerror(error));
            return false;
        }
        std::string why;
        bool ok = hive.Parse(bytes, why);
        for (size_t i = 0; ok && i < hive.RootCount(); ++i) {
            if (Platform::Utf16ToUtf8(hive.RootAt(i).Name()) != target.rootName) {
                ok = false;
                why = "it holds keys of " + Platform::Utf16ToUtf8(hive.RootAt(i).Name());
            }
        }
        if (!ok) {
            std::fprintf(stderr, "regseed: the hive \"%s\" is damaged (%s); it is left unchanged\n",
                         target.hivePath.c_str(), why.c_str());
            return false;
        }
    }
    hive.AddRoot(Platform::Utf8ToUtf16(target.rootName)).MergeFrom(*target.source);
    const unsigned mode = target.rootName == "HKEY_CURRENT_USER" ? 0600 : 0644;
    if (LONG rc = RegistryHive::ReplaceFile(target.hivePath, hive.Write(), mode, nullptr)) {
        std::fprintf(stderr, "regseed: cannot write the hive \"%s\" (%s)\n", target.hivePath.c_str(),
                     rc == ERROR_ACCESS_DENIED ? "access denied" : "input/output error");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool folder = argc == 4 && std::strcmp(argv[1], "--folder") == 0;
    if (argc != 3 && !folder) {
        std::fprintf(stderr, "usage: regseed FILE.reg BUILD_OR_INSTALL_DIR\n"
                             "       regseed --folder FILE.reg REGISTRY_FOLDER\n");
        return 2;
    }
    const std::string file = argv[folder ? 2 : 1];
    const std::string dir = argv[folder ? 3 : 2];
    std::string bytes;
    int error = 0;
    if (!ReadWholeFile(file, bytes, error)) {
        std::fprintf(stderr, "regseed: cannot read \"%s\": %s\n", file.c_str(), std::strerror(error));
        return 1;
    }
    RegistryHive source;
    std::string why;
    if (!source.Parse(bytes, why)) {
        std::fprintf(stderr, "regseed: \"%s\" is not a registry file it can use: %s\n", file.c_str(),
                     why.c_str());
        return 1;
    }
    struct stat st
    {
    };
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "regseed: \"%s\" is not a folder\n", dir.c_str());
        return 1;
    }

    // Every section is checked before any hive is touched.
    std::vector<Target> targets;
    for (size_t i = 0; i < source.RootCount(); ++i) {
        const RegistryHive::Key& root = source.RootAt(i);
        const std::string name = Platform::Utf16ToUtf8(root.Name());
        const bool machine = name == "HKEY_LOCAL_MACHINE" || name == "HKEY_CLASSES_ROOT";
        if (folder && (machine || name == "HKEY_CURRENT_USER")) {
            targets.push_back({&root, name, dir + "/" + name + ".reg"});
        } else if (name == "HKEY_CURRENT_USER") {
            targets.push_back({&root, name, Platform::RegistryHivePath(HKEY_CURRENT_USER)});
        } else if (machine) {
            targets.push_back({&root, name, dir + "/registry/" + name + ".reg"});
        } else {
            std::fprintf(stderr, "regseed: \"%s\" has keys of %s, which has no hive\n", file.c_str(),
                         name.c_str());
            return 1;
        }
    }
    int failures = 0;
    for (const Target& target : targets) {
        if (!MergeInto(target)) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

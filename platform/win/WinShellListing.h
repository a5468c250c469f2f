#pragma once

// What one folder listing of the shell learned from the directory read, kept while its
// enumerator lives. The shell's own item lists carry the find data of the directory read, so a
// caller that walks a listing and asks each entry's attributes, type or display name sees them as
// the listing found them; here the file system is asked once per entry (one statx without
// following links through the open directory, giving the status and the file attributes; a
// second stat only for a link) and the shell calls of the same thread that name
// the folder or one of its entries answer from that, instead of walking the full path again for
// each call. Other threads, other paths and a listing older than a few seconds go to the file
// system as before. Internal to platform/win.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Detail {

class ShellListing;

// Reads the folder (host path) once: the names of its entries (without "." and ".."), each
// entry's status, and the folder's own. Null when the folder cannot be opened (errno set).
// The result answers the lookups below from the moment it is made until it is released.
std::shared_ptr<ShellListing> ReadShellListing(const std::string& folder);

// The entries of a listing in the byte order of their names (UTF-8, as the directory gave them).
size_t ShellListingCount(const ShellListing& listing);
const std::string& ShellListingName(const ShellListing& listing, size_t index);

// stat of an entry of a listing (the answer ShellStat gives for its path while the listing
// lives): 0 or -1 with errno. Only for the thread that read it.
int ShellListingStat(const ShellListing& listing, size_t index, struct stat& target);

// stat (Follow) or lstat of a host path: from a live listing of this thread when it names the
// listed folder or one of its entries, else from the file system. 0 or -1 with errno, as the
// system calls answer.
int ShellStat(const std::string& path, struct stat& info, bool Follow = true);
// lstat and stat of a host path at once, from one lookup: lstat's answer (0 or -1 with errno);
// targetError is stat's errno (0 when it succeeded; the target is the entry itself when it is no
// link).
int ShellStatBoth(const std::string& path, struct stat& link, struct stat& target, int& targetError);
// access(path, mode) likewise: the first answer for an entry of a live listing is kept for the
// listing's lifetime. For an entry of a live listing, the execute and write checks are answered
// from the entry's status where that is what the kernel would answer (see WriteByMode), without
// the system call.
int ShellAccess(const std::string& path, int mode);

// GetFileAttributesW of a host path (the last error set on failure), for the shell calls that
// already hold the path in host form.
uint32_t FileAttributesOfHost(const std::string& path);
// The same from the path's status as the caller found it (lstat and, for a link, stat).
uint32_t FileAttributesOfStatus(const std::string& path, const struct stat& link, const struct stat& target);

// The process changed the file system (a file deleted, moved, copied, a folder made or removed):
// the live listings answer nothing more, so no caller sees the state before its own change.
void ForgetShellListings();

} // namespace Platform::Detail

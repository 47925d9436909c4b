// Whole reads and writes on a file descriptor, a path's folder, a rename
// that never replaces what is at the new name, and files made locked under
// a temporary name so that nobody sees them at their name unlocked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace streamsfile {

// Reads size bytes at offset at into out; false on an error or an early end.
bool ReadAt(int fd, std::vector<uint8_t>& out, uint64_t at, size_t size);
// Writes all n bytes at offset at, or at the file's position when at < 0;
// false with errno set (EIO for a write that took nothing).
bool WriteAll(int fd, const void* bytes, size_t n, off_t at = -1);
// The folder of a path: "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& path);
// Renames from to to, failing with EEXIST rather than replace anything
// there: renameat2 with RENAME_NOREPLACE, or where the file system refuses
// that, a link under the new name and the old name removed. 0 or the errno.
int RenameNoReplace(const std::string& from, const std::string& to);

// Makes the file path, locked (flock LOCK_EX) and holding its first bytes
// before it appears under that name: it is written under a temporary name
// in the same folder, ".tmp-" and six letters or digits, then kind (what
// the file's name ends in) and ".new", short whatever the name, and put in
// place without replacing anything; with sync set the bytes reach the disk
// first. The descriptor (read and write), or -1 with errno set: EEXIST when
// a file or link has the name already.
int CreateLocked(const std::string& path, const std::string& kind, const void* bytes, size_t n, mode_t mode, bool sync);
// A file made and locked as CreateLocked makes it, left under its temporary
// name (given in temp) for its maker to fill and put in place.
int CreateLockedTemp(const std::string& path, const std::string& kind, mode_t mode, std::string& temp);
// Whether a name in a folder is a temporary one of CreateLocked for kind.
bool IsCreationTemp(const std::string& name, const std::string& kind);
// The pattern of those names, for a folder listing.
std::string CreationTempPattern(const std::string& kind);
// Removes such a temporary file left by a creation that died: a regular
// file of this user that nobody holds. True when it was removed.
bool RemoveCreationTemp(const std::string& path);

}  // namespace streamsfile

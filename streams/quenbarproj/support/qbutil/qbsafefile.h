// Reading and replacing the engine's small files (settings, backups) so that
// neither a FIFO, a device, a huge file nor a link in their place can stall,
// exhaust or redirect the engine.
#pragma once

#include <cstddef>
#include <string>

namespace qbsafe {

// The most a settings file or one of its backups may hold.
constexpr size_t kMaxSettingsBytes = 16u << 20;

// Reads a regular file of at most limit bytes, opened without blocking.
// False with why set for anything else.
bool ReadSmallFile(const std::string& path, size_t limit, std::string* bytes, std::string* why);

// Writes the bytes to a new file in the path's folder, flushes it to disk
// and renames it over the path: the path then holds the old file or the new
// one whole, and a link in its place is replaced, never written through. The
// new file keeps the permission bits of a regular file it replaces (0644
// otherwise). False with why set when anything failed; the old file is then
// untouched.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* why);

}  // namespace qbsafe

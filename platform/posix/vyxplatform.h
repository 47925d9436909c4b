// Folder and shared-memory naming on Linux.
//
// The suite names macOS folders ("~/Library/Preferences", "/Library/Application
// Support/Vyx/Firmware", ...). MapFolder turns such a path into the Linux folder
// that plays its part; everything below the mapped root keeps its name.
#pragma once

#include <string>

namespace vyxplatform {

// $HOME, or the password database's home folder when HOME is unset.
std::string HomeFolder();

// Maps a macOS path onto Linux:
//   ~/Library/Preferences/...          -> $HOME/.config/...
//   ~/Library/Application Support/...  -> $HOME/.local/share/...
//   ~/...                              -> $HOME/...
//   /Library/Preferences/...           -> <shared root>/Preferences/...
//   /Library/Application Support/...   -> <shared root>/Application Support/...
//   /Library/...                       -> <shared root>/...
//   /Users/Shared/Library/Preferences/... -> <shared root>/Preferences/...
//                                            (where the all-users settings are kept)
//   /Users/Shared/..., /Applications/..., /usr/libexec/...
//                                      -> <shared root>/Users/Shared/..., ...
// Any other path is returned unchanged.
std::string MapFolder(const std::string& macPath);
// The same mapping onto a given shared root and home folder.
std::string MapFolderWith(const std::string& macPath, const std::string& sharedRoot, const std::string& home);

// The folder that stands for the machine-wide "/Library": the same for every
// user, /var/lib/vyx, or the folder named by VYX_SHARED_ROOT (tests give each
// process its own). The suite never makes it; an installation does, writable
// by the users' group.
std::string SharedRoot();
// The shared root when the variable is not set.
std::string DefaultSharedRoot();
const char* const kSharedRootVariable = "VYX_SHARED_ROOT";

// True when the shared root exists and the caller may make and change files
// in it. Readers need not ask: a missing store reads as no value.
bool SharedRootWritable();

// Creates a folder and its parents with the given mode (the sticky bit
// kept, never set-id bits).
// True when the folder exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0775);

// Name of a POSIX shared-memory object for the suite's logical name. Processes
// of one user with one HOME meet in the same object; a test process with its
// own HOME gets its own. Always starts with '/', never holds another '/'.
std::string SharedMemoryName(const std::string& logicalName);

// Suffix that SharedMemoryName appends (used to clean up after tests), for the
// current HOME or for a given one.
std::string SharedMemorySuffix();
std::string SharedMemorySuffixFor(const std::string& home);
// Removes every shared-memory object whose name ends in that suffix: what
// the programs of one HOME made, once they are done with it.
void RemoveSharedMemoryWithSuffix(const std::string& suffix);

}  // namespace vyxplatform

namespace vyxplatform {

// Whether code may be loaded from the file at path: nobody but root or the
// running user can write it or replace it, nor any folder on the way to it
// (links followed, each one checked where it lies). Every folder is owned by
// root or the user and not writable by group or others, except that a sticky
// folder (as /tmp) is accepted for an entry owned by root or the user. When
// false, why holds a line naming the entry and the reason.
bool CodeFileTrusted(const std::string& path, std::string* why);
// The same test for a file about to be read from the uid's point of view
// (tests give another uid).
bool CodeFileTrustedFor(const std::string& path, unsigned uid, std::string* why);

// Whether a settings file at path is kept from other users: no folder on
// the way to it can be changed by others (as for a code file), and the file,
// when there, is a regular file of this user's own. When false, why names
// the entry and the reason.
bool SettingsFileKept(const std::string& path, std::string* why);

// Where a refusal of a file (a library not loaded, say) is told besides
// standard error: a GUI's log. The sink may be called on any thread.
using NoticeSink = void (*)(const std::string& line);
void SetNoticeSink(NoticeSink sink);
// Writes the line to standard error and hands it to the sink, if any.
void TellNotice(const std::string& line);

// Opens a file for reading so that the open never blocks (a FIFO or a device
// in its place) and checks what was opened is a regular file. The descriptor
// is blocking again and close-on-exec; -1 with why set otherwise.
int OpenRegularFile(const std::string& path, std::string* why);

// Opens a settings file to read before its reader (say a settings object)
// first does. Something in its place that is no regular file (a FIFO, a
// device, a folder, a link to one) or a file larger than limit bytes would
// stall or swamp the reader: it is renamed to path.bad (path.bad.N when that
// is taken, never over anything) and a line tells so (TellNotice), and the
// reader finds no file and uses its defaults. The descriptor of a fit file
// (as OpenRegularFile gives it); -1 when there is none to read.
int OpenSettingsFile(const std::string& path, long long limit);
// The same check of the files a Qt program's first settings object reads
// for the organization and application: <config>/<organization>/
// <application>.conf and <config>/<organization>.conf, where <config> is
// XDG_CONFIG_HOME or ~/.config.
void CheckQtSettingsFiles(const std::string& organization, const std::string& application);

// Opens a file for writing (flags: O_WRONLY or O_RDWR, with O_APPEND or
// O_DIRECT as wanted; it is made when missing) so that the open neither
// goes through a link in the path's place nor waits for a pipe's reader, and
// keeps only a regular file: emptied unless appending, blocking again and
// close-on-exec. -1 otherwise, with why set to "<path> is a symbolic link",
// "... is a folder", "... is not a regular file" or "<path>: <reason>", and
// errno to the failing call's.
int OpenRegularFileToWrite(const std::string& path, int flags, std::string* why);

// Whether a shared-memory object just opened on fd belongs to this user and
// is open to nobody else (no group or other permission bits). When false, why
// names the object and the reason.
bool SharedMemoryPrivate(int fd, const std::string& name, std::string* why);

}  // namespace vyxplatform

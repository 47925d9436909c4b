// What the suite installs and where: the install-location table, its scan into
// a display list and a removal list, and the removal of one entry.
//
// Folders are named as on the Mac and mapped to Linux folders by
// vyxplatform::MapFolder; rows whose folder has no Linux counterpart are
// skipped. Every path is opened one component at a time below a trusted
// anchor (the shared root, the suite's library folder or the home folder)
// without following links, so a link planted in a group-writable folder never
// leads the scan or the removal elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pelm {

enum class Policy {
    ListedAndRemoved,  // matching entries go to both lists
    ListedOnly,        // matching entries are shown only
    FolderRemoved,     // the folder itself is removed when it has entries
    SubfoldersListed,  // matches in each subfolder, in the folder, and the folder are shown
    // A folder the install made for the suite: its entries of the given names
    // are shown and removed, any other entry is shown and kept, and the folder
    // goes when nothing else is left in it.
    SuiteFolder,
};

struct InventoryRow {
    std::string folder;  // Mac path ("/Library/QuickTime", "~/Library/Preferences", ...)
    std::string prefix;  // name prefix (case-sensitive); unused by FolderRemoved
    Policy policy;
    bool exactName = false;  // the name must equal the prefix
    std::vector<std::string> names;       // SuiteFolder: the suite's entries
    std::vector<std::string> subfolders;  // SuiteFolder: the suite's folders inside, scanned by earlier rows
    std::vector<std::string> patterns;    // SuiteFolder: wildcard patterns (fnmatch) of more of the suite's entries
    std::string last;                     // SuiteFolder: the suite's entry removed after the others
};

// The table, in scan order.
const std::vector<InventoryRow>& InventoryTable();

// An absolute path split into a trusted anchor and the part below it.
struct Location {
    std::string anchor;
    std::string relative;  // empty for the anchor itself; no "." or ".." parts
    // The start of the anchor opened as it stands (the staged root); the rest
    // of the anchor is opened without following links. Empty: all of it.
    std::string root;
    bool onlyIfEmpty = false;  // a folder removed only when nothing is left in it
    std::string path() const { return relative.empty() ? anchor : anchor + "/" + relative; }
};

// The shared root to use below a staged root: a value that already lies
// inside the staged root (no "." or ".." in what follows it) as it stands,
// relative to it; any other joined below it, as the folder names it.
std::string SharedRootBelowRoot(const std::string& stagedRoot, const std::string& sharedRoot);

// Where the table's folders are on this system.
struct Roots {
    std::string fsRoot;      // prepended to every folder ("" for the real root)
    std::string sharedRoot;  // the Mac "/Library" and the other system folders
    std::string libDir;      // the suite's library folder ("<libdir>/vyx")
    std::string prefix;      // where the programs, helpers and policy went; empty: left out
    std::string home;        // empty: the user's own rows are left out
};

// The places the remover run by pkexec scans for the installation at that
// prefix: the fixed shared root (never the one of the environment), the
// prefix and the suite's library folder below it (both left out when the
// prefix is empty); no home.
Roots SystemRoots(const std::string& prefix);

// The running program's own path, links resolved (empty when unknown).
std::string RunningProgram();
// The prefix of the installation a program at that path belongs to, as the
// install rules put it in "<prefix>/<folder>" ("/" for the root); empty
// when it lies anywhere else (the build tree).
std::string InstallPrefixOf(const std::string& program, const std::string& folder);
// The same for the remover (in the helpers' folder) and the uninstaller (in
// the programs' folder).
std::string RemoverPrefix(const std::string& program);
std::string UninstallerPrefix(const std::string& program);
// The remover an installation at that prefix holds.
std::string RemoverOf(const std::string& prefix);
// A prefix as it lies below a staged root: one inside the root loses the
// root ("/" for the root itself); any other is taken as it stands.
std::string PrefixBelowRoot(const std::string& root, const std::string& prefix);

// The Location of a Mac folder under the roots, or false when it has none.
bool LocateFolder(const Roots& roots, const std::string& macFolder, Location* out);

struct Scan {
    std::vector<std::string> displayList;  // every path found, in table order
    std::vector<bool> displayRemoved;      // parallel to displayList: goes with the removal list (else kept)
    std::vector<Location> removalList;
    std::vector<bool> removalIsUsers;  // parallel to removalList: the user's own file
};
Scan ScanInventory(const Roots& roots);

// The scan's folder helpers. A missing or unreadable folder gives nothing.
std::vector<std::string> GetFilesMatching(const std::string& prefix, const Location& folder,
                                          const std::vector<std::string>& exclusions = {}, bool exact = false);
std::vector<std::string> MatchAllSubfiles(const std::string& prefix, const Location& folder);
bool HasFilesInPath(const Location& folder);

// Removes an entry and, for a folder, everything in it, never following a
// link and never leaving the anchor's file system; a folder marked
// onlyIfEmpty is removed only when empty, never with its contents. Each
// removed item and each failure is reported; true when the entry is gone.
struct RemovalReport {
    std::string path;
    bool removed;       // false: failed (or only listed in a dry run)
    std::string error;  // empty when removed or listed
};
bool RemoveEntry(const Location& entry, bool dryRun, const std::function<void(const RemovalReport&)>& report);

// A field of the remover's tab-separated output lines: a backslash, a control
// character and every byte that is not part of valid UTF-8 are written as
// "\\" or "\xHH", so a file name can hold neither a tab nor a line end.
std::string EncodeField(const std::string& field);
// The bytes EncodeField was given (a malformed escape is kept as it stands).
std::string DecodeField(const std::string& encoded);

}  // namespace pelm

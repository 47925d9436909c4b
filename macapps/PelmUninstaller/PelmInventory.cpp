/*
 * Works out which parts of the suite are present on a system and deletes them one entry at a time.
 * A table of rows, each a folder with names and a policy, is built once; ScanInventory maps each
 * row's folder to a real place through LocateFolder, reads it, and fills a display list and a
 * removal list, each with parallel flags. RemoveEntry later takes one location from the removal
 * list, deletes it and reports what happened to each path. Order carries meaning throughout: a row
 * sees what earlier rows have claimed, and a folder marked onlyIfEmpty goes only once the entries
 * listed before it are gone. Folders are reached through open descriptors, component by component,
 * so that a link below the starting folder cannot lead a deletion elsewhere. EncodeField and
 * DecodeField turn text into a printable form and back.
 */
#include "PelmInventory.h"

#include "vyxplatform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VYX_INSTALL_BINDIR_NAME
// The three folder names are relative to the install prefix and carry no slash at either end: the
// code below joins them with "/" and compares them as whole path parts, so a stray slash would
// break both the table and the prefix detection.
#define VYX_INSTALL_BINDIR_NAME "bin"
#endif
#ifndef VYX_INSTALL_HELPERDIR_NAME
#define VYX_INSTALL_HELPERDIR_NAME "libexec/vyx"
#endif
#ifndef VYX_INSTALL_SUITE_LIBDIR_NAME
#define VYX_INSTALL_SUITE_LIBDIR_NAME "lib/vyx"
#endif
#include "vyxinstalllist.h"

namespace pelm {
namespace {

using P = Policy;

// The suite's library folder and its install prefix, Linux additions to the
// Mac folders.
const char kLibDirFolder[] = "<libdir>";
// Both are markers rather than paths. LocateFolder recognises them at the start of a row's folder
// and puts the real library folder or prefix in their place.
const char kPrefixFolder[] = "<prefix>";

// Still in marker form, "<prefix>/bin" with the default name, so these can be compared directly
// with the folders that FolderOfDestination returns.
const std::string kProgramFolder = std::string(kPrefixFolder) + "/" VYX_INSTALL_BINDIR_NAME;
const std::string kHelperFolder = std::string(kPrefixFolder) + "/" VYX_INSTALL_HELPERDIR_NAME;
const char kUninstaller[] = "PelmUninstaller";
// RemoverOf spells the same file name out again; the two must stay equal, or the scan would no
// longer place the program that is actually run at the end of its folder.
const char kRemover[] = "pelm-uninstall-remover";

// One folder the install rules put files in, with their names.
struct InstalledFolder {
    std::string folder;                   // "<libdir>/QuickTime", "<prefix>/bin", ...
    std::vector<std::string> names;       // sorted
    std::vector<std::string> subfolders;  // the suite's own folders inside it
    // Decides the kind of row: a folder with this set is examined as a whole and may go itself,
    // while in the others only the installed names are looked up and the folder stays.
    bool suites = false;                  // made by the install for the suite alone
};

// Turns an install destination into a marker path. With the default names, "lib/vyx" gives
// "<libdir>", "lib/vyx/QuickTime" gives "<libdir>/QuickTime" and "bin" gives "<prefix>/bin". The
// comparison includes the slash, so "lib/vyxother" is not taken for the suite's own folder and
// becomes "<prefix>/lib/vyxother".
std::string FolderOfDestination(const std::string& destination) {
    const std::string lib = VYX_INSTALL_SUITE_LIBDIR_NAME;
    if (destination == lib) return kLibDirFolder;
    if (destination.compare(0, lib.size() + 1, lib + "/") == 0) return kLibDirFolder + destination.substr(lib.size());
    return std::string(kPrefixFolder) + "/" + destination;
}

// What the install rules put in place, by folder, parents before their subfolders.
std::vector<InstalledFolder> InstalledFolders() {
    static const std::vector<std::pair<const char*, const char*>> kInstalled = {VYX_INSTALLED_ENTRIES};
    // Keyed by marker path because the map sorts its keys: a parent's path is a prefix of its
    // child's and so comes first, an order BuildTable depends on when it walks the list backwards.
    std::map<std::string, InstalledFolder> folders;
    for (const auto& [destination, name] : kInstalled) {
        std::string folder = FolderOfDestination(destination);
        folders[folder].names.push_back(name);
        // The suite's own folders up to its library folder.
        while (folder.compare(0, std::strlen(kLibDirFolder), kLibDirFolder) == 0 && folder != kLibDirFolder) {
            // Climbs one level per pass. "<libdir>/a/b" records "b" under "<libdir>/a", then "a"
            // under "<libdir>", and stops there. Folders that hold only other folders get an entry
            // this way too; without one, no row would ever remove them.
            const size_t slash = folder.find_last_of('/');
            const std::string parent = folder.substr(0, slash);
            std::vector<std::string>& subs = folders[parent].subfolders;
            // Several files share a destination, so the same subfolder comes by repeatedly and is
            // recorded once.
            if (std::find(subs.begin(), subs.end(), folder.substr(slash + 1)) == subs.end())
                subs.push_back(folder.substr(slash + 1));
            folder = parent;
        }
    }
    std::vector<InstalledFolder> list;
    for (auto& [folder, f] : folders) {
        f.folder = folder;
        f.suites = folder.compare(0, std::strlen(kLibDirFolder), kLibDirFolder) == 0 || folder == kHelperFolder;
        // Sorting has to come first, since std::unique drops only neighbouring duplicates.
        std::sort(f.names.begin(), f.names.end());
        f.names.erase(std::unique(f.names.begin(), f.names.end()), f.names.end());
        list.push_back(f);
    }
    return list;
}

const char kFcpSettings[] = "/Library/Application Support/Final Cut Pro System Support/Custom Settings";
const char kMediaCore[] = "/Library/Application Support/Adobe/Common/Plug-ins";
const char kPremiere[] = "/Applications/Adobe Premiere Pro";

// Builds the rows in the order the scan runs them, which must be kept when rows are added. A
// SuiteFolder row skips what earlier rows removed, so rows that claim entries by name, and rows
// for its subfolders, belong before it. Placed after it, they would leave the folder looking as if
// something foreign were still inside.
std::vector<InventoryRow> BuildTable() {
    std::vector<InventoryRow> t;
    // Makes a row that matches by name. By default prefix is the start of a name, so "Pelm" also
    // takes "PelmTV"; with exact set the whole name has to agree. An empty prefix is used with the
    // policies that deal with the folder itself.
    auto row = [&t](const std::string& folder, const std::string& prefix, Policy policy, bool exact = false) {
        t.push_back({folder, prefix, policy, exact, {}, {}, {}, {}});
    };
    // Makes a row that knows the folder's contents by name; anything else found there is shown,
    // stays, and keeps the folder.
    auto suiteFolder = [&t](const InstalledFolder& f) {
        t.push_back({f.folder, "", P::SuiteFolder, false, f.names, f.subfolders, {}, {}});
    };
    // Lumaro's deck engine writes these in its configuration folders: the
    // configuration, its backups (config.000.xml ...), damaged copies set
    // aside, its logs, the serial-port links and the clip and edit files it
    // names by default. Anything else there is another program's.
    auto deckEngineFolder = [&t](const std::string& folder) {
        // "inetpub" is given as a subfolder, not as a name: it is not removed from here but by its
        // own row, which has to come earlier. The patterns are shell globs, so "config.012.xml"
        // matches the first one and "config.12.xml" does not.
        t.push_back({folder, "", P::SuiteFolder, false,
                     {"Clips.log", "Default.edl", "config.xml", "config.xml.bad", "debugout.log"},
                     {"inetpub"},
                     {"config.[0-9][0-9][0-9].xml", "config.xml.bad.[0-9]*", "ttyS[0-9]"},
                     {}});
    };
    // Its web folder for all users, which it makes: only its log in it.
    auto deckEngineWebFolder = [&t](const std::string& folder) {
        t.push_back({folder, "", P::SuiteFolder, false, {"debugout.log"}, {}, {}, {}});
    };
    // Kernel driver.
    row("/System/Library/Extensions", "VyxPelmDriver", P::ListedAndRemoved);
    row("/Library/Extensions", "VyxPelmDriver", P::ListedAndRemoved);
    // Applications and tools.
    for (const char* app : {"Dialvo", "Lumaro", "PelmTV", "PelmZODOrARUzarerizid", "PelmREVuDEREviveradaz",
                            "PelmDataRateCalculator", "PelmUninstaller"})
        row("/Applications", app, P::ListedAndRemoved);
    // Utilities folders of two generations, and the current one's documentation.
    for (const char* folder : {"/Applications/Vyx Pelm Utilities", "/Applications/Vyx Utilities"}) {
        // These two policies work as a pair. The first row only shows the tools by name; the
        // second puts the whole folder on the removal list, and the scan then marks the shown
        // tools as going because their folder goes.
        row(folder, "Pelm", P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    // Lies inside a folder the loop above may already have listed for removal. When that folder
    // goes first, RemoveEntry finds the parent missing and counts these entries as done.
    row("/Applications/Vyx Pelm Utilities/Documentation", "Pelm", P::ListedAndRemoved);
    row("/Applications/Vyx Pelm Utilities/Documentation", "", P::FolderRemoved);
    // Start-up item, agent, daemon.
    row("/Library/StartupItems", "VyxPelm", P::ListedAndRemoved);
    row("/Library/Application Support/Vyx/Agent", "VyxPelmAgent", P::ListedAndRemoved);
    row("/usr/libexec", "vyxpelmd", P::ListedAndRemoved);
    // Launch jobs and preferences.
    row("/Library/LaunchAgents", "com.vyx.", P::ListedAndRemoved);
    row("/Library/LaunchDaemons", "com.vyx.", P::ListedAndRemoved);
    row("/Library/Preferences", "com.vyx.", P::ListedAndRemoved);
    // The settings folder for all users is made by the suite below its shared
    // root: it goes when the suite's settings were all it held.
    row("/Library/Preferences", "", P::SuiteFolder);
    // Installer receipts: the suite's packages, then its host plug-in packages.
    for (const char* pkg : {"com.vyx.pkg.driver", "com.vyx.pkg.dialvo", "com.vyx.pkg.lumaro", "com.vyx.pkg.quicktime",
                            "com.vyx.pkg.tools", "com.vyx.pkg.firmware"})
        row("/Library/Receipts", pkg, P::ListedAndRemoved);
    for (const char* pkg : {"com.vyx.pkg.fcp", "com.vyx.pkg.avid", "com.vyx.pkg.wirecast", "com.vyx.pkg.mediacore",
                            "com.vyx.pkg.aftereffects", "com.vyx.pkg.photoshop", "com.vyx.pkg.premiere",
                            "com.vyx.pkg.libraries"})
        row("/Library/Receipts", pkg, P::ListedOnly);
    // The suite's support folder.
    row("/Library/Application Support", "Vyx", P::ListedAndRemoved, true);
    // Lumaro's deck engine keeps its settings and its files in folders that
    // other programs of its maker may share: only its own entries go, and a
    // folder only when nothing else is left in it.
    deckEngineWebFolder("/Library/Application Support/Quenbar/inetpub");
    deckEngineFolder("/Library/Application Support/Quenbar");
    deckEngineWebFolder("/Users/Shared/Quenbar/inetpub");
    deckEngineFolder("/Users/Shared/Quenbar");
    // Automator actions, camera plug-ins, QuickTime components.
    row("/Library/Automator", "Vyx Pelm", P::ListedAndRemoved);
    row("/Library/Automator", "VyxPelm", P::ListedAndRemoved);
    row("/Library/CoreMediaIO/Plug-Ins/DAL", "VyxPelm", P::ListedAndRemoved);
    row("/Library/CoreMediaIO/Plug-Ins/FCP-DAL", "VyxPelm", P::ListedAndRemoved);
    for (const char* component : {"libVidora", "libVelko", "libGribo", "libFelsk"})
        row("/Library/QuickTime", component, P::ListedAndRemoved);
    // Final Cut Pro settings, plug-ins and the Easy Setups folders.
    row(kFcpSettings, "Vyx", P::ListedOnly);
    row("/Library/Application Support/Final Cut Pro System Support/Plugins", "Vyx", P::ListedAndRemoved);
    for (const char* family : {"Pelm 3G", "Pelm WOV Plus", "Tulq 4K", "Generic"}) {
        const std::string folder = std::string(kFcpSettings) + "/Vyx " + family + " Easy Setups";
        // Shows the matching setups one level down as well as those directly in the folder, and
        // the folder itself; the next row is the one that removes.
        row(folder, "Vyx", P::SubfoldersListed);
        row(folder, "", P::FolderRemoved);
    }
    // Avid and Wirecast plug-ins and the suite's utilities folders for them.
    row("/Library/Application Support/Avid/AVX2_Plug-ins", "VyxPelm", P::ListedAndRemoved);
    for (const char* folder : {"/Applications/Avid/Vyx Pelm Utilities", "/Applications/Avid/Vyx Utilities"}) {
        for (const char* prefix : {"Pelm", "Vyx", "Read"}) row(folder, prefix, P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    row("/Library/Application Support/Wirecast/SourceSDK", "VyxPelm", P::ListedAndRemoved);
    for (const char* prefix : {"Pelm", "Vyx", "Read"}) row("/Applications/Wirecast/Vyx Pelm Utilities", prefix, P::ListedOnly);
    row("/Applications/Wirecast/Vyx Pelm Utilities", "", P::FolderRemoved);
    for (const char* prefix : {"Pelm", "Vyx"}) row("/Applications/Wirecast/Vyx Utilities", prefix, P::ListedOnly);
    row("/Applications/Wirecast/Vyx Utilities", "", P::FolderRemoved);
    // Adobe hosts: the suite's folders are removed, the plug-ins in the hosts'
    // own folders only shown.
    for (const char* generation : {"CS5", "CS5.5", "CS6", "CS7", "7.0"}) {
        const std::string folder = std::string(kMediaCore) + "/" + generation + "/MediaCore/Vyx Pelm";
        for (const char* prefix : {"VyxPelm", "Vyx"}) row(folder, prefix, P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    for (const char* version : {"CS5", "CS5.5", "CS6", "CC", "CC 2014"}) {
        const std::string folder = std::string("/Applications/Adobe After Effects ") + version + "/Plug-ins/Vyx Pelm";
        row(folder, "VyxPelm", P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    for (const char* app : {"/Applications/Adobe After Effects CS6/Adobe After Effects CS6.app/Contents/Resources",
                            "/Applications/Adobe After Effects CC/Adobe After Effects CC.app/Contents/Resources",
                            "/Applications/Adobe Photoshop CS6/Adobe Photoshop CS6.app/Contents/Resources",
                            "/Applications/Adobe Photoshop CC/Adobe Photoshop CC.app/Contents/Resources"})
        for (const char* lib : {"libVyxPelmAdobe", "libVyxPelmSupport"}) row(app, lib, P::ListedOnly);
    for (const char* folder : {"/Applications/Adobe Photoshop CS5/Plug-ins/Import-Export",
                               "/Applications/Adobe Photoshop CS5.1/Plug-ins/Import-Export",
                               "/Applications/Adobe Photoshop CS6/Plug-ins", "/Applications/Adobe Photoshop CC/Plug-ins",
                               "/Applications/Adobe Photoshop CC 2014/Plug-ins"})
        row(folder, "VyxPelm", P::ListedOnly);
    for (const char* version : {" CS5", " CS5.5"}) {
        // The version strings start with a space because they are appended directly to the
        // application's name. No FolderRemoved row follows for these folders, so the presets found
        // in them are shown and stay.
        const std::string app = std::string(kPremiere) + version;
        row(app + "/Settings/Editing Modes", "VyxPelm", P::ListedOnly);
        for (const char* prefix : {"z720x", "z1280x", "z1920x", "z2048x", "z3840x", "z4096x", "zVyx"})
            row(app + "/Settings/EncoderPresets/SequencePreview", prefix, P::ListedOnly);
    }
    static const char* const kPresetFolders[] = {
        "Pelm 3G 1080i", "Pelm 3G 1080p", "Pelm 3G 720p", "Pelm 3G 2K", "Pelm 3G NTSC", "Pelm 3G PAL",
        "Pelm WOV 1080i", "Pelm WOV 1080p", "Pelm WOV 720p", "Pelm WOV 2K", "Pelm WOV NTSC", "Pelm WOV PAL",
        "Tulq 4K 1080i", "Tulq 4K 1080p", "Tulq 4K 720p", "Tulq 4K 2K", "Tulq 4K UHD", "Tulq 4K 4K",
        "Tulq 4K NTSC", "Tulq 4K PAL", "Generic"};
    for (const char* version : {" CS6", " CC", " CC 2014"})
        for (const char* sub : kPresetFolders)
            for (const char* prefix : {"z720x", "z1280x", "z1920x", "z2048x"})
                row(std::string(kPremiere) + version + "/Settings/EncoderPresets/SequencePreview/" + sub, prefix,
                    P::ListedOnly);
    for (const char* version : {" CS5", " CS5.5", " CC"}) {
        const std::string folder = std::string(kPremiere) + version + "/Settings/SequencePresets/Vyx Pelm";
        if (std::strcmp(version, " CC") != 0)
            for (const char* prefix : {"1080", "720", "2K", "NTSC", "PAL"}) row(folder, prefix, P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    for (const char* folder : {"/Applications/Adobe/Vyx Pelm Utilities", "/Applications/Adobe/Vyx Utilities"}) {
        row(folder, "Pelm", P::ListedOnly);
        row(folder, "", P::FolderRemoved);
    }
    // Libraries and frameworks.
    row("/Library/Application Support/Vyx", "libVyx", P::ListedOnly);
    // Like "libVyx" above, these lie in the support folder that an earlier row removes whole. The
    // scan therefore marks them as going although their own policy only lists them.
    row("/Library/Application Support/Vyx", "libPelm", P::ListedOnly);
    row("/Library/Frameworks", "Vyx", P::ListedOnly);
    row("/Library/Frameworks", "Pelm", P::ListedOnly);
    // What the suite's install rules put below its prefix on Linux, by name:
    // the suite's own folders (deepest first), the programs and the policy in
    // the shared folders, then the helpers (the remover among them) and the
    // uninstaller itself last.
    const std::vector<InstalledFolder> installed = InstalledFolders();
    // Walking backwards puts "<libdir>/a/b" before "<libdir>/a". The parent's row can then see
    // that its subfolder is already claimed; in the other order it would take the subfolder for
    // something left behind and keep itself.
    for (auto f = installed.rbegin(); f != installed.rend(); ++f)
        if (f->suites && f->folder != kHelperFolder) suiteFolder(*f);
    // Remembers whether the install list names the uninstaller at all, so that its closing row is
    // added only when it was installed.
    bool uninstaller = false;
    for (const InstalledFolder& f : installed) {
        if (f.suites) continue;
        for (const std::string& name : f.names) {
            const bool last = f.folder == kProgramFolder && name == kUninstaller;
            uninstaller |= last;
            if (!last) row(f.folder, name, P::ListedAndRemoved, true);
        }
    }
    // The helpers, the remover last of them, then the uninstaller.
    for (const InstalledFolder& f : installed)
        if (f.folder == kHelperFolder) {
            suiteFolder(f);
            // Applies to the row suiteFolder has just appended, so nothing may be added to the
            // table between these two lines.
            t.back().last = kRemover;
        }
    if (uninstaller) row(kProgramFolder, kUninstaller, P::ListedAndRemoved, true);
    // The user's own settings and data: removed as the user, not by the
    // administrator's remover.
    row("~/Library/Preferences", "Vyx", P::ListedAndRemoved, true);
    // Dialvo's per-user store of the device settings.
    row("~/Library/Preferences", "com.vyx.dialvo.devicesettings", P::ListedAndRemoved, true);
    // As with the support folder for all users, the exact match keeps a neighbour whose name
    // merely starts with "Vyx" out of the removal.
    row("~/Library/Application Support", "Vyx", P::ListedAndRemoved, true);
    deckEngineWebFolder("~/Library/Application Support/Quenbar/inetpub");
    deckEngineFolder("~/Library/Application Support/Quenbar");
    return t;
}

// A leading "~" marks a row as the user's. The scan copies this into removalIsUsers, and
// LocateFolder uses it to choose the home folder over the shared root.
bool IsUsersFolder(const std::string& macFolder) { return !macFolder.empty() && macFolder[0] == '~'; }

// Splits at slashes and drops empty parts, so "/a//b/" gives "a" and "b", and an empty string
// gives nothing. "." and ".." are kept, because the callers have to see them in order to refuse
// them.
std::vector<std::string> SplitPath(const std::string& relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Opens the folder at relative below the open folder fd one component at a
// time without following links (nor leaving the device, when one is given);
// closes fd. -1 on failure (errno set).
int OpenBelow(int fd, const std::string& relative, const dev_t* device = nullptr) {
    for (const std::string& part : SplitPath(relative)) {
        // O_NOFOLLOW does not stop "..", which would climb out of the starting folder.
        if (part == "." || part == "..") {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        // O_NOFOLLOW protects only the last component of a path. Opening "a/b" in one call would
        // still follow a link at "a", hence one openat for each part.
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may overwrite errno, and RemoveEntry tells a missing folder from a real failure by
        // it.
        const int saved = errno;
        close(fd);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        fd = next;
        struct stat st {};
        // A changed device number means a mounted file system begins here. A failing fstat is
        // treated the same way, since the device is then unknown.
        if (device && (fstat(fd, &st) != 0 || st.st_dev != *device)) {
            close(fd);
            errno = EXDEV;
            return -1;
        }
    }
    return fd;
}

// Opens an anchor: its root as it stands, the part below without links.
int OpenAnchor(const Location& folder) {
    // With a root of "/stage" and an anchor of "/stage/srv", "/stage" is opened as given and "srv"
    // below it without links. With no root, the whole anchor is opened in one call and links in it
    // are followed.
    const bool staged = !folder.root.empty() && folder.anchor.compare(0, folder.root.size(), folder.root) == 0;
    const int fd = open(staged ? folder.root.c_str() : folder.anchor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !staged) return fd;
    return OpenBelow(fd, folder.anchor.substr(folder.root.size()));
}

// Opens a folder below its anchor one component at a time, refusing links and
// other file systems. -1 on failure (errno set).
int OpenFolder(const Location& folder, dev_t* device = nullptr) {
    // The anchor's own device sets the limit for everything below it. It is read from the open
    // descriptor, not from the path, so it belongs to the very folder the walk starts in.
    const int fd = OpenAnchor(folder);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return -1;
    }
    const dev_t anchorDevice = st.st_dev;
    const int opened = OpenBelow(fd, folder.relative, &anchorDevice);
    // Handed out only on success; RemoveEntry passes it on so that the deletion is held to the
    // same file system as the walk.
    if (opened >= 0 && device) *device = anchorDevice;
    return opened;
}

// The names in an open folder, sorted; the descriptor stays open.
std::vector<std::string> ListFolder(int fd) {
    // A folder that cannot be read gives an empty list, just like an empty one. Deletion does not
    // rely on the difference: the system refuses to remove a directory that still has entries, and
    // that refusal is reported.
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so the stream gets a copy and the caller keeps
    // fd. The two share one read position: a second listing of the same fd would start where the
    // first ended, and each descriptor here is listed once.
    const int copy = dup(fd);
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return names;
    }
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the lists the same from one scan to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns bare names. Exclusions are compared as prefixes even when exact is set, and a folder
// that is missing or refused simply yields no names.
std::vector<std::string> MatchingNames(const std::string& prefix, const Location& folder,
                                       const std::vector<std::string>& exclusions, bool exact) {
    std::vector<std::string> matches;
    const int fd = OpenFolder(folder);
    if (fd < 0) return matches;
    for (const std::string& name : ListFolder(fd)) {
        if (exact ? name != prefix : name.compare(0, prefix.size(), prefix) != 0) continue;
        bool excluded = false;
        for (const std::string& x : exclusions) excluded |= name.compare(0, x.size(), x) == 0;
        if (!excluded) matches.push_back(name);
    }
    close(fd);
    return matches;
}

// Extends only the relative part. Anchor and root are carried along, so an entry is later opened
// under the same link and device checks as its folder.
Location Below(const Location& folder, const std::string& name) {
    return {folder.anchor, folder.relative.empty() ? name : folder.relative + "/" + name, folder.root};
}

// True only for a folder that can be opened under those checks: a plain file, a link or a folder
// on another file system counts as absent.
bool Exists(const Location& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::string Describe(int error) { return std::strerror(error); }

// Deletes name inside the open folder parent, contents first. The work is done through parent and
// name; path serves only the reports. True means the entry is gone or, in a dry run, that nothing
// was found to stand in the way. A dry run walks the same tree and reports each path as not
// removed, with no error text.
bool RemoveBelow(int parent, const std::string& name, const std::string& path, dev_t device, bool dryRun,
                 const std::function<void(const RemovalReport&)>& report) {
    struct stat st {};
    // Looks at the entry itself, so a link is later unlinked as a link and its target stays
    // untouched. An entry already gone counts as success and gives no report.
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        report({path, false, Describe(errno)});
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        if (st.st_dev != device) {
            report({path, false, "on another file system"});
            return false;
        }
        const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            report({path, false, Describe(errno)});
            return false;
        }
        // The name could have been given to another folder between the check above and the
        // opening. Equal device and inode numbers prove that the folder now open is the one that
        // was examined.
        struct stat opened {};
        if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            close(fd);
            report({path, false, "changed while it was being removed"});
            return false;
        }
        bool all = true;
        // The &= does not short-circuit: after one child fails the others are still tried, so as
        // much as possible goes and each failure gets its own report.
        for (const std::string& child : ListFolder(fd))
            all &= RemoveBelow(fd, child, path + "/" + child, device, dryRun, report);
        close(fd);
        // The folder cannot go while a child remains. The child's report has already named the
        // cause, so none is added for the folder.
        if (!all) return false;
        // Fails if something appeared in the folder after it was listed, which leaves the newcomer
        // in place.
        if (!dryRun && unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
            report({path, false, Describe(errno)});
            return false;
        }
        report({path, !dryRun, {}});
        return true;
    }
    if (!dryRun && unlinkat(parent, name.c_str(), 0) != 0) {
        report({path, false, Describe(errno)});
        return false;
    }
    report({path, !dryRun, {}});
    return true;
}

}  // namespace

// The table is built on the first call and then kept for the life of the program, so references to
// its rows stay valid.
const std::vector<InventoryRow>& InventoryTable() {
    static const std::vector<InventoryRow> table = BuildTable();
    return table;
}

// LocateFolder puts fsRoot in front of the shared root, so a shared root already inside the staged
// tree has to lose that part first. With "/stage", "/stage/srv" becomes "/srv", while
// "/stage2/srv" comes back unchanged because the match does not end at a slash. A remainder
// containing "." or ".." also leaves the input as it was.
std::string SharedRootBelowRoot(const std::string& stagedRoot, const std::string& sharedRoot) {
    if (stagedRoot.empty() || sharedRoot.compare(0, stagedRoot.size(), stagedRoot) != 0 ||
        (sharedRoot.size() > stagedRoot.size() && sharedRoot[stagedRoot.size()] != '/'))
        return sharedRoot;
    const std::string rest = sharedRoot.substr(stagedRoot.size());
    for (const std::string& part : SplitPath(rest))
        if (part == "." || part == "..") return sharedRoot;
    return rest;
}

// Fills in the shared root, prefix and library folder; fsRoot and home are left for the caller. An
// empty prefix leaves libDir empty as well, and LocateFolder then skips the rows that start with a
// marker. A prefix of "/" is treated as empty when joining, to avoid a double slash.
Roots SystemRoots(const std::string& prefix) {
    Roots roots;
    roots.sharedRoot = vyxplatform::DefaultSharedRoot();
    roots.prefix = prefix;
    if (!prefix.empty())
        roots.libDir = (prefix == "/" ? std::string() : prefix) + "/" + VYX_INSTALL_SUITE_LIBDIR_NAME;
    return roots;
}

// Resolves the link to the running executable into a full path. Failure gives an empty string,
// from which InstallPrefixOf derives no prefix.
std::string RunningProgram() {
    char self[PATH_MAX];
    return realpath("/proc/self/exe", self) ? std::string(self) : std::string();
}

// Removes the file name and then the known folder from the end of the path.
// "/usr/local/bin/PelmUninstaller" with "bin" gives "/usr/local", and "/bin/PelmUninstaller" gives
// "/". The slash in tail keeps "/usr/sbin" from matching "bin". An empty result means the program
// does not sit where an install would put it.
std::string InstallPrefixOf(const std::string& program, const std::string& folder) {
    const size_t slash = program.rfind('/');
    if (program.empty() || program[0] != '/' || slash == std::string::npos || folder.empty()) return std::string();
    const std::string at = program.substr(0, slash);
    const std::string tail = "/" + folder;
    if (at.size() < tail.size() || at.compare(at.size() - tail.size(), tail.size(), tail) != 0) return std::string();
    const std::string prefix = at.substr(0, at.size() - tail.size());
    return prefix.empty() ? std::string("/") : prefix;
}

std::string RemoverPrefix(const std::string& program) {
    return InstallPrefixOf(program, VYX_INSTALL_HELPERDIR_NAME);
}

std::string UninstallerPrefix(const std::string& program) { return InstallPrefixOf(program, VYX_INSTALL_BINDIR_NAME); }

// The reverse of RemoverPrefix: with the default folder, "/usr" leads to
// "/usr/libexec/vyx/pelm-uninstall-remover", and that path leads back to "/usr".
std::string RemoverOf(const std::string& prefix) {
    return (prefix == "/" ? std::string() : prefix) + "/" + VYX_INSTALL_HELPERDIR_NAME + "/pelm-uninstall-remover";
}

// Takes the staging root off a prefix, for the same reason as in SharedRootBelowRoot. With root
// "/stage", "/stage/usr" becomes "/usr", "/stage" itself becomes "/", and "/stage2" is returned as
// it is.
std::string PrefixBelowRoot(const std::string& root, const std::string& prefix) {
    if (root.empty() || prefix.compare(0, root.size(), root) != 0) return prefix;
    if (prefix.size() == root.size()) return "/";
    return prefix[root.size()] == '/' ? prefix.substr(root.size()) : prefix;
}

// Splits a row's folder into an anchor, which is where opening starts, and a relative part that is
// walked with the checks. False means the row does not apply to this system; out must not be used
// then, as it may be partly filled.
bool LocateFolder(const Roots& roots, const std::string& macFolder, Location* out) {
    std::string mapped;
    std::string anchor;
    if (macFolder.compare(0, std::strlen(kLibDirFolder), kLibDirFolder) == 0) {
        const size_t slash = roots.libDir.find_last_of('/');
        // A library folder directly below "/" is refused, since cutting off its name would leave
        // no parent to anchor at.
        if (roots.libDir.empty() || roots.libDir[0] != '/' || slash == std::string::npos || slash == 0) return false;
        // The folder is removed as a whole: anchor it at its parent.
        out->anchor = roots.fsRoot + roots.libDir.substr(0, slash);
        // With a libDir of "/usr/lib/vyx", "<libdir>/QuickTime" is anchored at "/usr/lib" with
        // "vyx/QuickTime" below it. The relative part is thus not empty even for "<libdir>"
        // itself, which the scan and RemoveEntry both require before a folder may go.
        out->relative = roots.libDir.substr(slash + 1) + macFolder.substr(std::strlen(kLibDirFolder));
        out->root = roots.fsRoot;
        return true;
    }
    if (macFolder.compare(0, std::strlen(kPrefixFolder), kPrefixFolder) == 0) {
        if (roots.prefix.empty() || roots.prefix[0] != '/') return false;
        out->anchor = roots.fsRoot + (roots.prefix == "/" ? std::string() : roots.prefix);
        // The added one skips the slash after the marker. Rows have to write "<prefix>/" followed
        // by a name: the bare marker would make substr throw.
        out->relative = macFolder.substr(std::strlen(kPrefixFolder) + 1);
        out->root = roots.fsRoot;
        return !out->anchor.empty();
    }
    if (IsUsersFolder(macFolder)) {
        if (roots.home.empty()) return false;
        // The home folder is used as it stands, without fsRoot, and its location gets an empty
        // root below, so OpenAnchor opens it in one call.
        anchor = roots.home;
        mapped = vyxplatform::MapFolderWith(macFolder, roots.sharedRoot, roots.home);
    } else {
        anchor = roots.sharedRoot;
        mapped = vyxplatform::MapFolderWith(macFolder, roots.sharedRoot, roots.home);
        anchor = roots.fsRoot + anchor;
        mapped = roots.fsRoot + mapped;
    }
    // A relative anchor would be resolved against the current working directory.
    if (anchor.empty() || anchor[0] != '/') return false;
    const std::string root = IsUsersFolder(macFolder) ? std::string() : roots.fsRoot;
    // The folder is the anchor itself. Its relative part stays empty, which lets rows remove
    // entries inside it but not the folder.
    if (mapped == anchor) {
        *out = {anchor, {}, root};
        return true;
    }
    if (mapped.compare(0, anchor.size() + 1, anchor + "/") != 0) return false;  // no Linux counterpart
    // Trailing slashes are cut because paths are later compared as text: "a/" would lead to
    // "a//b", which does not equal the "a/b" another row recorded.
    std::string relative = mapped.substr(anchor.size() + 1);
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    *out = {anchor, relative, root};
    return true;
}

std::vector<std::string> GetFilesMatching(const std::string& prefix, const Location& folder,
                                          const std::vector<std::string>& exclusions, bool exact) {
    std::vector<std::string> paths;
    for (const std::string& name : MatchingNames(prefix, folder, exclusions, exact))
        paths.push_back(Below(folder, name).path());
    return paths;
}

// Goes one level down and no further. For a folder S holding "HD/Vyx1" and "VyxA" the result is
// S/HD/Vyx1, S/VyxA and S. Entries that are plain files fail to open as folders and add nothing in
// the first loop.
std::vector<std::string> MatchAllSubfiles(const std::string& prefix, const Location& folder) {
    std::vector<std::string> paths;
    const int fd = OpenFolder(folder);
    if (fd < 0) return paths;
    const std::vector<std::string> entries = ListFolder(fd);
    close(fd);
    for (const std::string& entry : entries) {
        const std::vector<std::string> inside = GetFilesMatching(prefix, Below(folder, entry));
        paths.insert(paths.end(), inside.begin(), inside.end());
    }
    const std::vector<std::string> here = GetFilesMatching(prefix, folder);
    paths.insert(paths.end(), here.begin(), here.end());
    paths.push_back(folder.path());
    return paths;
}

// Subfolders and hidden names count as content. A folder that is missing or cannot be opened
// counts as having none.
bool HasFilesInPath(const Location& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0) return false;
    const bool any = !ListFolder(fd).empty();
    close(fd);
    return any;
}

// Only reads; nothing is deleted here. displayRemoved has one flag for each entry of displayList,
// and removalIsUsers one for each entry of removalList, so additions to the removal list must go
// through the remove helper to keep the pair in step.
Scan ScanInventory(const Roots& roots) {
    Scan scan;
    // The same entries as the removal list, held as path text for quick lookup by later rows and
    // by the final pass.
    std::set<std::string> removed;
    auto remove = [&scan, &removed](const Location& entry, bool users) {
        scan.removalList.push_back(entry);
        scan.removalIsUsers.push_back(users);
        removed.insert(entry.path());
    };
    for (const InventoryRow& row : InventoryTable()) {
        Location folder;
        // A row without a place on this system adds nothing to either list.
        if (!LocateFolder(roots, row.folder, &folder)) continue;
        const bool users = IsUsersFolder(row.folder);
        switch (row.policy) {
        case Policy::ListedAndRemoved:
        case Policy::ListedOnly:
            for (const std::string& name : MatchingNames(row.prefix, folder, {}, row.exactName)) {
                const Location entry = Below(folder, name);
                scan.displayList.push_back(entry.path());
                if (row.policy == Policy::ListedAndRemoved) remove(entry, users);
                // The user's own data in a folder of the suite (presets, bins)
                // is named entry by entry, not only as the folder.
                const int fd = users ? OpenFolder(entry) : -1;
                // Negative for rows that are not the user's, and for entries that are not folders.
                // For the rest only the first level inside is shown, although the removal takes
                // the whole tree.
                if (fd < 0) continue;
                std::vector<std::string> inside = ListFolder(fd);
                close(fd);
                std::sort(inside.begin(), inside.end());
                for (const std::string& item : inside) scan.displayList.push_back(Below(entry, item).path());
            }
            break;
        case Policy::FolderRemoved:
            // The anchor itself is not put on the list, and an empty folder is left alone. Unlike
            // the SuiteFolder case this removal is unconditional: everything in the folder goes,
            // including names no row mentions.
            if (!folder.relative.empty() && HasFilesInPath(folder)) remove(folder, users);
            break;
        case Policy::SubfoldersListed: {
            if (!Exists(folder)) break;
            const std::vector<std::string> shown = MatchAllSubfiles(row.prefix, folder);
            scan.displayList.insert(scan.displayList.end(), shown.begin(), shown.end());
            break;
        }
        case Policy::SuiteFolder: {
            const int fd = OpenFolder(folder);
            if (fd < 0) break;
            std::vector<std::string> entries = ListFolder(fd);
            close(fd);
            // The row's last entry goes after the others.
            std::stable_partition(entries.begin(), entries.end(),
                                  [&row](const std::string& name) { return name != row.last; });
            // Stays true while each entry met is either already claimed or the suite's own. A
            // folder with nothing in it keeps it true as well and is therefore removed.
            bool emptied = true;
            for (const std::string& name : entries) {
                const Location entry = Below(folder, name);
                // Skipping also keeps an entry from being shown twice. In the preferences folder,
                // for instance, the "com.vyx." files are claimed by the row before and do not
                // count against the folder.
                if (removed.count(entry.path())) continue;  // an earlier row's
                if (std::count(row.subfolders.begin(), row.subfolders.end(), name)) {
                    emptied = false;  // its own row kept something in it
                    continue;
                }
                bool ours = std::count(row.names.begin(), row.names.end(), name) > 0;
                for (const std::string& pattern : row.patterns)
                    ours |= fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
                // An entry the suite does not know is shown too, so the user can see why the
                // folder stays.
                scan.displayList.push_back(entry.path());
                if (ours) remove(entry, users);
                emptied &= ours;
            }
            if (emptied && !folder.relative.empty()) {
                // Marked onlyIfEmpty because the decision rests on what was found now: a file that
                // arrives before the removal must not be deleted along with the folder. Recording
                // the folder as removed lets the row of its parent count it as gone.
                Location self = folder;
                self.onlyIfEmpty = true;
                remove(self, users);
            }
            break;
        }
        }
    }
    // A shown path goes when it or a folder holding it is on the removal list.
    for (const std::string& path : scan.displayList) {
        // Tries the path and then each folder above it: "/a/b/c", "/a/b", "/a". This has to wait
        // until the rows are done, because a folder's removal is often listed after the entries
        // shown inside it.
        bool goes = false;
        for (size_t end = path.size(); !goes && end != std::string::npos && end > 0; end = path.rfind('/', end - 1))
            goes = removed.count(path.substr(0, end)) > 0;
        scan.displayRemoved.push_back(goes);
    }
    return scan;
}

// Returns true when the entry is gone, was already missing, or would go in a dry run. It works
// from the parent folder, because unlinkat needs an open directory and a name in it.
bool RemoveEntry(const Location& entry, bool dryRun, const std::function<void(const RemovalReport&)>& report) {
    const std::vector<std::string> parts = SplitPath(entry.relative);
    // An empty relative part names the anchor, such as the shared root or the home folder, and is
    // refused whatever the list says.
    if (parts.empty()) {
        report({entry.path(), false, "refusing to remove a root folder"});
        return false;
    }
    std::string parentRelative;
    // Joins the parts except the last: "vyx/QuickTime/x" has the parent "vyx/QuickTime", and a
    // single part has an empty one, which opens the anchor.
    for (size_t i = 0; i + 1 < parts.size(); ++i) parentRelative += (i ? "/" : "") + parts[i];
    dev_t device = 0;
    const int parent = OpenFolder({entry.anchor, parentRelative, entry.root}, &device);
    if (parent < 0) {
        // A missing parent means the entry went with a folder removed earlier, or was not there to
        // begin with.
        if (errno == ENOENT) return true;
        report({entry.path(), false, Describe(errno)});
        return false;
    }
    // OpenFolder checks only the parts of the parent, so the last one needs its own check before
    // it is handed to unlinkat.
    if (parts.back() == "." || parts.back() == "..") {
        close(parent);
        report({entry.path(), false, Describe(EINVAL)});
        return false;
    }
    bool ok;
    if (entry.onlyIfEmpty) {
        // Everything in it has gone before; whatever came since stays, and the folder with it.
        ok = dryRun || unlinkat(parent, parts.back().c_str(), AT_REMOVEDIR) == 0;
        // A dry run counts the folder as able to go without looking inside, since its contents are
        // still there at that point. POSIX allows either ENOTEMPTY or EEXIST for a folder with
        // content, so both give the same text.
        if (ok) report({entry.path(), !dryRun, {}});
        else if (errno == ENOENT) ok = true;
        else report({entry.path(), false, errno == ENOTEMPTY || errno == EEXIST ? "not empty" : Describe(errno)});
    } else {
        ok = RemoveBelow(parent, parts.back(), entry.path(), device, dryRun, report);
    }
    close(parent);
    return ok;
}

namespace {

// The length of the valid UTF-8 sequence at s[i] (0 when there is none).
size_t Utf8Length(const std::string& s, size_t i) {
    // char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    // Narrowed for four lead bytes: after E0 and F0 to keep out overlong forms, after ED to keep
    // out surrogates, and after F4 to stop at U+10FFFF. C0 and C1 are not accepted as lead bytes,
    // since they could only begin overlong forms.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    // Has to come before the reads below, as a sequence cut off by the end of the string would
    // otherwise be read past it.
    if (n == 0 || i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// The value of a hex digit in either case, or -1, which DecodeField uses to recognise something
// that is not an escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Makes a field printable without losing a byte: the result holds no line break or other ASCII
// control character. A newline between "a" and "b" gives a\x0ab. Backslashes are doubled, so a
// file name that happens to contain \x0a is not mistaken for an escape when read back.
std::string EncodeField(const std::string& field) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < field.size();) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? Utf8Length(field, i) : 0) {
            // Valid UTF-8 is copied as whole characters, so names in other scripts stay readable.
            out.append(field, i, n);
            i += n;
        } else {
            // Escapes one byte and moves on by one, so the bytes after a broken sequence are
            // judged afresh and a valid character following it survives.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    return out;
}

// Undoes EncodeField exactly. Text that is not a complete escape, such as a lone backslash or \x
// with a single digit, is copied unchanged and is not an error.
std::string DecodeField(const std::string& encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // The doubled backslash is tested first and both characters are consumed, so \\x41 gives
        // the text \x41 and not "A".
        if (encoded[i] == '\\' && i + 1 < encoded.size() && encoded[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x' &&
                   HexDigit(encoded[i + 2]) >= 0 && HexDigit(encoded[i + 3]) >= 0) {
            out += char(HexDigit(encoded[i + 2]) * 16 + HexDigit(encoded[i + 3]));
            // Skips three of the four characters of the escape; the loop's own step takes the
            // fourth.
            i += 3;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

}  // namespace pelm

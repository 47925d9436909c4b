// The install-location scan and the removal walk over trees the tests make:
// which names match, what is shown and what removed, and that links and
// foreign files are left alone.
#include "PelmInventory.h"

#include "vyxplatform.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using pelm::Location;

void MakeFile(const std::string& path, const std::string& text = "x") {
    const size_t slash = path.find_last_of('/');
    ASSERT_TRUE(vyxplatform::MakeFolders(path.substr(0, slash)));
    std::ofstream(path) << text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> Paths(const std::vector<Location>& list) {
    std::vector<std::string> paths;
    for (const Location& l : list) paths.push_back(l.path());
    return paths;
}

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = vyxtest::MakeTempFolder("inventory");
        roots.fsRoot = root + "/fs";
        roots.sharedRoot = "/var/lib/vyx";
        roots.libDir = "/usr/lib/vyx";
        roots.home = root + "/home";
        shared = roots.fsRoot + roots.sharedRoot;
        ASSERT_TRUE(vyxplatform::MakeFolders(shared));
        ASSERT_TRUE(vyxplatform::MakeFolders(roots.home));
    }
    Location Folder(const std::string& mac) const {
        Location l;
        EXPECT_TRUE(pelm::LocateFolder(roots, mac, &l)) << mac;
        return l;
    }

    std::string root, shared;
    pelm::Roots roots;
};

TEST_F(InventoryTest, NamesMatchByLeadingPrefix) {
    for (const char* name : {"libVidora.so", "libVidora", "xlibVidora.so", "LIBVIDORA.so", "libVid", "libVidoraOld.so"})
        MakeFile(shared + "/QuickTime/" + name);
    const Location qt = Folder("/Library/QuickTime");
    const std::string dir = shared + "/QuickTime/";
    EXPECT_EQ(pelm::GetFilesMatching("libVidora", qt),
              (std::vector<std::string>{dir + "libVidora", dir + "libVidora.so", dir + "libVidoraOld.so"}));
    EXPECT_EQ(pelm::GetFilesMatching("libVidora", qt, {"libVidoraOld"}),
              (std::vector<std::string>{dir + "libVidora", dir + "libVidora.so"}));
    EXPECT_EQ(pelm::GetFilesMatching("libVidora", qt, {}, true), std::vector<std::string>{dir + "libVidora"});
    EXPECT_TRUE(pelm::GetFilesMatching("libVidora", Folder("/Library/Missing")).empty());
}

TEST_F(InventoryTest, FoldersAndTheirLinuxPlaces) {
    const struct {
        const char* mac;
        std::string anchor, relative;
    } cases[] = {
        {"/Library/QuickTime", shared, "QuickTime"},
        {"/Applications", shared, "Applications"},
        {"/usr/libexec", shared, "usr/libexec"},
        {"/Library/Application Support/Avid/AVX2_Plug-ins", shared, "Application Support/Avid/AVX2_Plug-ins"},
        {"~/Library/Preferences", roots.home, ".config"},
        {"~/Library/Application Support", roots.home, ".local/share"},
        {"<libdir>", roots.fsRoot + "/usr/lib", "vyx"},
    };
    for (const auto& c : cases) {
        const Location l = Folder(c.mac);
        EXPECT_EQ(l.anchor, c.anchor) << c.mac;
        EXPECT_EQ(l.relative, c.relative) << c.mac;
    }
    // Mac folders with no Linux counterpart, and the user's folders without a home.
    Location l;
    EXPECT_FALSE(pelm::LocateFolder(roots, "/System/Library/Extensions", &l));
    EXPECT_FALSE(pelm::LocateFolder(roots, "/usr/local/lib", &l));
    pelm::Roots noHome = roots;
    noHome.home.clear();
    EXPECT_FALSE(pelm::LocateFolder(noHome, "~/Library/Preferences", &l));
}

TEST_F(InventoryTest, SubfolderListingAndFolderPresence) {
    const std::string easy = shared + "/Application Support/Final Cut Pro System Support/Custom Settings/"
                                      "Vyx Pelm 3G Easy Setups";
    MakeFile(easy + "/1080i/Vyx 1080i50.fcp");
    MakeFile(easy + "/1080i/Other.fcp");
    MakeFile(easy + "/720p/Vyx 720p.fcp");
    MakeFile(easy + "/Vyx Read Me.txt");
    const Location folder = Folder(
        "/Library/Application Support/Final Cut Pro System Support/Custom Settings/Vyx Pelm 3G Easy Setups");
    EXPECT_EQ(pelm::MatchAllSubfiles("Vyx", folder),
              (std::vector<std::string>{easy + "/1080i/Vyx 1080i50.fcp", easy + "/720p/Vyx 720p.fcp",
                                        easy + "/Vyx Read Me.txt", easy}));
    EXPECT_TRUE(pelm::HasFilesInPath(folder));
    ASSERT_TRUE(vyxplatform::MakeFolders(shared + "/Applications/Vyx Utilities"));
    EXPECT_FALSE(pelm::HasFilesInPath(Folder("/Applications/Vyx Utilities")));
    EXPECT_FALSE(pelm::HasFilesInPath(Folder("/Applications/Vyx Nothing")));
}

TEST_F(InventoryTest, ScanListsAndRemovesByPolicy) {
    MakeFile(shared + "/QuickTime/libGribo.so");
    MakeFile(shared + "/QuickTime/OtherMaker.so");
    MakeFile(shared + "/Applications/Lumaro/lumaro");
    MakeFile(shared + "/Applications/Vyx Pelm Utilities/PelmTV");
    ASSERT_TRUE(vyxplatform::MakeFolders(shared + "/Applications/Vyx Utilities"));  // empty: left in place
    const std::string easy =
        shared + "/Application Support/Final Cut Pro System Support/Custom Settings/Vyx Tulq 4K Easy Setups";
    MakeFile(easy + "/1080p/Vyx 1080p25.fcp");
    MakeFile(shared + "/Receipts/com.vyx.pkg.fcp.pkg");
    MakeFile(roots.fsRoot + "/usr/lib/vyx/libDNxHDCodec64.so");
    MakeFile(roots.home + "/.config/Vyx/Dialvo.conf");
    MakeFile(roots.home + "/.config/VyxOther/keep.conf");
    MakeFile(roots.home + "/.local/share/Vyx/Simulator/agent.log");
    // Lumaro's deck engine: its settings and files for all users and the user's own.
    MakeFile(shared + "/Application Support/Quenbar/config.xml");
    MakeFile(shared + "/Users/Shared/Quenbar/inetpub/index.html");
    MakeFile(roots.home + "/.local/share/Quenbar/config.xml");
    MakeFile(shared + "/Preferences/com.vyx.dialvo.devicesettings");

    const pelm::Scan scan = pelm::ScanInventory(roots);
    const std::vector<std::string> removal = Paths(scan.removalList);
    const auto shown = [&](const std::string& p) { return Contains(scan.displayList, p); };
    const auto removed = [&](const std::string& p) { return Contains(removal, p); };

    EXPECT_TRUE(shown(shared + "/QuickTime/libGribo.so") && removed(shared + "/QuickTime/libGribo.so"));
    EXPECT_FALSE(shown(shared + "/QuickTime/OtherMaker.so") || removed(shared + "/QuickTime/OtherMaker.so"));
    EXPECT_TRUE(shown(shared + "/Applications/Lumaro") && removed(shared + "/Applications/Lumaro"));
    // Utilities folders: contents shown, the folder removed only when not empty.
    EXPECT_TRUE(shown(shared + "/Applications/Vyx Pelm Utilities/PelmTV"));
    EXPECT_FALSE(removed(shared + "/Applications/Vyx Pelm Utilities/PelmTV"));
    EXPECT_TRUE(removed(shared + "/Applications/Vyx Pelm Utilities"));
    EXPECT_FALSE(removed(shared + "/Applications/Vyx Utilities"));
    // Easy Setups: the entries inside are shown, only the folder goes.
    EXPECT_TRUE(shown(easy + "/1080p/Vyx 1080p25.fcp") && shown(easy));
    EXPECT_FALSE(removed(easy + "/1080p/Vyx 1080p25.fcp"));
    EXPECT_TRUE(removed(easy));
    // Listed only.
    EXPECT_TRUE(shown(shared + "/Receipts/com.vyx.pkg.fcp.pkg"));
    EXPECT_FALSE(removed(shared + "/Receipts/com.vyx.pkg.fcp.pkg"));
    // The suite's library folder: its files shown, the folder removed.
    EXPECT_TRUE(shown(roots.fsRoot + "/usr/lib/vyx/libDNxHDCodec64.so"));
    EXPECT_TRUE(removed(roots.fsRoot + "/usr/lib/vyx"));
    // Lumaro's, and the settings folder for all users the suite made.
    for (const std::string& p : {shared + "/Application Support/Quenbar/config.xml",
                                 shared + "/Application Support/Quenbar",
                                 shared + "/Preferences/com.vyx.dialvo.devicesettings", shared + "/Preferences"})
        EXPECT_TRUE(removed(p)) << p;
    // A page in the deck engine's web folder is not the engine's: kept, with
    // the folders that hold it.
    EXPECT_TRUE(shown(shared + "/Users/Shared/Quenbar/inetpub/index.html"));
    for (const std::string& p : {shared + "/Users/Shared/Quenbar/inetpub/index.html",
                                 shared + "/Users/Shared/Quenbar/inetpub", shared + "/Users/Shared/Quenbar"})
        EXPECT_FALSE(removed(p)) << p;
    // The user's own folders, by their exact names, marked as the user's.
    EXPECT_FALSE(shown(roots.home + "/.config/VyxOther"));
    for (const std::string& own :
         {roots.home + "/.config/Vyx", roots.home + "/.local/share/Vyx", roots.home + "/.local/share/Quenbar"}) {
        const auto at = std::find(removal.begin(), removal.end(), own);
        ASSERT_NE(at, removal.end()) << own;
        EXPECT_TRUE(scan.removalIsUsers[at - removal.begin()]);
    }
    for (size_t i = 0; i < removal.size(); ++i) {
        if (removal[i].rfind(roots.home, 0) != 0) {
            EXPECT_FALSE(scan.removalIsUsers[i]) << removal[i];
        }
    }
    // In table order: the applications come before the QuickTime components.
    EXPECT_LT(std::find(scan.displayList.begin(), scan.displayList.end(), shared + "/Applications/Lumaro"),
              std::find(scan.displayList.begin(), scan.displayList.end(), shared + "/QuickTime/libGribo.so"));
}

TEST_F(InventoryTest, NothingInstalledFindsNothing) {
    const pelm::Scan scan = pelm::ScanInventory(roots);
    EXPECT_TRUE(scan.displayList.empty());
    EXPECT_TRUE(scan.removalList.empty());
}

// Links planted in the group-writable shared root are never followed.
TEST_F(InventoryTest, ScanDoesNotFollowLinks) {
    const std::string outside = root + "/outside";
    MakeFile(outside + "/VyxPelm Action.action");
    ASSERT_EQ(symlink(outside.c_str(), (shared + "/Automator").c_str()), 0);
    MakeFile(outside + "/Vyx/Agent/VyxPelmAgent");
    ASSERT_TRUE(vyxplatform::MakeFolders(shared + "/Application Support"));
    ASSERT_EQ(symlink((outside + "/Vyx").c_str(), (shared + "/Application Support/Vyx").c_str()), 0);
    const pelm::Scan scan = pelm::ScanInventory(roots);
    for (const std::string& p : scan.displayList) {
        EXPECT_EQ(p.find("VyxPelm Action"), std::string::npos) << p;
        EXPECT_EQ(p.find("VyxPelmAgent"), std::string::npos) << p;
    }
    // The planted link itself bears the suite's name: it is listed, and goes as a link.
    EXPECT_TRUE(Contains(Paths(scan.removalList), shared + "/Application Support/Vyx"));
}

TEST_F(InventoryTest, RemovalWalksWithoutFollowingLinks) {
    const std::string outside = root + "/outside";
    MakeFile(outside + "/target.txt", "keep me");
    MakeFile(outside + "/dir/inner.txt", "keep me too");
    const std::string vyx = shared + "/Application Support/Vyx";
    MakeFile(vyx + "/Firmware/a.bit");
    MakeFile(vyx + "/Agent/VyxPelmAgent");
    ASSERT_EQ(symlink((outside + "/target.txt").c_str(), (vyx + "/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/dir").c_str(), (vyx + "/Firmware/link-to-dir").c_str()), 0);

    std::vector<pelm::RemovalReport> reports;
    const auto collect = [&](const pelm::RemovalReport& r) { reports.push_back(r); };
    const Location entry{shared, "Application Support/Vyx", {}};

    // A dry run reports every item and removes nothing.
    ASSERT_TRUE(pelm::RemoveEntry(entry, true, collect));
    EXPECT_EQ(reports.size(), 7u);  // the folder, two subfolders, two files, two links
    for (const auto& r : reports) EXPECT_FALSE(r.removed || !r.error.empty()) << r.path;
    EXPECT_TRUE(Exists(vyx + "/Firmware/a.bit"));
    EXPECT_EQ(reports.back().path, vyx);

    reports.clear();
    ASSERT_TRUE(pelm::RemoveEntry(entry, false, collect));
    EXPECT_EQ(reports.size(), 7u);
    for (const auto& r : reports) EXPECT_TRUE(r.removed) << r.path << ": " << r.error;
    EXPECT_FALSE(Exists(vyx));
    EXPECT_TRUE(Exists(shared + "/Application Support"));
    EXPECT_TRUE(Exists(outside + "/target.txt"));
    EXPECT_TRUE(Exists(outside + "/dir/inner.txt"));

    // Already gone: nothing to do, nothing to report.
    reports.clear();
    EXPECT_TRUE(pelm::RemoveEntry(entry, false, collect));
    EXPECT_TRUE(reports.empty());
}

TEST_F(InventoryTest, RemovalRefusesALinkAlongThePath) {
    const std::string outside = root + "/outside";
    MakeFile(outside + "/libVidora.so");
    ASSERT_EQ(symlink(outside.c_str(), (shared + "/QuickTime").c_str()), 0);
    std::vector<pelm::RemovalReport> reports;
    EXPECT_FALSE(pelm::RemoveEntry({shared, "QuickTime/libVidora.so", {}}, false,
                                   [&](const pelm::RemovalReport& r) { reports.push_back(r); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].removed);
    EXPECT_FALSE(reports[0].error.empty());
    EXPECT_TRUE(Exists(outside + "/libVidora.so"));

    // An entry that is itself a link goes as a link.
    ASSERT_EQ(symlink(outside.c_str(), (shared + "/com.vyx.link").c_str()), 0);
    EXPECT_TRUE(pelm::RemoveEntry({shared, "com.vyx.link", {}}, false, [](const pelm::RemovalReport&) {}));
    EXPECT_FALSE(Exists(shared + "/com.vyx.link"));
    EXPECT_TRUE(Exists(outside + "/libVidora.so"));

    // Never the anchor itself, nor a way out of it.
    for (const char* relative : {"", "QuickTime/..", ".."}) {
        reports.clear();
        EXPECT_FALSE(pelm::RemoveEntry({shared, relative, {}}, true,
                                       [&](const pelm::RemovalReport& r) { reports.push_back(r); }))
            << relative;
        EXPECT_EQ(reports.size(), 1u) << relative;
    }
    EXPECT_TRUE(Exists(shared));
}

// The programs, helpers and policy below the install prefix are the suite's
// by name; its own folders go once they are empty, the helpers' folder and
// the uninstaller last.
TEST_F(InventoryTest, InstalledProgramsHelpersAndPolicyGoLast) {
    roots.prefix = "/usr";
    const std::string usr = roots.fsRoot + "/usr";
    for (const char* f : {"/bin/lumaro", "/bin/PelmUninstaller", "/bin/lumaro-old", "/bin/other",
                          "/libexec/vyx/pelm-uninstall-remover", "/libexec/vyx/zkr4simagent", "/libexec/other",
                          "/share/polkit-1/actions/com.vyx.pelmuninstaller.policy", "/lib/vyx/libtamsa.so",
                          "/lib/vyx/QuickTime/libVelko.so"})
        MakeFile(usr + f);
    const pelm::Scan scan = pelm::ScanInventory(roots);
    EXPECT_EQ(Paths(scan.removalList),
              (std::vector<std::string>{usr + "/lib/vyx/QuickTime/libVelko.so", usr + "/lib/vyx/QuickTime",
                                        usr + "/lib/vyx/libtamsa.so", usr + "/lib/vyx", usr + "/bin/lumaro",
                                        usr + "/share/polkit-1/actions/com.vyx.pelmuninstaller.policy",
                                        usr + "/libexec/vyx/zkr4simagent",
                                        usr + "/libexec/vyx/pelm-uninstall-remover", usr + "/libexec/vyx",
                                        usr + "/bin/PelmUninstaller"}));
    for (const Location& entry : scan.removalList)
        EXPECT_TRUE(pelm::RemoveEntry(entry, false, [](const pelm::RemovalReport&) {})) << entry.path();
    for (const char* f : {"/lib/vyx", "/libexec/vyx", "/bin/lumaro", "/bin/PelmUninstaller"})
        EXPECT_FALSE(Exists(usr + f)) << f;
    for (const char* f : {"/bin/lumaro-old", "/bin/other", "/libexec/other", "/share/polkit-1/actions"})
        EXPECT_TRUE(Exists(usr + f)) << f;
}

// Another maker's file or folder in one of the suite's own folders is shown
// as kept and survives with the folders that hold it; of the suite's, nothing
// is left. A folder that gains an entry after the scan is kept, not emptied.
TEST_F(InventoryTest, ForeignEntriesInTheSuitesFoldersAreKept) {
    roots.prefix = "/usr";
    const std::string usr = roots.fsRoot + "/usr";
    const std::vector<std::string> ours = {usr + "/lib/vyx/libtamsa.so", usr + "/lib/vyx/QuickTime/libVelko.so",
                                           usr + "/libexec/vyx/zkr4sim"};
    const std::vector<std::string> foreign = {usr + "/lib/vyx/OtherMaker", usr + "/lib/vyx/QuickTime/other.txt",
                                              usr + "/libexec/vyx/other-helper"};
    for (const std::string& f : ours) MakeFile(f);
    MakeFile(usr + "/lib/vyx/OtherMaker/other.so");
    MakeFile(usr + "/lib/vyx/QuickTime/other.txt");
    MakeFile(usr + "/libexec/vyx/other-helper");
    const pelm::Scan scan = pelm::ScanInventory(roots);
    EXPECT_EQ(Paths(scan.removalList), (std::vector<std::string>{ours[1], ours[0], ours[2]}));
    for (const std::string& f : foreign) {
        const auto at = std::find(scan.displayList.begin(), scan.displayList.end(), f);
        ASSERT_NE(at, scan.displayList.end()) << f;
        EXPECT_FALSE(scan.displayRemoved[size_t(at - scan.displayList.begin())]) << f;
    }
    for (const Location& entry : scan.removalList)
        EXPECT_TRUE(pelm::RemoveEntry(entry, false, [](const pelm::RemovalReport&) {})) << entry.path();
    for (const std::string& f : ours) EXPECT_FALSE(Exists(f)) << f;
    for (const std::string& f : foreign) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_TRUE(Exists(usr + "/lib/vyx/OtherMaker/other.so"));

    // Scanned empty, then given a file: the folder stays, and says why.
    ASSERT_EQ(std::system(("rm -rf '" + usr + "/lib/vyx/OtherMaker' '" + usr + "/lib/vyx/QuickTime'").c_str()), 0);
    const pelm::Scan empty = pelm::ScanInventory(roots);
    ASSERT_EQ(Paths(empty.removalList), std::vector<std::string>{usr + "/lib/vyx"});
    MakeFile(usr + "/lib/vyx/late.so");
    std::vector<pelm::RemovalReport> reports;
    EXPECT_FALSE(pelm::RemoveEntry(empty.removalList[0], false,
                                   [&](const pelm::RemovalReport& r) { reports.push_back(r); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "not empty");
    EXPECT_TRUE(Exists(usr + "/lib/vyx/late.so"));
}

// The deck engine's folders may hold other programs' files: only what the
// engine writes there goes, and a folder only once nothing else is in it.
// Dialvo's per-user device-settings store is the user's to remove.
TEST_F(InventoryTest, DeckEngineFoldersKeepOtherProgramsEntries) {
    const std::string support = shared + "/Application Support/Quenbar";
    const std::string users = shared + "/Users/Shared/Quenbar";
    const std::string own = roots.home + "/.local/share/Quenbar";
    const std::vector<std::string> engines = {
        support + "/config.xml",      support + "/config.000.xml", support + "/config.004.xml",
        support + "/config.xml.bad",  support + "/config.xml.bad.2", support + "/debugout.log",
        support + "/Clips.log",       support + "/Default.edl",    users + "/inetpub/debugout.log",
        own + "/config.xml",          own + "/config.001.xml",     own + "/debugout.log"};
    const std::vector<std::string> foreign = {support + "/other.xml", support + "/config.xml.orig",
                                              support + "/OtherDeck/deck.cfg", users + "/inetpub/index.html",
                                              users + "/Media/clip.mov"};
    for (const std::string& f : engines) MakeFile(f);
    for (const std::string& f : foreign) MakeFile(f);
    ASSERT_EQ(symlink("/dev/null", (support + "/ttyS0").c_str()), 0);
    const std::string store = roots.home + "/.config/com.vyx.dialvo.devicesettings";
    MakeFile(store);

    const pelm::Scan scan = pelm::ScanInventory(roots);
    const std::vector<std::string> removal = Paths(scan.removalList);
    for (const std::string& f : engines) EXPECT_TRUE(Contains(removal, f)) << f;
    EXPECT_TRUE(Contains(removal, support + "/ttyS0"));
    for (const std::string& f : {support + "/other.xml", support + "/config.xml.orig", support + "/OtherDeck",
                                 users + "/inetpub/index.html", users + "/Media"}) {
        const auto at = std::find(scan.displayList.begin(), scan.displayList.end(), f);
        ASSERT_NE(at, scan.displayList.end()) << f;
        EXPECT_FALSE(scan.displayRemoved[size_t(at - scan.displayList.begin())]) << f;
    }
    const auto storeAt = std::find(removal.begin(), removal.end(), store);
    ASSERT_NE(storeAt, removal.end());
    EXPECT_TRUE(scan.removalIsUsers[size_t(storeAt - removal.begin())]);
    EXPECT_TRUE(Contains(scan.displayList, store));

    for (const Location& entry : scan.removalList)
        EXPECT_TRUE(pelm::RemoveEntry(entry, false, [](const pelm::RemovalReport&) {})) << entry.path();
    for (const std::string& f : engines) EXPECT_FALSE(Exists(f)) << f;
    EXPECT_FALSE(Exists(support + "/ttyS0"));
    EXPECT_FALSE(Exists(store));
    for (const std::string& f : foreign) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_TRUE(Exists(users + "/inetpub"));
    EXPECT_FALSE(Exists(own)) << "the user's folder held only the engine's files";
}

// A shared root named inside a staged root is used as it stands; any other
// is looked for below the staged root.
TEST(SharedRootBelowRootTest, InsideAsItStandsOtherwiseJoined) {
    const struct {
        const char *staged, *shared, *result;
    } cases[] = {
        {"/stage", "/stage/var/lib/vyx", "/var/lib/vyx"},
        {"/stage", "/stage", ""},
        {"/stage", "/var/lib/vyx", "/var/lib/vyx"},
        {"/stage", "/stagecoach/vyx", "/stagecoach/vyx"},
        {"/stage", "/stage/../etc", "/stage/../etc"},
        {"/stage", "/stage/a/./b", "/stage/a/./b"},
        {"", "/var/lib/vyx", "/var/lib/vyx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelm::SharedRootBelowRoot(c.staged, c.shared), c.result) << c.staged << " " << c.shared;
}

// With a staged root, a folder between the root and an anchor that is a link
// leads nowhere: nothing outside the root is listed or removed.
TEST_F(InventoryTest, AnchorsBelowAStagedRootAreNotFollowedThroughLinks) {
    const struct {
        const char* link;    // below the staged root
        const char* target;  // what the outside folder holds
        const char* mac;     // the folder holding it
    } cases[] = {
        {"var/lib/vyx", "QuickTime/libVidora.so", "/Library/QuickTime"},
        {"var", "lib/vyx/QuickTime/libVidora.so", "/Library/QuickTime"},
        {"usr/lib", "vyx/libDNxHDCodec64.so", "<libdir>"},
        {"usr", "lib/vyx/libDNxHDCodec64.so", "<libdir>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        roots.fsRoot = root + "/fs" + std::to_string(++n);
        const std::string outside = root + "/outside" + std::to_string(n);
        MakeFile(outside + "/" + c.target);
        const std::string link = roots.fsRoot + "/" + c.link;
        ASSERT_TRUE(vyxplatform::MakeFolders(link.substr(0, link.find_last_of('/'))));
        ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
        const pelm::Scan scan = pelm::ScanInventory(roots);
        EXPECT_TRUE(scan.displayList.empty()) << c.link << ": " << scan.displayList.front();
        EXPECT_TRUE(scan.removalList.empty()) << c.link;
        const Location folder = Folder(c.mac);
        const std::string name = std::string(c.target).substr(std::string(c.target).find_last_of('/') + 1);
        std::vector<pelm::RemovalReport> reports;
        EXPECT_FALSE(pelm::RemoveEntry(Location{folder.anchor, folder.relative + "/" + name, folder.root}, false,
                                       [&](const pelm::RemovalReport& r) { reports.push_back(r); }))
            << c.link;
        EXPECT_EQ(reports.size(), 1u) << c.link;
        EXPECT_TRUE(Exists(outside + "/" + c.target)) << c.link;
    }
}


// The remover's output fields: whatever bytes a name holds, its field holds
// no tab, line end or invalid UTF-8 and decodes to the same bytes.
TEST(RemoverOutputTest, FieldsHoldNoSeparatorAndDecodeToTheName) {
    const struct {
        std::string name;
        std::string encoded;
    } cases[] = {
        {"libGribo.so", "libGribo.so"},
        {"libGribo\nfailed\t/etc/passwd\tspoofed", "libGribo\\x0afailed\\x09/etc/passwd\\x09spoofed"},
        {"back\\slash \\x41", "back\\\\slash \\\\x41"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac"},  // valid UTF-8 stays
        {"bad\xff\xfe", "bad\\xff\\xfe"},
        {"cut\xe2\x82", "cut\\xe2\\x82"},                 // a sequence cut short
        {"long\xc0\xaf", "long\\xc0\\xaf"},               // an overlong slash
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {std::string("nul\0del\x7f\r", 9), "nul\\x00del\\x7f\\x0d"},
    };
    for (const auto& c : cases) {
        const std::string field = pelm::EncodeField(c.name);
        EXPECT_EQ(field, c.encoded) << c.encoded;
        EXPECT_EQ(pelm::DecodeField(field), c.name) << c.encoded;
    }
    // What no encoder writes is read as it stands.
    for (const std::string odd : {"\\", "a\\x4", "\\xzz", "\\q"}) EXPECT_EQ(pelm::DecodeField(odd), odd);
}

}  // namespace

// The suite's remover, run as the administrator through pkexec by
// PelmUninstaller. It takes no paths: it removes what its own inventory finds
// in the system folders and in the installation it belongs to (the prefix it
// runs from, below --root when one is given), one line of output per
// result ("removed", "would remove" or "failed" with the reason), then one
// "kept" line per entry it found and leaves in place (tab-separated, each
// field encoded by pelm::EncodeField).
//
//   pelm-uninstall-remover [--dry-run] [--root <folder>]
//
// --dry-run lists and removes nothing; --root takes the folders below another
// root (for a staged tree); a VYX_SHARED_ROOT inside that root is used as it
// stands, any other is joined below it. Run by pkexec (PKEXEC_UID set) it ignores --root
// and VYX_SHARED_ROOT. Exit status 0 when everything went, 1 on a failure, 2 on
// a usage error.
#include "PelmInventory.h"

#include "vyxplatform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pelm-uninstall-remover [--dry-run] [--root <folder>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool dryRun = false;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dry-run") == 0) {
            dryRun = true;
        } else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else {
            return Usage();
        }
    }
    const bool privileged = std::getenv("PKEXEC_UID") != nullptr;
    if (privileged) {
        if (!root.empty()) std::fprintf(stderr, "pelm-uninstall-remover: --root is ignored under pkexec\n");
        root.clear();
    }
    if (!root.empty()) {
        struct stat st {};
        if (root[0] != '/' || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "pelm-uninstall-remover: %s is not an absolute folder\n", root.c_str());
            return 2;
        }
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (root == "/") root.clear();
    }

    // The installation this remover belongs to, and no other.
    const std::string self = pelm::RunningProgram();
    const std::string prefix = pelm::RemoverPrefix(self);
    if (prefix.empty()) {
        std::fprintf(stderr,
                     "pelm-uninstall-remover: %s does not run from an installation of the suite; run the "
                     "remover the installation holds\n",
                     self.empty() ? "this program" : self.c_str());
        return 2;
    }
    // The user's own files are the user's to remove: no home folder here.
    pelm::Roots roots = pelm::SystemRoots(pelm::PrefixBelowRoot(root, prefix));
    roots.fsRoot = root;
    // A shared root named inside --root is taken as it stands; any other is
    // looked for below --root, so that --root never reaches the live system.
    if (!privileged) roots.sharedRoot = pelm::SharedRootBelowRoot(root, vyxplatform::SharedRoot());
    const pelm::Scan scan = pelm::ScanInventory(roots);

    bool allGone = true;
    for (size_t i = 0; i < scan.removalList.size(); ++i) {
        if (scan.removalIsUsers[i]) continue;
        allGone &= pelm::RemoveEntry(scan.removalList[i], dryRun, [dryRun](const pelm::RemovalReport& r) {
            const std::string path = pelm::EncodeField(r.path);
            if (!r.error.empty())
                std::printf("failed\t%s\t%s\n", path.c_str(), pelm::EncodeField(r.error).c_str());
            else std::printf("%s\t%s\n", dryRun ? "would remove" : "removed", path.c_str());
        });
    }
    for (size_t i = 0; i < scan.displayList.size(); ++i)
        if (!scan.displayRemoved[i]) std::printf("kept\t%s\n", pelm::EncodeField(scan.displayList[i]).c_str());
    std::fflush(stdout);
    return allGone ? 0 : 1;
}

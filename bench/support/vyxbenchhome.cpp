#include "vyxbenchhome.h"

#include <dirent.h>
#include <sys/mman.h>

#include <cstdlib>
#include <vector>

#include "vyxplatform.h"

namespace vyxbench {

std::string TemporaryFolderBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

PrivateHome::PrivateHome(const char* stem) {
    std::string pattern = TemporaryFolderBase() + "/" + stem + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) {
        mPath = buffer.data();
        setenv("HOME", mPath.c_str(), 1);
        setenv(vyxplatform::kSharedRootVariable, (mPath + "/shared").c_str(), 1);
        vyxplatform::MakeFolders(mPath + "/shared", 0775);
        // The simulated devices' every-frame agent runs only where a benchmark starts it.
        setenv("VYX_SIM_AGENT", "0", 1);
    }
}

PrivateHome::~PrivateHome() {
    if (mPath.empty()) return;
    const std::string suffix = vyxplatform::SharedMemorySuffix();
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                shm_unlink(("/" + name).c_str());
        }
        closedir(dir);
    }
    // The path is our own mkdtemp result: no quoting surprises.
    std::system(("rm -rf '" + mPath + "'").c_str());
}

}  // namespace vyxbench

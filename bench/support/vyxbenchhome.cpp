#include "vyxbenchhome.h"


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
    vyxplatform::RemoveSharedMemoryWithSuffix(vyxplatform::SharedMemorySuffix());
    // The path is our own mkdtemp result: no quoting surprises.
    std::system(("rm -rf '" + mPath + "'").c_str());
}

}  // namespace vyxbench

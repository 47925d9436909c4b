#include "vyxtestenv.h"

#include "vyxplatform.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyxtest {
namespace {
std::string gRoot;
int gCounter = 0;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

void RemoveSharedMemory(const std::string& suffix) {
    DIR* dir = opendir("/dev/shm");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const size_t n = std::strlen(e->d_name);
        if (n > suffix.size() && std::strcmp(e->d_name + n - suffix.size(), suffix.c_str()) == 0) {
            shm_unlink((std::string("/") + e->d_name).c_str());
        }
    }
    closedir(dir);
}
}  // namespace

const std::string& TempRoot() { return gRoot; }

bool RemoveTree(const std::string& path) {
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    struct stat st {};
    return stat(path.c_str(), &st) != 0;
}

std::string MakeTempFolder(const std::string& stem) {
    std::string path = gRoot + "/" + stem + "-" + std::to_string(++gCounter);
    vyxplatform::MakeFolders(path, 0700);
    return path;
}

void SetUpEnvironment() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vyxtest-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    gRoot = tmpl;
    const std::string home = gRoot + "/home";
    vyxplatform::MakeFolders(home, 0700);
    setenv("HOME", home.c_str(), 1);
    vyxplatform::SetSharedRoot(gRoot + "/shared");
    vyxplatform::MakeFolders(gRoot + "/shared", 0775);
}

void TearDownEnvironment() {
    if (gRoot.empty()) return;
    RemoveSharedMemory(vyxplatform::SharedMemorySuffix());
    RemoveTree(gRoot);
    gRoot.clear();
}

}  // namespace vyxtest

// A private HOME for a benchmark program, so it never touches the user's
// settings, store or simulated devices.
#pragma once

#include <string>

namespace vyxbench {

// Where a benchmark makes its folders: $TMPDIR, else /tmp.
std::string TemporaryFolderBase();

class PrivateHome {
public:
    // Makes <TemporaryFolderBase()>/<stem>.XXXXXX and points HOME and the shared root into it.
    explicit PrivateHome(const char* stem);
    // Removes the folder and every shared-memory object named for it.
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace vyxbench

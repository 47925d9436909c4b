// Where an installed suite keeps its pieces: below the prefix the running
// program was installed under (".../bin/lumaro" or ".../libexec/vyx/agent"
// give "..."), wherever that prefix was copied, so that a suite staged in
// another root runs from its own files.
#pragma once

#include <string>

namespace vyxplatform {

// A file or folder of the suite's library folder ("lib/vyx/<name>") or its
// helper folder ("libexec/vyx/<name>") below the running program's prefix;
// empty when the program was not installed or the item is not there.
std::string InstalledLibraryPath(const std::string& name);
std::string InstalledHelperPath(const std::string& name);

// Where the helper of that name belongs below the running program's prefix
// (its folder's parent, or the prefix of "libexec/vyx" for a helper), whether
// or not it is there: what an installed program runs and names when missing.
std::string ExpectedHelperPath(const std::string& name);

// Whether the running program lies below the folder.
bool RunningBelow(const std::string& folder);

}  // namespace vyxplatform

// Arbitrary bytes as a workspace file: every value the main window takes is
// within the range the reader promises, and a document that does not parse
// gives no value and says why.
#include <cstdint>
#include <cstdlib>

#include "lmrworkspacefile.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkPair(const std::optional<int>& a, const std::optional<int>& b, int low) {
  check(a.has_value() == b.has_value());
  if (!a) return;
  check(*a >= low && *a <= LMR::kWorkspaceMaxCoordinate);
  check(*b >= low && *b <= LMR::kWorkspaceMaxCoordinate);
}

void checkSplitter(const std::optional<int>& size) {
  check(!size || (*size >= 0 && *size <= LMR::kWorkspaceMaxCoordinate));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const LMR::WorkspaceValues values = LMR::parseWorkspace(input, QStringLiteral("0"));
  if (!values.parsed) {
    check(!values.error.isEmpty());
    check(!values.width && !values.x && !values.binWidth && !values.viewerWidth);
    check(values.viewerMode == 0 && !values.prefsVisible);
    return 0;
  }
  check(values.error.isEmpty());
  checkPair(values.width, values.height, 1);
  checkPair(values.x, values.y, 0);
  checkSplitter(values.binWidth);
  checkSplitter(values.viewerWidth);
  check(values.viewerMode >= 0 && values.viewerMode <= LMR::kWorkspaceMaxViewerMode);
  return 0;
}

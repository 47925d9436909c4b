// Shared parts of the viewer checks on a virtual X server (Xvfb): windows
// found with xwininfo, screenshots with ImageMagick's import into the
// artifact folder, pixels measured with convert, and a viewer on the
// simulated card's model device shown in a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "lmrtestenv.h"
#include "lmrviewer.h"
#include "vyxcontrols.h"
#include "zkr4moduletest.h"

namespace lmrxvfb {

std::string Quote(const std::string& text);

// The id of the top-level window with this title, or empty.
std::string WindowId(const std::string& title);

// A screenshot of the window, kept in the artifact folder; its path.
std::string Shot(const std::string& window, const std::string& name);

// "WxH+X+Y" for ImageMagick.
std::string Geometry(const QRect& r);

// ImageMagick's standard deviation of a rectangle of the picture (0 to 1).
double Deviation(const std::string& path, const QRect& r);

// The 8-bit red, green and blue of one pixel, as "r,g,b".
std::string Colour(const std::string& path, const QPoint& p);

// Runs the event loop until done() holds; false when it still does not after
// the given time.
template <typename Predicate>
bool WaitFor(Predicate done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

// The simulated Tulq4K with a 1080i59.94 input and that format as its
// default, a private capture folder, recording through frames a busy
// machine drops, and a viewer on it.
class ViewerOnDisplayTest : public moduletest::ModuleTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // A viewer on the model's device, shown in a window of its own; the
  // window's id, or empty when it does not appear.
  std::string Show(LMR::ViewerMode mode, const std::string& title, QObject* bin = nullptr);
  // One key of the engine's status.
  long long Status(int key);

  std::string folder;
  std::optional<lmrtest::RecordThroughDrops> drops;
  std::unique_ptr<VyxSegmentControl> modes;
  std::unique_ptr<LmrViewer> viewer;
};

}  // namespace lmrxvfb

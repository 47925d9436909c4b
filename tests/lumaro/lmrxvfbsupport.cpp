/*
 * Finds a window by its title, pictures it and measures the file, running xwininfo, import and
 * convert through the shell, and sets up a viewer on the simulated device. A check goes from the
 * id that Show returns to the path from Shot, and from there to Deviation or Colour. SetUp must
 * run before Show, which hands its segment control to the viewer, and Status reads the viewer that
 * Show leaves.
 */
#include "lmrxvfbsupport.h"

#include <cstdlib>
#include <regex>

#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrviewerstate.h"
#include "streamsdataframework.h"
#include "vyxtestenv.h"

namespace lmrxvfb {

namespace {
const uint32_t kRegDefaultVideoFormat = 10273;
// These programs draw on the display they are started on (xvfb-run).
[[maybe_unused]] const bool kOnDisplay = setenv("VYX_TEST_ON_DISPLAY", "1", 0) == 0;
}  // namespace

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string WindowId(const std::string& title) {
  const std::string tree = lmrtest::Run("xwininfo -root -children");
  std::smatch m;
  // The quotes on both sides make the whole title match: "Viewer" does not find "Viewer 2".
  return std::regex_search(tree, m, std::regex("(0x[0-9a-f]+) \"" + title + "\"")) ? m[1].str() : std::string();
}

std::string Shot(const std::string& window, const std::string& name) {
  const std::string path = std::string(LMR_ARTIFACTS) + "/" + name;
  lmrtest::Run("mkdir -p " + Quote(LMR_ARTIFACTS) + " && import -window " + window + " " + Quote(path));
  return path;
}

std::string Geometry(const QRect& r) {
  // A 300 by 200 rectangle at (10, 20) gives "300x200+10+20".
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
         std::to_string(r.y());
}

double Deviation(const std::string& path, const QRect& r) {
  const std::string out = lmrtest::Run("convert " + Quote(path) + " -crop " + Geometry(r) +
                                       " +repage -format '%[fx:standard_deviation]' info:");
  // No output gives -1, which no real deviation can be.
  return out.empty() ? -1 : std::atof(out.c_str());
}

std::string Colour(const std::string& path, const QPoint& p) {
  // Adding .5 before int() rounds to nearest: a channel at 0.5 gives 127.5 + .5, so 128.
  return lmrtest::Run("convert " + Quote(path) + " -crop " + Geometry(QRect(p, QSize(1, 1))) +
                      " +repage -depth 8 -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:");
}

void ViewerOnDisplayTest::SetUp() {
  ModuleTest::SetUp();
  vyxsim::SetClock(nullptr);  // frames come at the host's pace
  lmrtest::ClearSettings();
  folder = vyxtest::MakeTempFolder("viewer-xvfb");
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QString::fromStdString(folder) + "/");
  lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), 0);
  // Follows ClearSettings, which would wipe the setting this guard turns off.
  drops.emplace();
  LmrDataSingleton::instance();
  LmrDataSingleton::setCapturing(false);
  LmrDataSingleton::setBatchCapturing(false);
  modes = std::make_unique<VyxSegmentControl>(nullptr, 60);
  for (const char* name : {"Capture", "Playback", "Edit to Tape"}) modes->appendSegment(QString::fromLatin1(name));
  // The device's default format, as the settings application sets it.
  Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080i_5994);
  Probe(DEVICE_ID_TULQ4K);
  ASSERT_TRUE(probe.WriteRegister(kRegDefaultVideoFormat, ZKR4_FORMAT_1080i_5994));
}

void ViewerOnDisplayTest::TearDown() {
  // The viewer goes while the guard and the module's set-up are still in place.
  viewer.reset();
  drops.reset();
  LmrDataSingleton::setCapturing(false);
  LmrDataSingleton::setBatchCapturing(false);
  lmrtest::ClearSettings();
  ModuleTest::TearDown();
}

std::string ViewerOnDisplayTest::Show(LMR::ViewerMode mode, const std::string& title, QObject* bin) {
  viewer.reset(new LmrViewer(bin, modes.get(), nullptr, Qt::WindowFlags(), IndexOf(DEVICE_ID_TULQ4K), mode));
  // The unique_ptr owns the viewer; deletion on close would free it twice.
  viewer->setAttribute(Qt::WA_DeleteOnClose, false);
  viewer->setWindowTitle(QString::fromStdString(title));
  viewer->show();
  std::string id;
  // On timeout the last search leaves id empty.
  WaitFor([&] { return !(id = WindowId(title)).empty(); }, 5000);
  return id;
}

long long ViewerOnDisplayTest::Status(int key) {
  StreamsDataFrameworkStatus status;
  viewer->viewerState()->Query(status);
  return status.QueryInt64(key);
}

}  // namespace lmrxvfb

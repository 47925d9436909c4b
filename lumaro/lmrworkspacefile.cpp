/*
 * Turns a saved workspace document into window sizes, positions and view choices, treating its
 * contents as unreliable. parseWorkspace walks down to one revision's workspace map and passes it
 * to the helpers, which return a bounded integer or nothing. A bad value therefore costs only its
 * own setting or pair, while a document that yields no value returns with parsed unset and an
 * error text.
 */
#include "lmrworkspacefile.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

#include "json.h"

namespace LMR {

namespace {

// A JSON number as an integer bounded to int; anything else is absent.
std::optional<int> number(const QVariantMap& settings, const char* key) {
  const QVariant value = settings.value(QString::fromLatin1(key));
  constexpr qlonglong low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return int(qBound(low, value.toLongLong(), high));
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (!std::isfinite(d)) return std::nullopt;
      // Bounded before rounding, since lround has no defined result for a value outside long; 2.5
      // gives 3.
      return int(std::lround(qBound(double(low), d, double(high))));
    }
    default:
      return std::nullopt;
  }
}

// A pair of numbers, both at least low, each bounded above.
void readPair(const QVariantMap& settings, const char* first, const char* second, int low, std::optional<int>& a,
              std::optional<int>& b) {
  const std::optional<int> one = number(settings, first), two = number(settings, second);
  // One bad half drops the pair: w=800 with h=0 sets neither, whereas too large a value is only
  // cut down.
  if (!one || !two || *one < low || *two < low) return;
  a = qMin(*one, kWorkspaceMaxCoordinate);
  b = qMin(*two, kWorkspaceMaxCoordinate);
}

std::optional<int> splitterSize(const QVariantMap& settings, const char* key) {
  const std::optional<int> size = number(settings, key);
  if (!size) return std::nullopt;
  // Unlike a pair's values, a negative size is kept as 0.
  return qBound(0, *size, kWorkspaceMaxCoordinate);
}

}  // namespace

WorkspaceValues parseWorkspace(const QByteArray& document, const QString& revision) {
  WorkspaceValues values;
  const QVariant parsed = Json::parse(document, &values.error);
  if (parsed.isNull()) {
    // A document of JSON's null parses without an error.
    if (values.error.isEmpty()) values.error = QStringLiteral("The document holds no value");
    return values;
  }
  values.parsed = true;
  values.error.clear();
  // toMap gives an empty map for a missing key or another type, so an unknown revision still
  // counts as parsed, with defaults.
  const QVariantMap settings =
      parsed.toMap().value(revision).toMap().value(QStringLiteral("workspace")).toMap();
  readPair(settings, "w", "h", 1, values.width, values.height);
  readPair(settings, "x", "y", 0, values.x, values.y);
  values.binWidth = splitterSize(settings, "bin_width");
  values.viewerWidth = splitterSize(settings, "viewer_width");
  values.viewerMode = qBound(0, number(settings, "viewer_mode").value_or(0), kWorkspaceMaxViewerMode);
  // True reads as 1; an absent value or 2 gives false.
  values.prefsVisible = number(settings, "prefs_visible") == 1;
  return values;
}

}  // namespace LMR

// Lumaro tests run inside an application object (offscreen) with their
// settings store under the test's own temporary folder and the terminology
// table's settings keys filled.
#pragma once

#include <QSettings>
#include <QString>

namespace lmrtest {

// Empties the settings store.
void ClearSettings();

// Sets one stored value.
void Store(const QString& key, const QVariant& value);

}  // namespace lmrtest

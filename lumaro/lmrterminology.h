// Fills the terminology table's settings-store keys: the key texts under
// which the preferences are stored.
#pragma once

namespace LMR {
void populateSettingsKeyTerms();
}

// Lumaro's terminology table LMR::termDB: user-visible texts, settings-store
// key names, Lumaro's own file names and folders, product name and version.
#pragma once

// Fills the whole table, once at start-up, before the organisation and
// application names are set.
void populateTerminologyDB();

namespace LMR {
// Fills only the settings-store keys (part of populateTerminologyDB).
void populateSettingsKeyTerms();
}

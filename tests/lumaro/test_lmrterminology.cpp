/*
 * Checks the table of texts, shortcuts, setting keys and storage folders that
 * populateTerminologyDB() puts into LMR::termDB. The table is filled once for the suite and shared
 * by its tests, so a test that adds an entry has to take it out again. Most checks read through
 * T(), which leaves the table as it is.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "lmrterminology.h"
#include "lmrtestenv.h"
#include "lmrutils.h"

namespace {

// Reads with value(), which returns an empty string for an absent key without storing it;
// operator[] would add the key and upset the count of entries.
QString T(const char* key) { return LMR::termDB.value(QString::fromLatin1(key)); }

class TerminologyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { populateTerminologyDB(); }
};

TEST_F(TerminologyTest, HoldsEveryKeyOnceWithComposedTexts) {
  // 193 keys of the table and the scripting server's listening address.
  EXPECT_EQ(LMR::termDB.size(), 194);
  EXPECT_EQ(T("prefs_scripting_address_key"), "prefs/scripting_address_key");
  struct Case {
    const char* key;
    QString text;
  } cases[] = {
      {"company_name", "Vyx"},
      {"app_name", "Lumaro"},
      {"full_app_name", "Vyx Lumaro\u2122"},
      {"app_name_and_tm", "Lumaro\u2122"},
      {"about_app_version", "1.3"},
      {"about_dialog_title", "About Vyx Lumaro\u2122"},
      {"menu_about", "About Vyx Lumaro\u2122"},
      {"workspace_file_ext", ".vyxw"},
      {"bin_file_ext", ".lmbin"},
      {"workspace_file_rev_num", "0"},
      {"splash_choice_instuctions", "Choose workspace to launch:"},
      {"splash_capture_advanced_button", "Capture\nAdvanced"},
      {"splash_use_last_button", " use last workspace "},
      {"splash_output_button", "Output"},
      {"browser_add_button_tooltip", "add clips to the Bin"},
      {"menu_controls", "&Controls"},
      {"menu_save_workspace", "&Save Workspace..."},
      {"menu_control_info", "Get Control Info"},
      {"menu_toggle_bin_key", "Ctrl+b"},
      {"menu_toggle_viewer_settings_key", "Ctrl+`"},
      {"prefs_last_row_pane_key", "prefs/ast_row_pane_key"},
      {"prefs_hold_device_in_background_text", "Hold onto device when app is in background"},
      {"capture_default_file_name", "untitled"},
      {"viewer_output_mode_label", "EDIT TO TAPE"},
      {"error_capture_codec_encode", "Could not encode frame to specified codec.\nStopping capture."},
      {"app_dev_phase", ""},
      {"viewer_remote_mode_label", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(T(c.key), c.text) << c.key;
  EXPECT_TRUE(T("about_copyright_line1").startsWith(QStringLiteral("Copyright \u00a9 ")));
}

TEST_F(TerminologyTest, SignsAreSingleCharacters) {
  for (const char* key : {"trademark_sign", "registered_sign", "copyright_sign", "plus_minus_sign",
                          "left_double_angle_sign", "right_double_angle_sign", "degree_sign", "infinity_sign"})
    EXPECT_EQ(T(key).size(), 1) << key;
  EXPECT_EQ(T("copyright_sign"), QString(QChar(0xa9)));
}

TEST_F(TerminologyTest, BoundShortcutsDiffer) {
  QSet<QString> seen;
  for (const char* key : {"new_bin_key", "open_bin_key", "menu_import_file_to_bin_key", "save_bin_key",
                          "menu_toggle_fullscreen_key", "menu_toggle_viewer_settings_key", "menu_toggle_bin_key",
                          "menu_toggle_capture_key", "menu_toggle_playback_key", "menu_toggle_output_key"}) {
    // Looked up before the insert, as otherwise each shortcut would find itself.
    EXPECT_FALSE(seen.contains(T(key))) << key;
    seen.insert(T(key));
  }
  // These two pairs share a shortcut on purpose of the table, which is why the list above holds
  // just one key of each pair.
  EXPECT_EQ(T("save_bin_key"), T("menu_save_workspace_key"));
  EXPECT_EQ(T("menu_import_file_to_bin_key"), T("menu_control_info_key"));
}

TEST_F(TerminologyTest, StorageFoldersEndInOrganisationAndApplication) {
  const QString folder = T("path_to_store_workspaces");
  EXPECT_EQ(folder, T("path_to_store_bins"));
  // The folder ends in a slash, so a file name can be appended as it is. With XDG_DATA_HOME at
  // /tmp/x it is /tmp/x/Vyx/Lumaro/.
  EXPECT_EQ(folder, qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share") + "/Vyx/Lumaro/");
  const QFileInfo workspace(folder + T("workspace_last_file") + T("workspace_file_ext"));
  EXPECT_EQ(workspace.fileName(), "lastworkspace.vyxw");
  EXPECT_EQ(QFileInfo(folder + T("bin_last_file") + T("bin_file_ext")).fileName(), "lastbin5.lmbin");
}

TEST_F(TerminologyTest, MissingKeyReadsEmptyAndIsAdded) {
  const int before = LMR::termDB.size();
  // operator[] on a table that can be changed inserts an empty entry for an unknown key, so even a
  // lookup makes the table grow by one.
  EXPECT_EQ(LMR::termDB[QStringLiteral("no_such_key")], QString());
  EXPECT_TRUE(LMR::termDB.contains(QStringLiteral("no_such_key")));
  EXPECT_EQ(LMR::termDB.size(), before + 1);
  // Restores the shared table; a leftover entry would break the count of 194 if that test ran
  // after this one.
  LMR::termDB.remove(QStringLiteral("no_such_key"));
}

}  // namespace

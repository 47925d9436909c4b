/*
 * Fills LMR::termDB, a text-to-text table, through small helpers: lit() stores a translated text,
 * sign() a single character, copy() an existing entry, and compose() a format filled with earlier
 * entries. Entries build on one another, so the sequence in populateTerminologyDB() counts: signs
 * and names come first, then the workspace and panel words, then the menus, tooltips and about
 * texts made from them. Settings keys go in by a separate function without translation. The texts
 * are fixed when stored, so a translator has to be installed before the table is filled.
 */
#include "lmrterminology.h"

#include <QDir>
#include <QObject>
#include <QStandardPaths>

#include "lmrutils.h"

namespace {

using LMR::termDB;

// The lookup uses QObject's translation context, and with no translation found tr() hands back the
// source text. Storing under a key that is already present replaces its text.
void lit(const char* key, const char* text) { termDB[QString::fromLatin1(key)] = QObject::tr(text); }

// The character is passed as one UTF-16 unit, so the source stays plain ASCII and a character
// beyond U+FFFF would not fit.
void sign(const char* key, char16_t character) {
  termDB[QString::fromLatin1(key)] = QObject::tr("%1").arg(QChar(character));
}

// An absent key yields an empty text and no error, so a term read before it is stored drops
// silently out of whatever is composed from it.
QString term(const char* key) { return termDB.value(QString::fromLatin1(key)); }

// Each arg() call fills the lowest-numbered marker left, so the arguments go in marker order: "%1
// %2%3" becomes "Vyx %2%3", "Vyx Lumaro%3", then "Vyx Lumaro™". An argument must hold no marker
// such as %1 itself, because the next round would fill that one. The format is translated before
// it is filled, so a translation can move the markers about.
void compose(const char* key, const char* format, std::initializer_list<QString> args) {
  QString text = QObject::tr(format);
  for (const QString& arg : args) text = text.arg(arg);
  termDB[QString::fromLatin1(key)] = text;
}

// Takes the text as it stands now; storing a new text under the source key later leaves the copy
// unchanged.
void copy(const char* key, const char* from) { termDB[QString::fromLatin1(key)] = term(from); }

}  // namespace

void populateTerminologyDB() {
  sign("trademark_sign", u'\u2122');
  sign("registered_sign", u'\u00ae');
  sign("copyright_sign", u'\u00a9');
  sign("plus_minus_sign", u'\u00b1');
  sign("left_double_angle_sign", u'\u00ab');
  sign("right_double_angle_sign", u'\u00bb');
  sign("degree_sign", u'\u00b0');
  sign("infinity_sign", u'\u221e');

  lit("company_name", "Vyx");
  lit("company_legal_name", "Vyx Systems Ltd.");
  lit("app_name", "Lumaro");
  compose("app_name_and_tm", "%1%2", {term("app_name"), term("trademark_sign")});
  lit("app_version", "1.3");
  lit("app_dev_phase", "");
  lit("app_copyright_year", "2009-2026");
  // Reads "Vyx Lumaro™", with no space before the sign; the two About texts further down are built
  // on it, so it has to be stored before them.
  compose("full_app_name", "%1 %2%3", {term("company_name"), term("app_name"), term("trademark_sign")});

  lit("workspace_file_ext_no_dot", "vyxw");
  // The dotted form is derived, giving ".vyxw", so that a change of extension is made in one
  // place; the bin extension below works alike.
  compose("workspace_file_ext", ".%1", {term("workspace_file_ext_no_dot")});
  lit("workspace_last_file", "lastworkspace");
  lit("workspace_file_rev_num", "0");
  lit("bin_file_ext_no_dot", "lmbin");
  compose("bin_file_ext", ".%1", {term("bin_file_ext_no_dot")});
  lit("bin_last_file", "lastbin5");

  lit("workspace", "Workspace");
  lit("controls", "Controls");
  lit("control", "Control");
  lit("window", "Window");
  lit("logger", "Logger");
  lit("viewer", "Viewer");
  // The key says browser but the user reads "Bin": the tooltips composed from it come out as "add
  // clips to the Bin".
  lit("browser", "Bin");
  lit("transport", "Transport");
  lit("playback", "Playback");
  lit("capture", "Capture");
  lit("output", "Output");
  lit("calculator", "Calculator");
  lit("batchcapture", "Batch Capture");

  lit("empty_dropframe", "00:00:00;00");
  lit("empty_nondropframe", "00:00:00:00");
  lit("empty_dropframe_hour_1", "01:00:00;00");
  lit("empty_nondropframe_hour_1", "01:00:00:00");
  // In a QLineEdit mask 9 stands for a digit, and a semicolon would end the mask and introduce the
  // blank character, so the drop-frame mask has a full stop where the drop-frame texts above have
  // a semicolon.
  lit("dropframe_tc_inputmask", "99:99:99.99");
  lit("nondropframe_tc_inputmask", "99:99:99:99");
  lit("dropframe_abbreviation", "DF");
  lit("nondropframe_abbreviation", "NDF");

  // The panel word is lowered for use inside a sentence: "Choose workspace to launch:".
  compose("splash_choice_instuctions", "Choose %1 to launch:", {term("workspace").toLower()});
  lit("splash_launch_button", "Launch Application");
  lit("splash_dialvo_button", "Dialvo");
  // The three plain button texts must exist before the Advanced ones, which put them on the first
  // of two lines, as in "Capture", then "Advanced".
  copy("splash_capture_button", "capture");
  copy("splash_playback_button", "playback");
  copy("splash_output_button", "output");
  compose("splash_capture_advanced_button", "%1\n%2", {term("splash_capture_button"), QObject::tr("Advanced")});
  compose("splash_playback_advanced_button", "%1\n%2", {term("splash_playback_button"), QObject::tr("Advanced")});
  compose("splash_output_advanced_button", "%1\n%2", {term("splash_output_button"), QObject::tr("Advanced")});
  compose("splash_use_last_button", " use last %1 ", {term("workspace").toLower()});
  lit("splash_dont_show_dialog_text", "don't show this dialog on future launches");

  lit("viewer_titlebar_tooltip", "View the associated capture/playback source");
  lit("viewer_capture_mode_label", "CAPTURE");
  lit("viewer_playback_mode_label", "PLAYBACK");
  lit("viewer_output_mode_label", "EDIT TO TAPE");
  lit("viewer_transfer_mode_label", "SR TRANSFER");
  lit("viewer_remote_mode_label", "");

  lit("remote_checkbox_tip", "Toggle if controlling a remote deck");
  lit("loop_button_tip", "Toggle on/off looped playback");
  lit("play_button_tip", "Toggle play/pause for playback");
  lit("back_button_tip", "Play backward at increasing rates");
  lit("forward_button_tip", "Play forward at increasing rates");
  lit("stop_button_tip", "Stop playback or capture");
  lit("tape_record_button_tip", "Start tape capture");
  lit("record_button_tip", "Start capture");
  lit("record_button_tip_outputmode", "Start print");
  lit("frame_grab_button_tip", "Grab current frame as a still");
  lit("log_clip_button_tip", "Log clip");
  lit("start_timecode_label_tip", "Starting timecode value");
  lit("current_timecode_label_tip", "Current timecode value");
  lit("end_timecode_label_tip", "Ending timecode value");
  lit("inpoint_lineedit_tip", "Set in point");
  lit("outpoint_lineedit_tip", "Set out point");
  lit("duration_lineedit_tip", "Calculated duration");

  lit("capture_full_clip_name_label", "Clip Name");
  lit("capture_file_name_label", "File Name");
  lit("capture_default_file_name", "untitled");
  lit("capture_audio_1_to_1_map_label", "1:1");
  lit("capture_audio_1_to_1_map_tooltip", "Map all input channels to all output channels");
  lit("capture_format_about_button_tooltip", "Information about selected codec");
  lit("capture_format_config_button_tooltip", "Configure optional settings for selected codec");

  compose("browser_titlebar_tooltip", "File %1, a place to hold captured/loaded clips", {term("browser")});
  compose("browser_add_button_tooltip", "add clips to the %1", {term("browser")});
  compose("browser_remove_button_tooltip", "remove clips from the %1", {term("browser")});
  lit("browser_column_header_tooltip", "Click and drag to rearrange bin headings order");

  lit("cp_launcher_button_tooltip", "launches Vyx Dialvo for input/output/conversion configurations");
  lit("cp_basic_input_header", "A/V Input");
  lit("cp_basic_input_convert_header", "In Convert");
  lit("cp_basic_format_header", "Format");
  lit("cp_basic_output_convert_header", "Out Convert");

  lit("workspace_cp_basic", "Dialvo - Basic");
  lit("workspace_cp_advanced", "Dialvo - Advanced");
  lit("workspace_capture_basic", "Capture - Basic");
  lit("workspace_capture_advanced", "Capture - Advanced");
  lit("workspace_playback_basic", "Playback - Basic");
  lit("workspace_playback_advanced", "Playback - Advanced");
  lit("workspace_output_basic", "Output - Basic");
  lit("workspace_output_advanced", "Output - Advanced");

  // The data location before the organisation and application names exist.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString separator = QDir::separator();
  // Both keys get the same folder: the generic data folder, then Vyx, then Lumaro, closed by a
  // separator so that a file name can be appended directly. The two names are read as terms and so
  // have to be stored above.
  for (const char* key : {"path_to_store_workspaces", "path_to_store_bins"})
    compose(key, "%1%2%3%4%5%6", {data, separator, term("company_name"), separator, term("app_name"), separator});

  lit("menu_file", "&File");
  lit("menu_view", "&View");
  // Prefixes the term with an ampersand, giving "&Controls": in Qt menu texts it marks the next
  // letter as the mnemonic, so a translated term brings its own first letter.
  compose("menu_controls", "&%1", {term("controls")});
  compose("menu_workspace", "&%1", {term("workspace")});
  lit("menu_device", "&Device");
  compose("menu_window", "&%1", {term("window")});
  lit("menu_help", "&Help");
  compose("menu_about", "About %1", {term("full_app_name")});
  lit("menu_preferences", "Preferences...");
  lit("menu_preferences_key", "Ctrl+,");
  lit("new_bin", "&New Bin");
  lit("new_bin_key", "Ctrl+N");
  lit("open_bin", "&Open Bin...");
  lit("open_bin_key", "Ctrl+O");
  lit("menu_import_file_to_bin", "&Import Files to Bin...");
  lit("menu_import_file_to_bin_key", "Ctrl+I");
  lit("save_bin", "&Save Bin");
  lit("save_bin_key", "Ctrl+S");
  lit("save_bin_as", "Save Bin &As...");
  compose("menu_save_workspace", "&Save %1...", {term("workspace")});
  lit("menu_save_workspace_key", "Ctrl+S");
  lit("menu_launch_vyx_dialvo", "Vyx Dialvo");
  lit("menu_toggle_fullscreen", "Toggle Fullscreen");
  lit("menu_toggle_fullscreen_key", "Ctrl+F");
  lit("menu_toggle_viewer_settings", "Show/Hide Viewer Settings");
  lit("menu_toggle_viewer_settings_key", "Ctrl+`");
  lit("menu_toggle_bin", "Show/Hide Bin");
  lit("menu_toggle_bin_key", "Ctrl+b");
  lit("menu_toggle_capture_mode", "Set viewer to Capture");
  lit("menu_toggle_capture_key", "Ctrl+1");
  lit("menu_toggle_playback_mode", "Set viewer to Playback");
  lit("menu_toggle_playback_key", "Ctrl+2");
  lit("menu_toggle_output_mode", "Set viewer to Edit To Tape");
  lit("menu_toggle_output_key", "Ctrl+3");
  lit("menu_toggle_transfer_mode", "Set viewer to Transfer");
  lit("menu_toggle_transfer_key", "Ctrl+4");
  compose("menu_control_info", "Get %1 Info", {term("control")});
  lit("menu_control_info_key", "Ctrl+I");
  lit("menu_vyx_manual", "Manual...");
  lit("menu_vyx_manual_file", "lmr_manual.txt");
  lit("menu_vyx_release_notes", "Release Notes...");
  lit("menu_vyx_release_notes_file", "lmr_release_notes.txt");
  lit("menu_vyx_software_site", "Vyx Software Site...");
  lit("menu_vyx_software_site_url", "https://www.vyx.example/software/");

  lit("prefs_hold_device_in_background_text", "Hold onto device when app is in background");
  lit("prefs_hold_device_in_background_text", "Hold onto device when app is in background");
  lit("prefs_load_clip_into_bin_after_capture_text", "Load clip into bin after capture");
  lit("prefs_load_clip_into_viewer_after_capture_text", "Load clip into viewer after capture");
  lit("prefs_stop_on_capture_dropped_frame_text", "Stop Capture on dropped frame");
  lit("prefs_stop_on_playback_dropped_frame_text", "Stop Playback on dropped frame");
  lit("prefs_capture_path_text", "Capture path:");
  lit("prefs_import_path_text", "Import path:");
  // Reads no other term, so it could stand anywhere in this sequence and can also be run by
  // itself.
  LMR::populateSettingsKeyTerms();

  compose("about_dialog_title", "About %1", {term("full_app_name")});
  // A phase is added in brackets, so "beta" would give "1.3 (beta)"; without the test an empty
  // phase would leave "1.3 ()".
  if (term("app_dev_phase").isEmpty())
    compose("about_app_version", "%1", {term("app_version")});
  else
    compose("about_app_version", "%1 (%2)", {term("app_version"), term("app_dev_phase")});
  compose("about_copyright_line1", "Copyright %1 %2 %3", {term("copyright_sign"), term("app_copyright_year"),
                                                          term("company_legal_name")});
  lit("about_copyright_line2", "All rights reserved.");

  lit("system_file_browser_name", "File Manager");
  lit("error_capture_path_not_on_drive",
      "The output path does not exist please check the capture settings and try again.");
  lit("error_capture_path_not_set", "Must set an output path in settings before capturing.");
  lit("error_capture_codec_encode", "Could not encode frame to specified codec.\nStopping capture.");
  lit("error_capture_dropped_frames", "Dropped frames, stopping capture.");
  lit("error_output_dropped_frames", "Dropped frames detected.");
}

namespace LMR {

void populateSettingsKeyTerms() {
  // Each row pairs the term the program looks up with the name in the settings store. After a
  // change in the second column, values saved under the old name are no longer found; a text in
  // the first column has to match the lookups in the code.
  static const char* const kKeys[][2] = {
      {"prefs_last_row_pane_key", "prefs/ast_row_pane_key"},
      {"prefs_hold_device_in_background_key", "prefs/hold_device_in_background"},
      {"prefs_load_clip_into_bin_after_capture_key", "prefs/load_clip_into_bin_after_capture"},
      {"prefs_load_clip_into_viewer_after_capture_key", "prefs/load_clip_into_viewer_after_capture"},
      {"prefs_stop_on_capture_dropped_frame_key", "prefs/stop_on_capture_dropped_frame"},
      {"prefs_stop_on_playback_dropped_frame_key", "prefs/stop_on_playback_dropped_frame"},
      {"prefs_capture_path_key", "prefs/capture_path"},
      {"prefs_import_path_key", "prefs/import_path"},
      {"prefs_playback_override_bottom_to_top", "prefs/playback_override_bottom_to_top"},
      {"prefs_playback_override_timebase", "prefs/playback_override_timebase"},
      {"prefs_playback_override_interlace", "prefs/playback_override_interlace"},
      {"prefs_playback_override_aspect", "prefs/playback_override_aspect"},
      {"prefs_viewer_show_dropframe", "viewer/show_dropframe"},
      {"prefs_viewer_draw_desktop", "viewer/draw_desktop"},
      {"prefs_viewer_timecode_source", "viewer/timecode_source"},
      {"prefs_viewer_canvas_rate", "viewer/canvas_rate_mode"},
      {"prefs_deck_timecode_source", "prefs/deck_timecode_source"},
      {"prefs_deck_timecode_type", "prefs/deck_timecode_type"},
      {"prefs_deck_protocol_type", "prefs/deck_protocol_type"},
      {"prefs_deck_timebase", "prefs/deck_timebase"},
      {"prefs_deck_preroll_sec", "prefs/deck_preroll_sec"},
      {"prefs_deck_postroll_sec", "prefs/deck_postroll_sec"},
      {"prefs_deck_capture_offset", "prefs/deck_capture_offset"},
      {"prefs_deck_output_offset", "prefs/deck_output_offset"},
      {"prefs_scripting_port_key", "prefs/scripting_port_key"},
      {"prefs_scripting_enable_key", "prefs/scripting_enable_key"},
      {"prefs_scripting_address_key", "prefs/scripting_address_key"},
      {"prefs_last_bin_file", "prefs/last_bin_file"},
      {"prefs_last_bin_dir", "prefs/last_bin_dir"},
  };
  // Inserted without tr(), unlike the entries made by lit(): a translated name would point to a
  // different setting in each language.
  for (const auto& entry : kKeys) termDB.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
}

}  // namespace LMR

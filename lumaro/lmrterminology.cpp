#include "lmrterminology.h"

#include "lmrutils.h"

namespace LMR {

void populateSettingsKeyTerms() {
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
  for (const auto& entry : kKeys) termDB.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
}

}  // namespace LMR

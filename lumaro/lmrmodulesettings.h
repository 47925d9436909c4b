// Preferences carried into streams modules when they are set up: preferred
// file toolkits per extension, the codec per four-char code, the playback
// overrides and the deck protocol settings.
#pragma once

#include <QString>

class EngineEdit;
class StreamsClip;
class StreamsDataDevice;
class StreamsDataMedia;
class StreamsDataProtocolSetting;
class StreamsLib;

namespace LMR {

QString settingsKeyForExt(QString extension);
QString preferredToolkitForExt(QString extension);
void setPreferredToolkitsOnLib(StreamsLib* module);
void setPreferredToolkitsOnClip(StreamsClip* clip);
void setPreferredToolkitsOnEdit(EngineEdit* edit);
// Opens the file for reading as a clip with the preferred toolkits and
// takes its media record; false when it does not open or gives none.
bool queryClipMedia(const QString& path, StreamsDataMedia& media);

void setOverridesOnLib(StreamsLib* module);
void setOverridesOnClip(StreamsClip* clip);

// Fills the record (when given) from the deck preferences and the device's
// video format (when given); matchDeck tells whether the deck's own time
// base is to be used.
void setProtocolSettingFromPrefs(StreamsDataProtocolSetting* setting, StreamsDataDevice* device, bool* matchDeck);

QString settingsKeyForFourcc(unsigned int fourcc);
QString preferredCodecForFourcc(unsigned int fourcc);

}  // namespace LMR

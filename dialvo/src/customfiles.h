// Files the user picks for a device: custom test patterns and keyer graphics
// (images, stored as A, R, G, B pixels in the device's settings store) and
// custom colour LUTs (text files of 1025 red, green and blue values).
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "virtualregistermodel.h"

class QWidget;

// Store names of the two pictures; their keys are these plus " Width",
// " Height", " Size" and " Data".
extern const char* const kCustomTestPatternName;
extern const char* const kDskGraphicFileName;

// Largest picture stored: a 4096 x 2160 image at 4 bytes per pixel.
constexpr uint64_t kMaxGraphicBytes = 35389440;
// Longest LUT text file read, in characters.
constexpr int kMaxLutFileCharacters = 20500;
constexpr int kLutEntries = 1025;

// Where the readers' messages go; by default a message box over the active
// window titled with the application name.
enum class CustomFileMessage { Warning, Critical };
using CustomFileMessageSink = std::function<void(CustomFileMessage kind, const QString& text)>;
void SetCustomFileMessageSink(CustomFileMessageSink sink);

// Copies rows of 8-bit R, G, B (and A) pixels into packed A, R, G, B pixels.
void RGBComponentSwizel(const uint8_t* source, uint8_t* destination, int width, int height, int sourceBytesPerPixel,
                        int sourceBytesPerRow, bool hasAlpha);

// Reads the image at path and stores it under name; true when stored.
bool SaveGraphicFileData(VirtualRegisterModel& model, const QString& name, const QString& path);

// Why a LUT file was refused.
enum class LutRefusal {
    None,
    Unreadable,        // cannot be opened, or longer than the limit
    Empty,             // nothing but spaces and line ends
    NotNumbers,        // most of its lines are not three numbers
    ThreeDimensional,  // a cube of colours (a LUT_3D_SIZE line), not three tables
    UnitRange,         // every value within 0-1, where the tables hold 0-1023
};

// Parses LUT text into the three tables: 0 when every line was good, the
// number (from 1) of the first bad line, -1 when the text is refused (the
// reason in *why). Entries before the first good line take its values.
int MakeCustomLUTFromText(const QString& text, LookUpTable& red, LookUpTable& green, LookUpTable& blue,
                          LutRefusal* why = nullptr);
// The same for a file; -1 also when it cannot be opened.
int MakeCustomLUTFromFilePath(const QString& path, LookUpTable& red, LookUpTable& green, LookUpTable& blue,
                              LutRefusal* why = nullptr);
// Tables of a LUT that changes nothing: entry i is i, entry 1024 is 1023.
void MakeIdentityLUT(LookUpTable& table);

// Reads the LUT file and stores its tables (the identity tables when it
// cannot be read); true when the file was read, even with bad lines.
bool SaveLutFileData(VirtualRegisterModel& model, const QString& path);

// The user's image lists in the application settings: an array in Qt's
// array form with the full path of one file under `key` in each entry.
QStringList ReadFileList(const char* array, const char* key);
void WriteFileList(const char* array, const char* key, const QStringList& files);
// The place of the file (the same absolute path) in the list, or -1.
int FindFile(const QStringList& files, const QString& path);
// The folder the open-image dialogs start in: "LastDirectoryPath", by
// default the home folder.
QString LastImageFolder();
// The folder kept under the settings key, by default the home folder.
QString LastFolder(const char* key);
// A modal open-file dialog with the caption in the folder, for any file; the
// folder it showed last is kept under the settings key, also when it is
// cancelled. The chosen file, or an empty text.
QString ChooseFile(QWidget* parent, const QString& caption, const QString& start, const char* folderKey);
// The modal "Open Image File" dialog in the folder, for any file; the folder
// it showed last becomes the start folder, also when it is cancelled. The
// chosen file, or an empty text.
QString ChooseImageFile(QWidget* parent, const QString& start);

// Shows the current test pattern on channel 1 when the device is open, no
// application owns it and its default output mode asks for a pattern.
void LoadTestPattern(VirtualRegisterModel& model, uint32_t streamingApplication, int customPatternFiles);

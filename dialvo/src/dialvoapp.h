// Dialvo's start-up: the command line, the application object and its
// style, then the device detector (one window per device) or one window.
#pragma once

// Reads the switches "-m", "-M" and "--oem" into sPretendHardware,
// sMultiWindow and sShowOEMDevices; anything else is reported and ignored.
// Reading stops at "-m".
void ParseCommandLine(int argc, char** argv);

// Whether the switches ask for the device detector: multi-window mode on the
// driver's devices. Simulated devices always get one window.
bool UseDeviceDetector();

class QString;
class VyxStyle;
// The application's style sheet: the style's own with Dialvo's group boxes
// and pane stack.
QString DialvoStyleSheet(VyxStyle& style);

// Sets up the application, runs its event loop and returns its exit code.
int RunDialvo(int argc, char** argv);

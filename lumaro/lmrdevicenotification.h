// The boxes in which the media framework asks the user (a deck that is not
// ready: "Device Notification" with "Ok" and "Cancel"). The asking thread
// waits for the answer; the box is shown and answered on the GUI thread,
// which never waits for the asker.
#pragma once

namespace LmrDeviceNotification {

// Makes the boxes the framework's way of asking; call on the GUI thread
// once the application object exists.
void install();
// The framework asks nobody again; boxes still up are answered "Cancel".
void uninstall();

}  // namespace LmrDeviceNotification

// Names of the applications that can own a device's streams, by their
// four-character code.
#pragma once

#include <cstdint>

// The application's name, or "App (xxxx)" for an unknown code. The fallback
// text lives in one static buffer that the next unknown code overwrites.
const char* GetApplicationString(uint32_t code);

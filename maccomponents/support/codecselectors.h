// Names of the component and image-codec selectors, for the components'
// traces.
#pragma once

// The name of the selector's constant; selectors without a name read
// "??? 0x" and their low 12 bits in three hexadecimal digits (kept for the
// life of the process). fourDigit42 writes selector 42 with four digits.
const char* ImageCodecSelectorName(int selector, bool fourDigit42 = false);

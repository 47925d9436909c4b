// Counts and names the installed cards; keeps no state, every call scans anew.
#pragma once

class StreamsDeviceFactory {
public:
  virtual ~StreamsDeviceFactory();

  static unsigned int QueryZkr4ComponentCount();
  // No device of that family is supported.
  static unsigned int QueryZkr6ComponentCount();
  static unsigned int QueryComponentCount();
  // Leaves the empty string when the index is beyond the devices, the lookup
  // fails or the name does not fit; a null buffer or size 0 is left alone.
  static void QueryComponentName(char* buffer, unsigned long size, unsigned int index);
};

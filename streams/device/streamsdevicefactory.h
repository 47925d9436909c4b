// Counts and names the installed cards; keeps no state, every call scans anew.
#pragma once

class StreamsDevice;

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
  // A new, unopened module of either generation for a device index, owned by
  // the caller; null when the index is beyond the devices.
  static StreamsDevice* CreateComponent(unsigned int index, bool secondGeneration);
  // The index of the device marked as the default device, -1 when none is.
  static int QueryComponentDefault(bool secondGeneration);
};

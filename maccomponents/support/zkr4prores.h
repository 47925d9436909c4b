// The layout of one compressed ProRes frame in memory (its one or two
// pictures and the ancillary block appended after them), and RED camera
// frame sizes and clip data.
//
// Frames come from movies: every operation takes the size of the buffer the
// frame lies in and reads and writes only inside it. An offset of 0 means the
// frame's sizes point outside the buffer.
#pragma once

#include <cstdint>

#include "zkr4types.h"

class CZKR4_ProRes {
public:
  static uint32_t GetPicture0Offset(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetPicture0Size(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetPicture1Offset(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetPicture1Size(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetAncOffset(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetAncSize(const uint8_t* frame, uint32_t bufferSize);
  static uint32_t GetEndOfDataOffset(const uint8_t* frame, uint32_t bufferSize);
  // Both return the frame size stored afterwards.
  static uint32_t WriteAncData(uint8_t* frame, uint32_t bufferSize, const uint8_t* data, uint32_t dataSize);
  static uint32_t EraseAncData(uint8_t* frame, uint32_t bufferSize);
};

enum eREDCamera_t { kREDCameraOne = 0, kREDCameraEpic = 1 };

class CZKR4_RED {
public:
  static bool IsREDGeometry(uint32_t width, uint32_t height);
  static bool ParseCameraData(RP188_STRUCT first, RP188_STRUCT second, char& cameraLetter, uint32_t& reel,
                              char& cameraPosition, uint32_t& clip, uint32_t& date, char& trailing1,
                              char& trailing2, eREDCamera_t camera);
  static bool EnforceWildcardRange(char& out, uint32_t value, eREDCamera_t camera);
};

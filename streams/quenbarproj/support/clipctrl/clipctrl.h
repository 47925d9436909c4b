// Fixed 8-character clip-name fields, the reserved clip names, and the
// engine's processor feature word.
#pragma once

#include <cstdint>

// Counts characters without the terminator; a buffer for strcpyClip needs one byte more.
constexpr int CLIP_FIELD = 8;

int strcpyClip(char* destination, const char* source);
int strcpyClip(unsigned char* destination, const char* source);
int strcpyClip(char* destination, const unsigned char* source);
int strcpyClip(unsigned char* destination, const unsigned char* source);
// Returns 0 when the names match, trailing blanks aside.
int strcmpClip(const char* field, const char* name);
int strcmpClip(const unsigned char* field, const char* name);
int strcmpClip(const char* field, const unsigned char* name);
int strcmpClip(const unsigned char* field, const unsigned char* name);
// A length of 0 means CLIP_FIELD here, but termClip takes its length literally.
int padClip(char* buffer, int length);
int padClip(unsigned char* buffer, int length);
int termClip(char* buffer, int length);
int termClip(unsigned char* buffer, int length);
int IsSpecialClip(const char* name);
int IsSpecialClip(const unsigned char* name);
int IsWritableClip(const char* path);
int IsWritableClip(const unsigned char* path);

// Stays 0 until the first CPUFeatureFlags or CPUSetupFeatureFlag call, so read it through
// CPUFeatureFlags.
extern uint32_t CPUFeatureFlagsIntern;
uint32_t CPUFeatureFlags();
uint32_t CPUSetupFeatureFlag();

#include "MyMovie.h"

MyMovie::MyMovie() {}
MyMovie::~MyMovie() {
  if (m_hDesc) DisposeHandle(m_hDesc);
  if (m_hMovieData) DisposeHandle(m_hMovieData);
  if (m_movie) DisposeMovie(m_movie);
}
bool MyMovie::initWithURL(const std::string&, bool) { return false; }
void MyMovie::disableClosedCaptionTrack() {}
OSErr MyMovie::getMovieInfo() { return paramErr; }
OSErr MyMovie::getVideoInfo() { return -1; }
void MyMovie::getImageDescriptionExtensionInfo(ImageDescriptionHandle) {}
OSErr MyMovie::getTimecodeInfo() { return noErr; }
uint32_t MyMovie::countMovieFrames(Movie) { return 0; }
uint32_t MyMovie::countMediaFrames(Media) { return 0; }
OSErr MyMovie::GetTrackFPS() { return featureUnsupported; }
std::string MyMovie::codecString() const { return std::string(); }
uint32_t MyMovie::frameCount() { return m_frameCount; }
float MyMovie::aspectRatio() const { return m_movieSize.height != 0 ? m_movieSize.width / m_movieSize.height : 0; }
int32_t MyMovie::firstFrameStartTime() const { return 0; }
int32_t MyMovie::firstFrameMovieStartTime() const { return 0; }
TimeValue MyMovie::getMediaTimeForFrame(long) { return -1; }
Handle MyMovie::pixelDataForFrame(long, uint32_t* dataSize) {
  if (dataSize) *dataSize = 0;
  return nullptr;
}
uint32_t MyMovie::dpxTimecodeForFrame(long) { return 0xFFFFFFFFu; }
OSErr MyMovie::getTimeCodeAtTime(TimeValue, TimeCodeDef*, TimeCodeRecord*) { return paramErr; }
std::string MyMovie::getTimecodeStringAtTime(TimeValue) { return "--:--:--:--"; }
std::string MyMovie::getTimecodeStringForFrameCount(long) { return "--:--:--:--"; }
std::string MyMovie::getTimecodeStringForTimeDifference(TimeValue) { return "--:--:--:--"; }
std::string MyMovie::inventTimecodeStringAtMovieTime(TimeValue, bool) { return "--:--:--:--"; }
std::string MyMovie::inventTimecodeStringForFrameCount(long, bool) { return "--:--:--:--"; }
std::string MyMovie::getDurationAsTimecodeString() { return "--:--:--:--"; }
OSErr MyMovie::updateMovieFile() { return featureUnsupported; }
OSErr MyMovie::saveToFile(const std::string&, OSType) { return featureUnsupported; }
OSErr MyMovie::flattenToFile(const std::string&, OSType) { return featureUnsupported; }
uint32_t MyMovie::getMovieResourceSize() { return 0; }
OSErr MyMovie::addDummyTimecodeTrackToMovie() { return invalidTrack; }

// Writes an OpenDML file with the AVI writer past its first segment: 8K
// v210 frames (left as holes on disk) and stereo audio, so that both streams
// get super indexes and standard index chunks. make_seeds.py --opendml
// turns the file into a small seed with the same chunks and indexes.
//   make_avi_seeds <out.avi>
#include <cstdio>
#include <cstring>

#include "movpeer.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"
#include "streamsfileavi.h"
#include "streamsfourcc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.avi\n", argv[0]);
    return 2;
  }
  const int width = 7680, height = 4320;
  const uint32_t v210 = StreamsFourccCode('v', '2', '1', '0');
  const long long frameBytes = static_cast<long long>(StreamsFourcc(v210).QueryBufferSize(width)) * height;
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  movtest::SparseFileEndpoint io(argv[1]);
  StreamsFileAvi avi;
  StreamsDataFile file;
  file.SetType(2, 1LL);
  avi.Set(file);
  StreamsDataMedia media;
  media.SetType(1, StreamsRect(0, 0, width, height));
  media.SetType(2, static_cast<long long>(v210));
  VyxTimeBase rate;
  rate.SetFrameRate(25, 1);
  media.SetType(6, rate);
  media.SetType(7, stereo16);
  media.SetType(10, 0LL);
  avi.Set(media);
  avi.Connect(io, 1);
  if (avi.Open() != 0) return 1;
  // Past 1 GiB and into the second segment.
  for (uint32_t f = 0; f < 16; ++f) {
    StreamsDataVideoImage image;
    image.SetType(10, frameBytes);
    if (avi.Write(image) != 0) return 1;
    StreamsDataBlip blip;
    blip.SetType(4, stereo16);
    blip.SetType(2, static_cast<long long>(stereo16.GetFrameRequiredBufferSize(f, 25, 1)));
    std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(blip.QueryInt64(1))), static_cast<int>(f),
                static_cast<size_t>(blip.QueryInt64(2)));
    if (avi.Write(blip) != 0) return 1;
  }
  const bool openDml = avi.QueryOpenDml();
  if (avi.Close() != 0 || !openDml) return 1;
  return 0;
}

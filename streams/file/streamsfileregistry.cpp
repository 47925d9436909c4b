/*
 * Makes the file format classes available by name: each name is registered with a function that
 * builds an object of its class. StreamsFileRegisterModules has to run before a format can be
 * created through these entries.
 */
#include "streamsfile.h"
#include "streamsfileavi.h"
#include "streamsfilebmp.h"
#include "streamsfilecin.h"
#include "streamsfiledng.h"
#include "streamsfiledpx.h"
#include "streamsfilemov.h"
#include "streamsfileraw.h"
#include "streamsfilerawv.h"
#include "streamsfilescc.h"
#include "streamsfileshell.h"
#include "streamsfiletga.h"
#include "streamsfilewav.h"
#include "streamsregistry.h"

namespace {

// T needs a default constructor and must convert to StreamsLib. No pointer is kept here, so the
// new object belongs to the caller.
template <class T>
StreamsLib* Make() {
  return new T;
}

}  // namespace

// The raw audio, raw video and caption classes set the same string as their id, so a renamed entry
// must be changed there too.
void StreamsFileRegisterModules() {
  StreamsRegisterModule("StreamsFileAvi", &Make<StreamsFileAvi>);
  StreamsRegisterModule("StreamsFileMov", &Make<StreamsFileMov>);
  StreamsRegisterModule("StreamsFileWav", &Make<StreamsFileWav>);
  StreamsRegisterModule("StreamsFileRawA", &Make<StreamsFileRawA>);
  StreamsRegisterModule("StreamsFileQt", &Make<StreamsFileQt>);
  StreamsRegisterModule("StreamsFileMcRef", &Make<StreamsFileMcRef>);
  StreamsRegisterModule("StreamsFileRed", &Make<StreamsFileRed>);
  StreamsRegisterModule("StreamsFileDpx", &Make<StreamsFileDpx>);
  StreamsRegisterModule("StreamsFileCin", &Make<StreamsFileCin>);
  StreamsRegisterModule("StreamsFileRawV", &Make<StreamsFileRawV>);
  StreamsRegisterModule("StreamsFileTga", &Make<StreamsFileTga>);
  StreamsRegisterModule("StreamsFileBmp", &Make<StreamsFileBmp>);
  StreamsRegisterModule("StreamsFileDng", &Make<StreamsFileDng>);
  StreamsRegisterModule("StreamsFileScc", &Make<StreamsFileScc>);
}

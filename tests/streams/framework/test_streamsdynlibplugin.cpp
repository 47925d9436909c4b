/*
 * Runs a loader and a proxy against real test plug-ins. DynlibPlugin opens a library by path and
 * wraps its entry points; StreamsLibDynlib takes the path in a settings record, has the plug-in
 * make an instance and passes records across field by field. The plug-in counts its instances,
 * finalisations and records, and the tests compare those counters before and after a step to see
 * that what was made is also released. Other plug-ins cover missing entry points, an
 * initialisation that yields no instance and an unresolved symbol.
 */
#include "streamsdatacontrol.h"
#include "streamsdatamedia.h"
#include "streamsdynlibplugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Counts {
  int instances, finalized, records;
};

// Reads the test plug-in's own counters; the test's own reference keeps the
// library (and so its counters) loaded between proxies.
Counts PluginCounts() {
  // The -1 values survive when the library or its counter function cannot be found, so that case
  // cannot pass for a count of zero.
  Counts c{-1, -1, -1};
  // The static is initialised once and its handle is never closed, so the library's reference
  // count cannot reach zero when a proxy lets go. Unloading would lose the counters.
  static void* keep = dlopen(VYX_TEST_PLUGIN, RTLD_NOW);
  // RTLD_NOLOAD gives a handle only if the library is already loaded. It still adds a reference,
  // which the dlclose below gives back.
  void* h = dlopen(VYX_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
  if (!h || !keep) return c;
  auto f = reinterpret_cast<void (*)(int*, int*, int*)>(dlsym(h, "TestPluginCounts"));
  if (f) f(&c.instances, &c.finalized, &c.records);
  dlclose(h);
  return c;
}

// Returns the type name of the record the plug-in was last given and replaces keys with the field
// keys that came with it, up to 64. Without the library it returns an empty name and leaves keys
// alone.
std::string LastWritten(std::vector<int>& keys) {
  // Called only for its side effect: it pins the library, which the RTLD_NOLOAD on the next line
  // depends on.
  PluginCounts();
  void* h = dlopen(VYX_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return "";
  auto f = reinterpret_cast<int (*)(char*, int, int*, int)>(dlsym(h, "TestPluginLastWritten"));
  char type[256] = {};
  int k[64];
  int n = f ? f(type, sizeof type, k, 64) : 0;
  keys.assign(k, k + n);
  dlclose(h);
  return type;
}

// Puts the path into key 1 of a settings record. Set also loads and initialises the library, so
// its answer covers the whole connection: 0 when connected, 3 when one of those steps fails.
StreamsErr SetLibrary(StreamsLibDynlib& proxy, const char* path) {
  StreamsDataDynlib lib;
  StreamsPath p;
  p.Set(path);
  lib.SetType(1, p);
  return proxy.Set(lib);
}

TEST(StreamsDynlibPlugin, ExportsEveryEntryPoint) {
  // Needs the nm tool on the PATH; -D reads the dynamic symbol table, the one dlsym searches.
  FILE* nm = popen((std::string("nm -D --defined-only ") + VYX_TEST_PLUGIN).c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, nm)) {
    std::istringstream in(line);
    std::string addr, kind, name;
    // A defined symbol is listed as address, type letter and name, and T marks a global symbol in
    // the code section. Lines of another shape fail the extraction and are skipped.
    if (in >> addr >> kind >> name && kind == "T") names.insert(name);
  }
  // Checks the exit status first, so a failing nm is not reported as a list of missing names.
  ASSERT_EQ(pclose(nm), 0);
  for (const char* name : DynlibPlugin::kNames) EXPECT_EQ(names.count(name), 1u) << name;
  // The loop above proves only that the names exist. These two checks pin the order at index 0 and
  // index 27.
  EXPECT_EQ(std::string(DynlibPlugin::kNames[0]), "VyxLibGetId");
  EXPECT_EQ(std::string(DynlibPlugin::kNames[27]), "VyxDataQueryTypeMetadata");
}

TEST(StreamsDynlibPlugin, LoaderOpensByPathAndWrapsEntryPoints) {
  DynlibPlugin loader;
  EXPECT_FALSE(loader.Open());  // no path yet
  loader.SetPath(VYX_TEST_PLUGIN);
  loader.SetPath(nullptr);  // ignored
  ASSERT_TRUE(loader.Open());
  EXPECT_TRUE(loader.QueryLoaded());
  char id[256] = {};
  EXPECT_EQ(loader.VyxLibGetId(id, sizeof id), 0u);
  EXPECT_STREQ(id, "StreamsFileX");
  loader.Close();
  EXPECT_FALSE(loader.QueryLoaded());
  EXPECT_EQ(loader.VyxLibGetId(id, sizeof id), 3u);  // closed: not there

  DynlibPlugin bare;
  bare.SetPath(VYX_TEST_PLUGIN_BARE);
  ASSERT_TRUE(bare.Open());
  void* rec = nullptr;
  // Calls this library does not offer answer 3, whether they concern a record or the library
  // instance.
  EXPECT_EQ(bare.VyxDataInitialize("StreamsDataMedia", &rec), 3u);
  EXPECT_EQ(bare.VyxLibOpen(nullptr), 3u);
  EXPECT_EQ(bare.VyxDataSetType64(nullptr, 1, 2), 3u);
  EXPECT_EQ(bare.VyxLibFinalize(nullptr), 0u);  // the finalizers answer 0
  EXPECT_EQ(bare.VyxDataFinalize(nullptr), 0u);
}

TEST(StreamsDynlibPlugin, ProxyTakesThePluginsIdAndMovesRecordsByField) {
  StreamsLibDynlib proxy;
  EXPECT_STREQ(proxy.Id(), "StreamsLibDynlib");
  // A baseline is needed because the counters run on through the process and earlier tests may
  // have moved them.
  Counts before = PluginCounts();
  ASSERT_EQ(SetLibrary(proxy, VYX_TEST_PLUGIN), 0u);
  EXPECT_TRUE(proxy.QueryConnected());
  EXPECT_STREQ(proxy.Id(), "StreamsFileX");
  EXPECT_EQ(PluginCounts().instances, before.instances + 1);

  StreamsDataDynlib settings;
  EXPECT_EQ(proxy.Query(settings), 0u);
  EXPECT_EQ(settings.QueryPath(1).QueryString(), VYX_TEST_PLUGIN);

  // A media description crosses the interface and comes back by Query.
  StreamsDataMedia media;
  // The fields cover three kinds of value, integers, a time base and an audio base, so the
  // transfer of each is exercised. The LL suffix selects the long long form of SetType.
  media.SetType(5, 1234LL);
  media.SetType(13, 1920LL);
  media.SetType(14, 1080LL);
  media.SetType(6, VyxTimeBase(25, 1));
  media.SetType(7, VyxAudioBase(48000, 3, 8, 1, 0, 1));
  ASSERT_EQ(proxy.Set(media), 0u);
  StreamsDataMedia back;
  ASSERT_EQ(proxy.Query(back), 0u);
  EXPECT_EQ(back.QueryInt64(5), 1234);
  EXPECT_EQ(back.QueryInt64(13), 1920);
  EXPECT_EQ(back.QueryInt64(14), 1080);
  EXPECT_TRUE(back.QueryTimeBase(6) == VyxTimeBase(25, 1));
  VyxAudioBase audio = back.QueryAudioBase(7);
  EXPECT_EQ(audio.GetSize(), 3u);
  EXPECT_EQ(audio.GetChannelCount(), 8u);
  EXPECT_EQ(audio.GetBigEndian(), 1u);

  // Refused Query: caller unchanged; refused Read: values copied back anyway.
  StreamsDataClip clip;
  StreamsDataClip cleanClip;
  EXPECT_EQ(proxy.Query(clip), 3u);
  StreamsDataMedia read;
  EXPECT_EQ(proxy.Read(read), 3u);
  EXPECT_EQ(read.QueryInt64(13), 1920);

  // A record class that copies only its stamp arrives holding key 0 alone.
  StreamsDataControl control;
  // Key 1 is filled to show that it does not arrive: the plug-in reports only key 0 for this
  // record.
  control.SetType(1, 13LL);
  ASSERT_EQ(proxy.Write(control), 0u);
  std::vector<int> keys;
  EXPECT_EQ(LastWritten(keys), "StreamsDataControl");
  EXPECT_EQ(keys, std::vector<int>{0});

  EXPECT_EQ(proxy.Do(media, back), 3u);
  // Compared with the count from before the connection, so a record left behind by one of the
  // calls above would show here.
  EXPECT_EQ(PluginCounts().records, before.records);  // every plug-in record finalised
}

// Close gives up the instance but keeps the path, so the next Open connects without another Set.
// The counters must show one finalisation for the Close and one new instance for that Open.
TEST(StreamsDynlibPlugin, CloseFinalisesAndOpenLoadsAgain) {
  StreamsLibDynlib proxy;
  ASSERT_EQ(SetLibrary(proxy, VYX_TEST_PLUGIN), 0u);
  ASSERT_EQ(proxy.Open(), 0u);
  Counts c1 = PluginCounts();
  EXPECT_EQ(proxy.Close(), 0u);
  EXPECT_FALSE(proxy.QueryConnected());
  Counts c2 = PluginCounts();
  EXPECT_EQ(c2.finalized, c1.finalized + 1);
  ASSERT_EQ(proxy.Open(), 0u);  // settings kept: loads and initialises again
  Counts c3 = PluginCounts();
  EXPECT_EQ(c3.instances, c2.instances + 1);
  EXPECT_EQ(proxy.Close(), 0u);
  EXPECT_EQ(proxy.Disconnect(), 3u);  // nothing connected
}

TEST(StreamsDynlibPlugin, FailuresLeaveTheProxyUnconnected) {
  StreamsLibDynlib missing;
  // Captured to keep the expected failure message out of the test log; the text itself is not
  // checked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetLibrary(missing, "/nonexistent/libplugin.so"), 3u);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(missing.QueryConnected());
  StreamsDataMedia media;
  testing::internal::CaptureStdout();
  EXPECT_EQ(missing.Write(media), 3u);
  EXPECT_EQ(missing.Open(), 3u);
  testing::internal::GetCapturedStdout();

  // Loads and initialises, but record calls are not exported: 3.
  StreamsLibDynlib bare;
  ASSERT_EQ(SetLibrary(bare, VYX_TEST_PLUGIN_BARE), 0u);
  // The call fails but the connection stands, which is why the Disconnect below answers 0 and not
  // the 3 of an unconnected proxy.
  EXPECT_EQ(bare.Write(media), 3u);
  EXPECT_EQ(bare.Open(), 3u);
  EXPECT_EQ(bare.Disconnect(), 0u);  // finaliser missing: nothing happens, 0
  EXPECT_EQ(bare.Close(), 0u);
}

TEST(StreamsDynlibPlugin, AnInitialisationWithoutInstanceLeavesNothingHeld) {
  StreamsLibDynlib proxy;
  EXPECT_EQ(SetLibrary(proxy, VYX_TEST_PLUGIN_NULL), 3u);
  EXPECT_FALSE(proxy.QueryConnected());
  // The proxy still has its own id, since a failed connection must not leave the plug-in's name on
  // it.
  EXPECT_STREQ(proxy.Id(), "StreamsLibDynlib");
  EXPECT_EQ(proxy.Disconnect(), 3u);
  // Every later use tries again and fails the same way, also after a Close.
  for (int round = 0; round < 2; ++round) {
    // Round 1 repeats everything after a Close, and Close itself answers 0 although nothing is
    // connected.
    EXPECT_EQ(proxy.Open(), 3u) << round;
    EXPECT_FALSE(proxy.QueryConnected()) << round;
    StreamsDataMedia media;
    EXPECT_EQ(proxy.Write(media), 3u) << round;
    EXPECT_EQ(proxy.Read(media), 3u) << round;
    EXPECT_EQ(proxy.Close(), 0u) << round;
  }
}

TEST(StreamsDynlibPlugin, AnUnresolvedSymbolFailsTheOpenWithTheLoadersReason) {
  DynlibPlugin loader;
  loader.SetPath(VYX_TEST_PLUGIN_UNRESOLVED);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loader.Open());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loader.QueryLoaded());
  // The error must name the symbol that could not be resolved, not merely say that loading failed.
  EXPECT_NE(loader.QueryError().find("VyxTestHostOnlyFunction"), std::string::npos) << loader.QueryError();
  EXPECT_EQ(printed, loader.QueryError() + "\n");
  char id[256] = {};
  EXPECT_EQ(loader.VyxLibGetId(id, sizeof id), 3u) << "nothing stays loaded";

  // The proxy refuses it before any call into the library.
  StreamsLibDynlib proxy;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetLibrary(proxy, VYX_TEST_PLUGIN_UNRESOLVED), 3u);
  EXPECT_EQ(proxy.Open(), 3u);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(proxy.QueryConnected());
}

}  // namespace

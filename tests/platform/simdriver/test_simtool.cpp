// The zkr4sim tool: listing, adding, removing, plugging, inputs, and its
// errors, run as a separate process on this test's private HOME.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "simdevice.h"
#include "simtestutil.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

using namespace simtest;

namespace {

typedef CommandRun ToolRun;

// Runs the tool; `environment` ("NAME=value ...") is set for it alone.
ToolRun Tool(const std::string& args, const std::string& environment = "") {
    return RunCommand((environment.empty() ? "" : "env " + environment + " ") + std::string(ZKR4SIM_PATH) + " " +
                      args + " 2>&1");
}

std::vector<std::string> Plugged() {
    std::vector<std::string> serials;
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(true))
        serials.push_back(d.serial);
    return serials;
}

void WriteFile(const std::string& path, const std::string& text) {
    vyxplatform::MakeFolders(path.substr(0, path.rfind('/')), 0700);
    std::ofstream(path, std::ios::trunc) << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool MakeFolder(const std::string& path) { return vyxplatform::MakeFolders(path, 0700); }

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class ToolTest : public SimTest {};

TEST_F(ToolTest, ListsTheDefaultDevices) {
    ToolRun r = Tool("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("sim0       tulq4k       Tulq    0x10478300 plugged   1:1080i5994"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("sim1       pelm3g       Pelm    0x10294700 plugged   1:720p5994 2:none"),
              std::string::npos)
        << r.output;
}

TEST_F(ToolTest, AddsPlugsAndRemovesDevices) {
    EXPECT_EQ(Tool("add pelm4").status, 0);
    EXPECT_EQ(Tool("add fenwy88 studio-a").status, 0);
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim0", "sim1", "sim2", "studio-a"}));
    EXPECT_EQ(Tool("unplug sim1").status, 0);
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim0", "sim2", "studio-a"}));
    EXPECT_NE(Tool("list").output.find("-     sim1"), std::string::npos);
    EXPECT_EQ(Tool("plug sim1").status, 0);
    EXPECT_EQ(Tool("remove sim0").status, 0);
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim1", "sim2", "studio-a"}));
    EXPECT_EQ(Tool("input studio-a 8 1080p2398").status, 0);
    EXPECT_EQ(vyxsim::InstalledDevices(true)[2].inputFormats[7], 11u);
    EXPECT_EQ(Tool("input studio-a 1 2160p5994").status, 0);
    EXPECT_EQ(vyxsim::InstalledDevices(true)[2].inputFormats[0], 101u);
    EXPECT_EQ(Tool("input studio-a 2 720p25").status, 0);
    EXPECT_EQ(vyxsim::InstalledDevices(true)[2].inputFormats[1], 22u);
    // The device reads the new input at once.
    io_connect_t c = Open(2);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(Read(c, 50), 0x10538200u);
    EXPECT_EQ(Read(c, 459) >> 8 & 0xFF, 0x80u | (4u << 4) | 7u);
    EXPECT_EQ(Tool("reset").status, 0);
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim0", "sim1"}));
}

TEST_F(ToolTest, ErrorsSayWhatIsWrong) {
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"", 2, "usage: zkr4sim <command>"},
        {"help", 0, "unplug <serial>"},
        {"frobnicate", 2, "zkr4sim: unknown command 'frobnicate'"},
        {"add", 2, "zkr4sim: wrong number of arguments for 'add'"},
        {"add nosuch", 1, "zkr4sim: unknown model 'nosuch' (see: zkr4sim models)"},
        {"add pelm4 sim0", 1, "zkr4sim: a device with serial 'sim0' is already installed"},
        {"add pelm4 'bad/name'", 1, "zkr4sim: invalid serial 'bad/name'"},
        {"remove sim9", 1, "zkr4sim: no device with serial 'sim9' (see: zkr4sim list)"},
        {"unplug sim9", 1, "zkr4sim: no device with serial 'sim9'"},
        {"input sim1 3 none", 1, "zkr4sim: input must be 1 to 2 on sim1"},
        {"input sim1 x none", 1, "zkr4sim: input must be 1 to 2 on sim1"},
        {"input sim1 1 720i", 1, "zkr4sim: unknown format '720i' (see: zkr4sim formats)"},
        {"read sim0 zz", 1, "zkr4sim: invalid register 'zz'"},
        {"read sim0 5000", 1, "zkr4sim: register 5000 cannot be read"},
        {"write sim0 10121", 2, "zkr4sim: wrong number of arguments for 'write'"},
        {"write sim0 zz 1", 1, "zkr4sim: invalid register 'zz'"},
        {"write sim0 10121 0x1ffffffff", 1, "zkr4sim: invalid value '0x1ffffffff'"},
        {"write sim9 10121 1", 1, "cannot open device 'sim9'"},
        {"frames sim9 1 3 out", 1, "zkr4sim: no plugged device with serial 'sim9'"},
        {"frames sim0 5 3 out", 1, "zkr4sim: channel must be 1 to 4"},
        {"frames sim0 1 0 out", 1, "zkr4sim: count must be 1 to 100000"},
        {"frames sim0 1 3x out", 1, "zkr4sim: count must be 1 to 100000"},
        {"frames sim0 1 3 out 0", 1, "zkr4sim: lines must be a positive number"},
    };
    for (const Case& k : cases) {
        ToolRun r = Tool(k.args);
        EXPECT_EQ(r.status, k.status) << k.args;
        EXPECT_NE(r.output.find(k.text), std::string::npos) << k.args << ": " << r.output;
    }
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim0", "sim1"}));  // nothing changed
}

TEST_F(ToolTest, ReadsARegisterOfADevice) {
    ToolRun r = Tool("read sim1 50");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "50: 0x10294700\n");  // Pelm3G
    EXPECT_EQ(Tool("unplug sim1").status, 0);
    r = Tool("read sim1 0x32");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot open device 'sim1'"), std::string::npos);
}

TEST_F(ToolTest, WritesARegisterThatTheNextReadSees) {
    ToolRun r = Tool("write sim0 10121 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "10121: 0x00000001\n");
    EXPECT_EQ(Tool("read sim0 10121").output, "10121: 0x00000001\n");
    EXPECT_EQ(Tool("write sim0 0x2789 0").status, 0);
    EXPECT_EQ(Tool("read sim0 10121").output, "10121: 0x00000000\n");
}

// Ten tools adding at once in one HOME: every one gets its own serial and
// every device stays in the list.
TEST_F(ToolTest, ParallelAddsKeepEveryDevice) {
    // Every tool waits for the start file, so that they run at one moment.
    const std::string go = vyxtest::MakeTempFolder("adds") + "/go";
    const std::string command = "sh -c 'until [ -e " + go + " ]; do :; done; exec " + ZKR4SIM_PATH + " add pelm4' 2>&1";
    std::vector<FILE*> runs;
    for (int i = 0; i < 10; i++)
        runs.push_back(popen(command.c_str(), "r"));
    WriteFile(go, "");
    std::set<std::string> said;
    for (FILE* p : runs) {
        ASSERT_NE(p, nullptr);
        char line[256] = {0};
        std::string output = std::fgets(line, sizeof line, p) ? line : "";
        EXPECT_EQ(pclose(p), 0) << output;
        said.insert(output);
    }
    EXPECT_EQ(said.size(), 10u);
    std::set<std::string> serials;
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(false))
        serials.insert(d.serial);
    EXPECT_EQ(serials.size(), 12u);
    for (int n = 0; n < 12; n++)
        EXPECT_EQ(serials.count("sim" + std::to_string(n)), 1u) << n;
    // No temporary list is left behind.
    std::string folder = vyxsim::ConfigPath().substr(0, vyxsim::ConfigPath().rfind('/'));
    for (const std::string& name : FolderEntries(folder))
        EXPECT_TRUE(name == "simdevices.conf" || name == "simdevices.conf.lock") << name;
}

TEST_F(ToolTest, DeviceListLinesAreCheckedAndKept) {
    std::string text =
        "# my studio\n"
        "sim0 tulq4k plugged 1080i5994 none none none\n"
        "../../x pelm4 plugged\n"
        "sim0 fenwy22 plugged\n"
        "sim5 nosuch plugged\n"
        "sim6 pelm4 sideways\n"
        "sim7 fenwy22 plugged 720p9999\n"
        "just words\n";
    for (int n = 0; n < 32; n++)
        text += "extra" + std::to_string(n) + " pelm4 unplugged\n";
    WriteFile(vyxsim::ConfigPath(), text);

    ToolRun r = Tool("list");
    EXPECT_EQ(r.status, 0);
    const std::string file = vyxsim::ConfigPath();
    const char* expected[] = {
        " line 3: invalid serial '../../x'; line ignored",
        " line 4: serial 'sim0' is already on line 2; line ignored",
        " line 5: unknown model 'nosuch'; line ignored",
        " line 6: 'sideways' is neither plugged nor unplugged; line ignored",
        " line 7: unknown format in '720p9999'; line ignored",
        " line 8: expected: serial model plugged|unplugged inputs...; line ignored",
        " line 40: more than 32 devices; line ignored",
    };
    for (const char* e : expected)
        EXPECT_NE(r.output.find("zkr4sim: " + file + e), std::string::npos) << e << "\n" << r.output;
    EXPECT_EQ(r.output.find("extra31"), std::string::npos) << r.output;

    // The tool, the list and the SDK's services agree: the first sim0, and
    // the first 32 devices only.
    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    ASSERT_EQ(devices.size(), 32u);
    EXPECT_EQ(devices[0].serial, "sim0");
    EXPECT_EQ(devices[0].deviceID, 0x10478300u);
    EXPECT_EQ(devices[31].serial, "extra30");
    EXPECT_EQ(Plugged(), (std::vector<std::string>{"sim0"}));
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(Read(c, 50), 0x10478300u);
    // The bad serial named no file outside the simulator's folder.
    EXPECT_FALSE(Exists(vyxsim::FlashPath("../../x")));

    // A rewrite keeps the comment and the lines it did not take, in place.
    EXPECT_EQ(Tool("remove extra0").status, 0);
    EXPECT_EQ(Tool("input sim0 2 720p5994").status, 0);
    std::string after = ReadFile(vyxsim::ConfigPath());
    EXPECT_EQ(after.find("# my studio\nsim0 tulq4k plugged 1080i5994 720p5994 none none\n../../x pelm4 plugged\n"
                         "sim0 fenwy22 plugged\nsim5 nosuch plugged\nsim6 pelm4 sideways\n"
                         "sim7 fenwy22 plugged 720p9999\njust words\nextra1 pelm4 unplugged none none none none\n"),
              0u)
        << after;
    // extra31 moved up into the limit.
    EXPECT_NE(after.find("\nextra31 pelm4 unplugged none none none none\n"), std::string::npos) << after;
    EXPECT_EQ(vyxsim::InstalledDevices(false).size(), 32u);
}

TEST_F(ToolTest, FilesThatCannotBeMadeAreNamed) {
    const std::string flash = vyxsim::FlashPath("sim0");
    ASSERT_TRUE(MakeFolder(flash.substr(0, flash.rfind('/'))));

    // The flash file's place is taken by a folder.
    ASSERT_TRUE(MakeFolder(flash));
    ToolRun r = Tool("read sim0 50");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot make the flash file of device 'sim0' (" + flash + "): Is a directory"),
              std::string::npos)
        << r.output;
    r = Tool("flash sim0");
    EXPECT_NE(r.output.find("(" + flash + "): Is a directory"), std::string::npos) << r.output;
    // The SDK's open fails, and the driver says why.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenIndex(0), 0u);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("simulated driver: cannot make the flash file of device 'sim0'"), std::string::npos) << log;
    rmdir(flash.c_str());

    // A link to a place that does not exist.
    ASSERT_EQ(symlink("/nonexistent/folder/sim0.flash", flash.c_str()), 0);
    r = Tool("read sim0 50");
    EXPECT_NE(r.output.find("(" + flash + "): No such file or directory"), std::string::npos) << r.output;
    unlink(flash.c_str());

    // The state's shared-memory name is taken by a folder.
    const std::string state = "/dev/shm" + vyxsim::StateObjectName("sim1");
    ASSERT_TRUE(MakeFolder(state));
    r = Tool("read sim1 50");
    EXPECT_NE(r.output.find("cannot make the state of device 'sim1' (" + state + "): Is a directory"),
              std::string::npos)
        << r.output;
    rmdir(state.c_str());
    EXPECT_EQ(Tool("read sim1 50").status, 0);
}

TEST_F(ToolTest, AHomeThatIsNoFolderIsNamed) {
    const std::string home = vyxtest::MakeTempFolder("filehome") + "/home";
    WriteFile(home, "not a folder\n");
    ToolRun r = Tool("read sim0 50", "HOME=" + home);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot make the folder " + home + "/.local/share/Vyx/Simulator: Not a directory"),
              std::string::npos)
        << r.output;
    r = Tool("add pelm4", "HOME=" + home);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(home + "/.config/Vyx"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Not a directory"), std::string::npos) << r.output;
    // The tool made the state before the flash failed; it is this HOME's.
    for (const char* serial : {"sim0", "sim1"})
        for (const std::string& stem : {std::string("zkr4sim-") + serial, std::string("zkr4sim-") + serial + "-fb"})
            shm_unlink(("/" + stem + vyxplatform::SharedMemorySuffixFor(home)).c_str());
}

TEST_F(ToolTest, SavesEachFrameAChannelShowsInOrder) {
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    ASSERT_EQ(Write(c, kVRegProgressivePicture, 1), 0);
    ASSERT_EQ(Write(c, 0, Progressive1080(4)), 0);  // 1080p 29.97, 10-bit YCbCr: 5120 bytes a line
    // The tool waits for a channel that plays nothing yet. More frames are
    // asked for than come; it stops when none come.
    const std::string file = vyxtest::MakeTempFolder("frames") + "/frames.raw";
    FILE* tool = popen((std::string(ZKR4SIM_PATH) + " frames sim0 1 10 " + file + " 2 2>&1").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char text[256] = {0};
    ASSERT_NE(std::fgets(text, sizeof text, tool), nullptr);
    EXPECT_STREQ(text, "waiting for frames\n");

    AUTOCIRCULATE_DATA_64 init = Command(eInitAutoCirc, 0);
    init.value1 = 0;
    init.value2 = 6;
    ASSERT_EQ(Control(c, init), 0);
    // Three frames queued, each line of each frame its own byte.
    const size_t line = 5120;
    std::string expected;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> frame(3 * line);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(0x10 * (k + 1) + i / line);
        expected.append(frame.begin(), frame.begin() + 2 * line);
        AUTOCIRCULATE_TRANSFER_STRUCT_64 t;
        std::memset(&t, 0, sizeof t);
        t.crosspoint = ZKR4CROSSPOINT_CHANNEL1;
        t.videoBuffer = reinterpret_cast<uintptr_t>(frame.data());
        t.videoBufferSize = uint32_t(frame.size());
        t.desiredFrame = -1;
        AUTOCIRCULATE_TRANSFER_STATUS_STRUCT result;
        ASSERT_EQ(Transfer(c, &t, &result), 0);
    }
    ASSERT_EQ(Control(c, Command(eStartAutoCirc, 0)), 0);
    std::string rest;
    while (std::fgets(text, sizeof text, tool))
        rest += text;
    const int status = pclose(tool);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
    EXPECT_NE(rest.find("sim0 channel 1: 3 frames of 1920x2"), std::string::npos) << rest;
    EXPECT_TRUE(ReadFile(file) == expected) << ReadFile(file).size() << " bytes";
}

// A shared-memory object under a given name, with the mode and size given,
// owned by this process's user (root may give it to another).
bool MakeObject(const std::string& name, mode_t mode, off_t size, uid_t owner = static_cast<uid_t>(-1)) {
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0 && ftruncate(fd, size) == 0 &&
              (owner == static_cast<uid_t>(-1) || fchown(fd, owner, owner) == 0);
    close(fd);
    return ok;
}

std::vector<unsigned char> ObjectBytes(const std::string& name) {
    std::ifstream in("/dev/shm" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// A state, frame memory or device-list object that is not the user's alone
// is refused with a message, never used nor retried without end.
TEST_F(ToolTest, RefusesDeviceObjectsOpenToOthers) {
    const struct Case {
        const char* what;
        std::string name;
        mode_t mode;
        off_t size;
        std::string message;
    } cases[] = {
        {"world-writable byte", vyxsim::StateObjectName("sim0"), 0666, 1, "others may use it (mode 0666)"},
        {"group-readable state", vyxsim::StateObjectName("sim0"), 0640,
         static_cast<off_t>(sizeof(vyxsim::DeviceShared)), "others may use it (mode 0640)"},
        {"open frame memory", vyxsim::FrameMemoryObjectName("sim0"), 0606, 4096, "others may use it (mode 0606)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyObjects("sim0");
        ASSERT_TRUE(MakeObject(c.name, c.mode, c.size));
        const std::vector<unsigned char> before = ObjectBytes(c.name);
        ToolRun r = Tool("write sim0 10273 2");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("device 'sim0': refusing the shared-memory object /dev/shm" + c.name + ": " +
                                c.message),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(ObjectBytes(c.name), before);  // neither written nor replaced
        shm_unlink(c.name.c_str());
    }
    // A device-list counter open to others is left alone; the list still works.
    const std::string counter = vyxplatform::SharedMemoryName("zkr4sim-devicelist");
    shm_unlink(counter.c_str());
    ASSERT_TRUE(MakeObject(counter, 0666, 4096));
    ToolRun r = Tool("add pelm4");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("refusing the shared-memory object /dev/shm" + counter + ": others may use it"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(ObjectBytes(counter), std::vector<unsigned char>(4096, 0));
    shm_unlink(counter.c_str());
}

// Two users: objects another user made under the victim's names. The tool
// runs as the victim.
TEST_F(ToolTest, RefusesAnotherUsersObjectsUnderTheUsersNames) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as a second user";
    const uid_t victim = 4501;
    // The victim must reach its HOME, and TMPDIR may be this user's alone.
    const std::string home = vyxtest::MakeOpenTempFolder("victim");
    ASSERT_EQ(chown(home.c_str(), victim, victim), 0);
    // The build folder may lie in a folder only this user can search: the
    // victim runs a copy of the tool from the test's own folder.
    const std::string tool = vyxtest::MakeOpenTempFolder("tool") + "/zkr4sim";
    {
        std::ifstream from(ZKR4SIM_PATH, std::ios::binary);
        std::ofstream to(tool, std::ios::binary);
        to << from.rdbuf();
        ASSERT_TRUE(from.good() && to.good()) << "copying " << ZKR4SIM_PATH;
    }
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    ASSERT_EQ(chmod(tool.substr(0, tool.rfind('/')).c_str(), 0755), 0);
    std::string suffix = vyxplatform::SharedMemorySuffixFor(home);  // ".<uid>.<hash>" for this uid
    suffix = "." + std::to_string(victim) + suffix.substr(suffix.rfind('.'));
    const std::string state = "/zkr4sim-sim0" + suffix;
    const std::string frames = "/zkr4sim-sim0-fb" + suffix;
    const std::string list = "/zkr4sim-devicelist" + suffix;
    auto runAsVictim = [&](const std::string& args) {
        return RunCommand("setpriv --reuid=" + std::to_string(victim) + " --regid=" + std::to_string(victim) +
                          " --clear-groups env HOME=" + home + " VYX_SHARED_ROOT=" + home + "/shared " + tool +
                          " " + args + " 2>&1");
    };
    const struct Case {
        const char* what;
        mode_t mode;
        off_t size;
    } cases[] = {
        // shm_unlink fails in the sticky /dev/shm: once this recursed until the stack overflowed.
        {"a world-writable byte", 0666, 1},
        // The attacker would hold the state's lock and see every register.
        {"a zeroed state of the right size", 0666, static_cast<off_t>(sizeof(vyxsim::DeviceShared))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MakeObject(state, c.mode, c.size, 4502));
        const std::vector<unsigned char> before = ObjectBytes(state);
        ToolRun r = runAsVictim("write sim0 10273 2");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("device 'sim0': refusing the shared-memory object /dev/shm" + state +
                                ": it belongs to uid 4502, not to this user"),
                  std::string::npos)
            << r.output;
        // What the user can do about an object they cannot remove.
        EXPECT_NE(r.output.find("; start with another HOME (whose devices have objects of other names), or have "
                                "the administrator remove /dev/shm" + state + ", which this user cannot"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(ObjectBytes(state), before);
        r = runAsVictim("list");
        EXPECT_EQ(r.status, 0) << r.output;  // listing needs no state
        shm_unlink(state.c_str());
    }
    // With nothing in the way, the victim's own objects work.
    ToolRun r = runAsVictim("write sim0 10273 2");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const std::string& name : {state, frames, list})
        shm_unlink(name.c_str());
}

// A rewrite killed between making its temporary file and renaming it leaves
// the file; the next rewrite removes such files once they are a minute old,
// and nothing else.
TEST_F(ToolTest, ARewriteRemovesStaleTemporaryLists) {
    const std::string list = vyxsim::ConfigPath();
    ASSERT_EQ(Tool("add pelm4").status, 0);
    const std::string text = ReadFile(list);
    const time_t old = time(nullptr) - 120;
    const struct timeval times[2] = {{old, 0}, {old, 0}};
    const struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {list + ".Ab3xZ9", true},   // a dead writer's, two minutes old
        {list + ".Qw7Rt2", false},  // a minute has not passed
        {list + ".bak", false},     // not the pattern
        {list + ".Ab3xZ9.x", false},
        {list + ".Lk4Nk8", false},  // a link, old as well
    };
    for (const Case& c : cases) {
        if (c.name == list + ".Lk4Nk8") {
            ASSERT_EQ(symlink(list.c_str(), c.name.c_str()), 0);
            ASSERT_EQ(lutimes(c.name.c_str(), times), 0);
            continue;
        }
        WriteFile(c.name, "sim9 pelm4 plugged none\n");
        if (c.name != list + ".Qw7Rt2") {
            ASSERT_EQ(utimes(c.name.c_str(), times), 0);
        }
    }
    ToolRun r = Tool("unplug sim0");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(c.name), !c.removed) << c.name;
        unlink(c.name.c_str());
    }
    EXPECT_EQ(ReadFile(list).find("sim9"), std::string::npos);
    EXPECT_NE(ReadFile(list), text);  // the rewrite itself happened
}

}  // namespace

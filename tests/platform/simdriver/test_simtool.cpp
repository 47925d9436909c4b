// The zkr4sim tool: listing, adding, removing, plugging, inputs, and its
// errors, run as a separate process on this test's private HOME.
#include <sys/wait.h>

#include <cstdio>

#include "simtestutil.h"

using namespace simtest;

namespace {

struct ToolRun {
    int status;
    std::string output;  // standard output and standard error
};

ToolRun Tool(const std::string& args) {
    std::string command = std::string(ZKR4SIM_PATH) + " " + args + " 2>&1";
    ToolRun run{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.output.append(buffer, n);
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> Plugged() {
    std::vector<std::string> serials;
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(true))
        serials.push_back(d.serial);
    return serials;
}

class ToolTest : public SimTest {};

TEST_F(ToolTest, ListsTheDefaultDevices) {
    ToolRun r = Tool("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("sim0       tulq4k       Tulq    0x10478300 plugged   1:1080i5994"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("sim1       fenwy22      Fenwy   0x10293000 plugged   1:720p5994 2:none"),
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
    EXPECT_EQ(r.output, "50: 0x10293000\n");
    EXPECT_EQ(Tool("unplug sim1").status, 0);
    r = Tool("read sim1 0x32");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot open device 'sim1'"), std::string::npos);
}

}  // namespace

// The every-frame agent of the simulated devices: one device's task running
// its services, the agent following the device list, and the agent program
// started, followed and stopped through zkr4sim from other processes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "simagenttask.h"
#include "simtesthooks.h"
#include "simtestutil.h"
#include "vyxplatform.h"
#include "vyxsimagent.h"
#include "vyxiokittest.h"
#include "vyxtestenv.h"
#include "zkr4card.h"

using namespace simtest;

namespace {

const uint32_t kVRegDisplayReference = 10120;  // 0 free run, 1 reference in, 2 video in
const uint32_t kVRegInputSelect = 10020;
const uint32_t kVRegEveryFrameFilter = 10270;  // 0: the services do nothing
const uint32_t kVRegControlWord = 10100;       // bit 28 holds the services
const uint32_t kReferenceMask = 0x1C00, kReferenceShift = 10;

typedef CommandRun ToolRun;

ToolRun Tool(const std::string& args) { return RunCommand(std::string(ZKR4SIM_PATH) + " " + args + " 2>&1"); }

// A register as "zkr4sim read" prints it in another process; -1 when it cannot.
int64_t ReadElsewhere(const std::string& serial, uint32_t reg) {
    ToolRun r = Tool("read " + serial + " " + std::to_string(reg));
    size_t at = r.output.find("0x");
    return r.status == 0 && at != std::string::npos ? int64_t(std::strtoull(r.output.c_str() + at, nullptr, 16)) : -1;
}

uint32_t ReferenceOf(int64_t reg0) { return uint32_t(reg0 & kReferenceMask) >> kReferenceShift; }

// Waits for an outcome that another thread or process brings about.
template <class F> bool Eventually(F done) {
    for (int i = 0; i < 1000; i++) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process has ended: gone, or a zombie its reaper has not
// collected yet.
bool Ended(int32_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Sets a device's services going as Dialvo's settings leave them.
void EnableServices(CZKR4Card& card) {
    ASSERT_TRUE(card.WriteRegister(kVRegEveryFrameFilter, 1));
    ASSERT_TRUE(card.WriteRegister(kVRegControlWord, 0));
}

class AgentTest : public SimTest {
protected:
    void TearDown() override {
        vyxsim::StopAgent(10000, nullptr);
        SimTest::TearDown();
    }
};

TEST_F(AgentTest, TaskRunsItsDevicesServices) {
    CZKR4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    EnableServices(card);
    vyxsim::EveryFrameTask task("sim0", 0);
    ASSERT_TRUE(task.Open());
    // Genlock as the Control pane sets it: free run, then the video input.
    struct Case {
        uint32_t select;
        uint32_t reference;
    } cases[] = {{2, ZKR4_REFERENCE_INPUT1}, {0, ZKR4_REFERENCE_FREERUN}, {2, ZKR4_REFERENCE_INPUT1}};
    ASSERT_TRUE(card.WriteRegister(kVRegInputSelect, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        ASSERT_TRUE(card.WriteRegister(kVRegDisplayReference, c.select));
        task.RunFrame();
        uint32_t reference = 99;
        ASSERT_TRUE(card.ReadRegister(0, &reference, kReferenceMask, kReferenceShift));
        EXPECT_EQ(reference, c.reference);
    }
    // Held by the control word's bit 28: nothing changes.
    ASSERT_TRUE(card.WriteRegister(kVRegControlWord, 1u << 28));
    ASSERT_TRUE(card.WriteRegister(kVRegDisplayReference, 0));
    task.RunFrame();
    uint32_t reference = 99;
    ASSERT_TRUE(card.ReadRegister(0, &reference, kReferenceMask, kReferenceShift));
    EXPECT_EQ(reference, uint32_t(ZKR4_REFERENCE_INPUT1));
}

TEST_F(AgentTest, TaskOpensOnlyItsOwnDevice) {
    vyxsim::EveryFrameTask wrong("sim1", 0);
    EXPECT_FALSE(wrong.Open());  // index 0 is sim0
    EXPECT_FALSE(wrong.IsOpen());
    vyxsim::EveryFrameTask gone("sim0", 5);
    EXPECT_FALSE(gone.Open());
    vyxsim::EveryFrameTask right("sim1", 1);
    EXPECT_TRUE(right.Open());
    EXPECT_TRUE(right.WaitForVertical());
}

// Unplugs sim0 just before the n-th user-client call from now.
struct UnplugAtCall {
    static bool Hook(void* context, const VyxIOKitCall&, kern_return_t*) {
        UnplugAtCall* self = static_cast<UnplugAtCall*>(context);
        if (++self->calls == self->at)
            self->unplugged = vyxsim::SetDevicePlugged("sim0", false);
        return false;
    }
    explicit UnplugAtCall(uint32_t n) : at(n) { VyxIOKitSetCallHook(&Hook, this); }
    ~UnplugAtCall() { VyxIOKitSetCallHook(nullptr, nullptr); }
    uint32_t at;
    uint32_t calls = 0;
    bool unplugged = false;
};

// sim0 goes at every point of a frame of its services in turn, and sim1
// takes its index: the frame's writes never reach sim1, and the task sees
// that its device is gone.
TEST_F(AgentTest, AFrameNeverWritesIntoTheDeviceThatTakesItsIndex) {
    {
        CZKR4Card sim0(0), sim1(1);
        EnableServices(sim0);
        EnableServices(sim1);
        // Genlock: sim0 to its video input, sim1 free running.
        ASSERT_TRUE(sim0.WriteRegister(kVRegInputSelect, 0));
        ASSERT_TRUE(sim0.WriteRegister(kVRegDisplayReference, 2));
        ASSERT_TRUE(sim1.WriteRegister(kVRegDisplayReference, 0));
        ASSERT_TRUE(sim1.WriteRegister(0, ZKR4_REFERENCE_FREERUN, kReferenceMask, kReferenceShift));
    }
    uint32_t sim1Before = 0;
    ASSERT_TRUE(vyxsim::PeekDeviceRegister("sim1", 0, &sim1Before));
    vyxsim::EveryFrameTask task("sim0", 0);
    uint32_t frameCalls = 0;
    {
        ASSERT_TRUE(task.Open());
        UnplugAtCall count(0);
        task.RunFrame();
        frameCalls = count.calls;
    }
    ASSERT_GT(frameCalls, 1u);
    for (uint32_t round = 0; round < 140; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(vyxsim::SetDevicePlugged("sim0", true));
        ASSERT_TRUE(Eventually([&] { return task.Open(); }));
        ASSERT_TRUE(task.StillItsDevice());
        {
            UnplugAtCall unplug(1 + round % frameCalls);
            task.RunFrame();
            ASSERT_TRUE(unplug.unplugged);
        }
        EXPECT_FALSE(task.StillItsDevice());
        uint32_t sim1After = 0;
        ASSERT_TRUE(vyxsim::PeekDeviceRegister("sim1", 0, &sim1After));
        ASSERT_EQ(sim1After, sim1Before);
    }
    ASSERT_TRUE(vyxsim::SetDevicePlugged("sim0", true));
}

TEST_F(AgentTest, FollowsDevicesThatComeAndGo) {
    vyxsim::SimAgent agent;
    auto follow = [&] { agent.Follow(vyxsim::InstalledDevices(true)); };
    auto runs = [&](const std::string& serial) {
        uint64_t first = agent.Frames(serial);
        return Eventually([&] { return agent.Frames(serial) > first + 1; });
    };
    follow();
    EXPECT_EQ(agent.Serials(), (std::vector<std::string>{"sim0", "sim1"}));
    EXPECT_TRUE(runs("sim0"));
    EXPECT_TRUE(runs("sim1"));

    ASSERT_EQ(Tool("unplug sim0").status, 0);
    follow();
    EXPECT_EQ(agent.Serials(), (std::vector<std::string>{"sim1"}));
    EXPECT_TRUE(runs("sim1"));  // now at index 0

    ASSERT_EQ(Tool("add pelm4").status, 0);
    ASSERT_EQ(Tool("plug sim0").status, 0);
    follow();
    EXPECT_EQ(agent.Serials(), (std::vector<std::string>{"sim0", "sim1", "sim2"}));
    for (const char* serial : {"sim0", "sim1", "sim2"})
        EXPECT_TRUE(runs(serial)) << serial;

    ASSERT_EQ(Tool("remove sim1").status, 0);
    follow();
    EXPECT_EQ(agent.Serials(), (std::vector<std::string>{"sim0", "sim2"}));
    EXPECT_TRUE(runs("sim2"));
    agent.StopAll();
    EXPECT_TRUE(agent.Serials().empty());
}

// The program, as a user meets it: zkr4sim starts it, settings written from
// another process reach the routing, it follows an unplug, a plug and a new
// device, and SIGTERM ends it.
TEST_F(AgentTest, ProgramRunsTheServicesUntilStopped) {
    {
        CZKR4Card card(0);
        EnableServices(card);
        ASSERT_TRUE(card.WriteRegister(kVRegInputSelect, 0));
        ASSERT_TRUE(card.WriteRegister(kVRegDisplayReference, 0));
    }
    EXPECT_NE(Tool("agent status").output.find("agent: not running"), std::string::npos);
    ToolRun started = Tool("agent start");
    ASSERT_EQ(started.status, 0) << started.output;
    const int32_t pid = vyxsim::RunningAgentPid();
    ASSERT_GT(pid, 0);
    EXPECT_NE(Tool("agent status").output.find("agent: running (process " + std::to_string(pid) + ")"),
              std::string::npos);
    EXPECT_EQ(Tool("agent start").status, 0);
    EXPECT_EQ(vyxsim::RunningAgentPid(), pid) << "a second start starts no second agent";

    auto reference = [](const std::string& serial) { return ReferenceOf(ReadElsewhere(serial, 0)); };
    EXPECT_TRUE(Eventually([&] { return reference("sim0") == ZKR4_REFERENCE_FREERUN; }));
    ASSERT_EQ(Tool("write sim0 10120 2").status, 0);
    EXPECT_TRUE(Eventually([&] { return reference("sim0") == ZKR4_REFERENCE_INPUT1; }));

    // Unplugged and back: its services run again.
    ASSERT_EQ(Tool("unplug sim0").status, 0);
    ASSERT_EQ(Tool("plug sim0").status, 0);
    ASSERT_EQ(Tool("write sim0 10120 0").status, 0);
    EXPECT_TRUE(Eventually([&] { return reference("sim0") == ZKR4_REFERENCE_FREERUN; }));

    // A device added while it runs gets services of its own.
    ASSERT_EQ(Tool("add tulq4k studio").status, 0);
    ASSERT_EQ(Tool("write studio 10270 1").status, 0);
    ASSERT_EQ(Tool("write studio 10100 0").status, 0);
    ASSERT_EQ(Tool("write studio 10120 2").status, 0);
    EXPECT_TRUE(Eventually([&] { return reference("studio") == ZKR4_REFERENCE_INPUT1; }));

    ToolRun stopped = Tool("agent stop");
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_NE(stopped.output.find("agent: stopped\n"), std::string::npos) << stopped.output;
    EXPECT_EQ(vyxsim::RunningAgentPid(), 0);
    EXPECT_TRUE(Ended(pid)) << "the process is gone";
    const std::string log = ReadFile(vyxsim::AgentLogPath());
    EXPECT_NE(log.find("zkr4simagent: stopped by Terminated"), std::string::npos) << log;
    EXPECT_NE(Tool("agent status").output.find("agent: not running"), std::string::npos);
    // Stopping no agent is no error, and says that none ran.
    ToolRun none = Tool("agent stop");
    EXPECT_EQ(none.status, 0) << none.output;
    EXPECT_NE(none.output.find("agent: none was running\n"), std::string::npos) << none.output;
    EXPECT_EQ(none.output.find("agent: stopped"), std::string::npos) << none.output;
}

// A program that opens a device brings the agent up, unless told not to.
TEST_F(AgentTest, OpeningADeviceStartsTheAgent) {
    struct Case {
        const char* environment;  // for the program that opens the devices
        bool starts;
    } cases[] = {{"VYX_SIM_AGENT=0", false}, {"-u VYX_SIM_AGENT", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string command = "env " + std::string(c.environment) + " " + LISTSERVICES_PATH + " 2>&1";
        CommandRun run = RunCommand(command);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(vyxsim::RunningAgentPid() > 0, c.starts);
    }
    EXPECT_TRUE(vyxsim::StopAgent(10000, nullptr));
}

// The data folder (with the agent's lock file) removed while the agent
// runs: the next device open starts no second agent, the agent names itself
// again, and "agent stop" ends it.
TEST_F(AgentTest, OneAgentPerHomeWhenItsDataFolderGoes) {
    ToolRun started = Tool("agent start");
    ASSERT_EQ(started.status, 0) << started.output;
    const int32_t pid = vyxsim::RunningAgentPid();
    ASSERT_GT(pid, 0);
    const std::string folder = vyxplatform::MapFolder("~/Library/Application Support/Vyx");
    // The running agent may write into the folder while rm walks it; rm again until it is gone.
    ASSERT_TRUE(Eventually([&] { return RunCommand("rm -rf '" + folder + "' 2>/dev/null").status == 0; }));
    CommandRun open = RunCommand(std::string("env -u VYX_SIM_AGENT ") + LISTSERVICES_PATH + " 2>&1");
    EXPECT_EQ(open.status, 0) << open.output;
    EXPECT_TRUE(Eventually([&] { return vyxsim::RunningAgentPid() == pid; })) << vyxsim::RunningAgentPid();
    ToolRun stopped = Tool("agent stop");
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_TRUE(Ended(pid));
    EXPECT_EQ(vyxsim::RunningAgentPid(), 0);
}

// HOME removed and made again: the agent of the old folder ends, so the
// new HOME's agent is the only one serving its devices.
TEST_F(AgentTest, AnAgentEndsWhenItsHomeIsMadeAgain) {
    ToolRun started = Tool("agent start");
    ASSERT_EQ(started.status, 0) << started.output;
    const int32_t pid = vyxsim::RunningAgentPid();
    ASSERT_GT(pid, 0);
    const std::string home = std::getenv("HOME");
    const std::string aside = home + "-before";
    ASSERT_EQ(std::rename(home.c_str(), aside.c_str()), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    bool ended = false;
    for (int i = 0; i < 9 && !ended; i++)  // the agent looks every quarter second; a busy machine is slow
        ended = Eventually([&] { return Ended(pid); });
    EXPECT_TRUE(ended) << "the agent of the removed HOME still runs";
    // The first HOME back for the fixture's clean-up.
    EXPECT_TRUE(vyxtest::RemoveTree(home));
    ASSERT_EQ(std::rename(aside.c_str(), home.c_str()), 0);
    if (!ended)
        kill(pid, SIGKILL);
}

TEST_F(AgentTest, ToolErrors) {
    ToolRun r = Tool("agent restart");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("zkr4sim: unknown agent action 'restart' (start, stop or status)"), std::string::npos)
        << r.output;
    r = Tool("agent");
    EXPECT_EQ(r.status, 2);
    // A program that is not there is named.
    r = Tool("agent start");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(vyxsim::StopAgent(10000, nullptr));
    r = RunCommand("VYX_SIM_AGENT=/nonexistent/agent " + std::string(ZKR4SIM_PATH) + " agent start 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("the agent program /nonexistent/agent is missing"), std::string::npos) << r.output;
}

}  // namespace

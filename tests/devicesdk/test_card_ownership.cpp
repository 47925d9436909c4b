// Stream ownership through the card: another process can neither clear nor
// release nor take over a live process's claim; what a killed process held
// (its claim, its running playout ring) is free for the next.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "simdevices.h"
#include "vyxtestenv.h"
#include "zkr4card.h"

namespace {

const uint32_t kLumo = 0x6C756D6F;  // "lumo"
const uint32_t kDial = 0x6469616C;  // "dial"

class CardOwnership : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(card.Open(0));
        card.SetStreamingApplication(0, 0);
    }
    void TearDown() override {
        card.AbortAutoCirculate(ZKR4CROSSPOINT_CHANNEL1);
        card.SetStreamingApplication(0, 0);
    }
    CZKR4Card card;
};

TEST_F(CardOwnership, AnotherProcessCannotClearOrReleaseALiveClaim) {
    const int32_t me = int32_t(getpid());
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kLumo, me));
    int refused = vyxtest::RunInChild([&] {
        CZKR4Card other;
        if (!other.Open(0))
            return 50;
        int failures = 0;
        struct {
            const char* what;
            std::function<bool()> call;
        } attempts[] = {
            {"clear", [&] { return other.SetStreamingApplication(0, 0); }},
            {"release", [&] { return other.ReleaseStreamForApplication(kLumo, me); }},
            {"release with reference", [&] { return other.ReleaseStreamForApplicationWithReference(kLumo, me); }},
            {"take over", [&] { return other.SetStreamingApplication(kDial, int32_t(getpid())); }},
            {"claim for the owner", [&] { return other.SetStreamingApplication(kDial, me); }},
        };
        for (auto& a : attempts)
            failures += a.call() ? 1 : 0;
        uint32_t code = 0;
        int32_t pid = 0;
        if (!other.GetStreamingApplication(&code, &pid) || code != kLumo || pid != me)
            return 60;
        return failures;
    });
    EXPECT_EQ(refused, 0);
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(card.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, kLumo);
    EXPECT_EQ(pid, me);
    // The holder releases its own claim.
    EXPECT_TRUE(card.ReleaseStreamForApplicationWithReference(kLumo, me));
    ASSERT_TRUE(card.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, 0u);
}

TEST_F(CardOwnership, TheHolderAndThoseAfterAnExitedHolderMayChangeIt) {
    const int32_t me = int32_t(getpid());
    ASSERT_TRUE(card.SetStreamingApplication(kLumo, me));
    ASSERT_TRUE(card.SetStreamingApplication(0, 0));  // clearing one's own claim
    // A claim left by a process that has exited is no obstacle.
    int32_t childPid = 0;
    int rc = vyxtest::RunInChild([&] {
        CZKR4Card other;
        if (!other.Open(0) || !other.AcquireStreamForApplication(kDial, int32_t(getpid())))
            return 1;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    uint32_t code = 0;
    card.GetStreamingApplication(&code, &childPid);
    EXPECT_TRUE(card.SetStreamingApplication(kLumo, me));
    ASSERT_TRUE(card.GetStreamingApplication(&code, &childPid));
    EXPECT_EQ(code, kLumo);
    // Releasing in another process's name is refused even without an owner.
    EXPECT_FALSE(card.ReleaseStreamForApplication(kLumo, me + 1));
    EXPECT_TRUE(card.ReleaseStreamForApplication(kLumo, me));
}

// Takes the device for streaming and starts playout on channel 1, as a
// player does, and returns whether all of it succeeded.
bool StartPlayout(CZKR4Card& c, uint32_t code) {
    return c.AcquireStreamForApplicationWithReference(code, int32_t(getpid())) &&
           c.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0, 6, false, false, false, true) &&
           c.StartAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0);
}

TEST_F(CardOwnership, AProcessKilledWhilePlayingLeavesTheDeviceFree) {
    const int player = vyxtest::StartHolder([] {
        CZKR4Card other;
        return other.Open(0) && StartPlayout(other, kDial);
    });
    ASSERT_GT(player, 0);
    // While it plays, neither its claim nor its ring can be had.
    EXPECT_FALSE(card.AcquireStreamForApplicationWithReference(kLumo, int32_t(getpid())));
    EXPECT_FALSE(card.InitAutoCirculate(ZKR4CROSSPOINT_CHANNEL1, 0, 6, false, false, false, true));

    ASSERT_EQ(kill(player, SIGKILL), 0);
    ASSERT_EQ(waitpid(player, nullptr, 0), player);
    EXPECT_TRUE(StartPlayout(card, kLumo));
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(card.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(code, kLumo);
    EXPECT_EQ(pid, int32_t(getpid()));
    EXPECT_TRUE(card.StopAutoCirculate(ZKR4CROSSPOINT_CHANNEL1));
    EXPECT_TRUE(card.ReleaseStreamForApplicationWithReference(kLumo, int32_t(getpid())));
}

}  // namespace

// Discovery against the device server on a loopback address of this test's
// own (port 7777 is fixed), and against a responder that answers with
// crafted replies: duplicates, the maximum, descriptions, refused replies.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "zkr4discovery.h"
#include "zkr4nubserver.h"

namespace {

// A loopback address of this process, so that runs of other processes that
// also use port 7777 meet no other test's server.
std::string OwnLoopbackAddress(int salt) {
    // The process number picks the address. For process 70000 and salt 0 the second part is 10 + 1
    // = 11, the third 17 and the last 1 + 0 = 1; salt 1 makes the last part 2. The last part stays
    // within 1 to 250, and salts less than 250 apart give different addresses.
    unsigned pid = unsigned(getpid());
    return "127." + std::to_string(10 + (pid >> 16) % 200) + "." + std::to_string((pid >> 8) & 0xFF) + "." +
           std::to_string(1 + (pid + unsigned(salt)) % 250);
}

// Only the inventory gives a real answer, which is what discovery asks for; every call on a device
// fails. The test keeps a shared pointer to the backend, so it can fill boards after the server
// was built.
class InventoryBackend : public ZKR4NubBackend {
public:
    std::vector<ZKR4DiscoverBoardEntry> boards;
    std::vector<ZKR4DiscoverBoardEntry> Inventory() override { return boards; }
    int32_t Open(uint16_t, uint16_t) override { return INVALID_NUB_HANDLE; }
    bool ReadRegister(int32_t, uint32_t, uint32_t&, uint32_t, uint32_t) override { return false; }
    bool WriteRegister(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    bool AutoCirculate(int32_t, AUTOCIRCULATE_DATA&) override { return false; }
    bool WaitForInterrupt(int32_t, INTERRUPT_ENUMS, uint32_t) override { return false; }
    bool GetBitFileInformation(int32_t, BITFILE_INFO_STRUCT&, ZKR4BitFileType) override { return false; }
    bool GetBuildInformation(int32_t, BUILD_INFO_STRUCT&) override { return false; }
    bool DownloadTestPattern(int32_t, ZKR4Channel, ZKR4FrameBufferFormat, uint16_t, bool, uint32_t) override {
        return false;
    }
    bool GetDriverVersion(int32_t, uint32_t&) override { return false; }
    bool IsValidHandle(int32_t) override { return false; }
};

ZKR4DiscoverBoardEntry Board(uint32_t number, uint32_t id, const char* description) {
    // The empty braces zero the description, and strncpy leaves its last byte alone, so the text
    // stays terminated however long it is. 256 is the board type, the same value the tests pass to
    // discovery.
    ZKR4DiscoverBoardEntry b{number, 256, id, {}};
    std::strncpy(b.boardDesc, description, sizeof b.boardDesc - 1);
    return b;
}

class Discovery : public ::testing::Test {
protected:
    // Starts the device server on a loopback address of this test at 7777.
    bool StartServer(const std::vector<ZKR4DiscoverBoardEntry>& boards, std::string* address) {
        // Set before the server starts, so that even its first reply carries these boards.
        backend->boards = boards;
        // An address may already be taken at the fixed port; each salt tries the next one. The
        // address is handed out only on success, and false means that all eight failed.
        for (int salt = 0; salt < 8; salt++) {
            ZKR4NubServerSettings settings;
            settings.bindAddress = OwnLoopbackAddress(salt);
            settings.tcpPort = 0;
            if (server.Start(settings)) {
                *address = settings.bindAddress;
                return true;
            }
        }
        return false;
    }
    // Declared before the server, whose initialiser uses it; members are built in this order and
    // destroyed in reverse.
    std::shared_ptr<InventoryBackend> backend = std::make_shared<InventoryBackend>();
    ZKR4NubServer server{backend};
    // Room for four nubs, the highest maximum the tests pass to discovery.
    sockaddr_in addresses[4] = {};
    ZKR4DiscoverRespPayload payloads[4] = {};
};

TEST_F(Discovery, FindsTheServerOnceWithItsInventory) {
    std::string address;
    ASSERT_TRUE(StartServer({Board(0, 0x10478300, "Tulq4K - 0"), Board(1, 0x10293000, "Fenwy22 - 1")}, &address));
    // Starts at 3 on purpose: without appending, discovery has to begin from 0, so the one nub
    // found gives 1 and not 4.
    int count = 3;
    // Discovery prints what it receives; capturing keeps that out of the test's output.
    testing::internal::CaptureStdout();
    int result = zkr4DiscoverNubs(address.c_str(), 256, 4, addresses, payloads, count, 1, 2, false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(count, 1);  // the query went twice; the nub is listed once
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &addresses[0].sin_addr, text, sizeof text);
    EXPECT_EQ(text, address);
    EXPECT_EQ(ntohs(addresses[0].sin_port), 7777);
    EXPECT_EQ(payloads[0].numBoards, 2u);
    EXPECT_EQ(payloads[0].board[0].boardID, 0x10478300u);
    EXPECT_EQ(payloads[0].board[1].boardNumber, 1u);
    EXPECT_EQ(payloads[0].board[0].boardType, 256u);
    // The description arrives with the nub's address and a colon in front, cut to the 31 bytes
    // that fit before the terminator.
    EXPECT_EQ(std::string(payloads[0].board[1].boardDesc),
              (address + ": Fenwy22 - 1").substr(0, 31));

    // The maximum reached ends discovery at once; appending past it writes nothing.
    int one = 0;
    // The return value is -2 when the list is full, although the nub was found and counted.
    EXPECT_EQ(zkr4DiscoverNubs(address.c_str(), 256, 1, addresses, payloads, one, 1, 1, false), -2);
    EXPECT_EQ(one, 1);
    // A pattern no reply would leave behind: if discovery wrote a second entry, numBoards would no
    // longer read 0x55555555. The list is already full here, as one is still 1 and appending is
    // on.
    std::memset(&payloads[1], 0x55, sizeof payloads[1]);
    EXPECT_EQ(zkr4DiscoverNubs(address.c_str(), 256, 1, addresses, payloads, one, 1, 1, true), -2);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(payloads[1].numBoards, 0x55555555u);
}

TEST_F(Discovery, SilenceAndNamesThatDoNotResolve) {
    int count = 2;
    // Nothing in this test listens there. As appending is on, the count of 2 is kept even though
    // the result is -3.
    EXPECT_EQ(zkr4DiscoverNubs(OwnLoopbackAddress(100).c_str(), 256, 4, addresses, payloads, count, 1, 1, true), -3);
    EXPECT_EQ(count, 2);
    // Names under .invalid are reserved and never resolve. Without appending, the count goes to 0
    // even when no query could be sent.
    EXPECT_EQ(zkr4DiscoverNubs("no-such-host.invalid", 256, 4, addresses, payloads, count, 1, 1, false), -3);
    EXPECT_EQ(count, 0);
    count = 5;
    // An empty list of addresses gives the same result as silence. The last argument is left to
    // its default, which does not append, so 5 becomes 0.
    EXPECT_EQ(zkr4DiscoverNubsOn({}, 256, 4, addresses, payloads, count, 1, 1), -3);
    EXPECT_EQ(count, 0);
    for (const std::string& b : ZKR4BroadcastAddresses())
        EXPECT_NE(b, "0.0.0.0");
}

TEST_F(Discovery, DescriptionsAreCutOnWholeCharacters) {
    // A 12-character address and a 30-byte description: 17 bytes of it fit.
    const std::string address = "127.0.10.123";
    ZKR4NubServerSettings settings;
    // The address is fixed here, as its length decides where the descriptions are cut. No other
    // salt can be tried, so the test is skipped when it is taken.
    settings.bindAddress = address;
    settings.tcpPort = 0;
    // The address and ": " take 14 of the 31 bytes, which leaves 17. The second text has 16
    // letters and then a character of two bytes in UTF-8, so only its first byte would fit.
    backend->boards = {Board(0, 1, "abcdefghijklmnopqrstuvwxyz0123"), Board(1, 2, "abcdefghijklmnop\xC3\xA9xyz")};
    if (!server.Start(settings))
        GTEST_SKIP() << address << ":7777 is in use";
    int count = 0;
    ASSERT_EQ(zkr4DiscoverNubs(address.c_str(), 256, 4, addresses, payloads, count, 1, 1, false), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(payloads[0].board[0].boardDesc), "127.0.10.123: abcdefghijklmnopq");
    // The two-byte character would end at byte 32: it is left out whole.
    EXPECT_EQ(std::string(payloads[0].board[1].boardDesc), "127.0.10.123: abcdefghijklmnop");
}

// Answers each discover query with the given payload.
class Responder {
public:
    // The extra length makes the header claim more data than is sent. The thread starts only after
    // a successful bind, once all it reads is set; callers check Bound before relying on replies.
    Responder(const std::string& address, std::vector<uint8_t> payload, uint32_t dataLengthExtra = 0)
        : mPayload(std::move(payload)), mExtra(dataLengthExtra) {
        mFd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(7777);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        mBound = bind(mFd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        if (mBound)
            mThread = std::thread([this] { Loop(); });
    }
    ~Responder() {
        // The order matters: the flag ends the loop, the join waits for it, and only then is the
        // socket closed, so the thread never polls a closed descriptor. An unbound responder has
        // no thread to join.
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        close(mFd);
    }
    bool Bound() const { return mBound; }

private:
    void Loop() {
        while (!mStop) {
            pollfd p{mFd, POLLIN, 0};
            // The wait of 50 ms limits how long the destructor waits for the thread to see the
            // stop flag when no query arrives.
            if (poll(&p, 1, 50) <= 0)
                continue;
            uint8_t in[9000];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (recvfrom(mFd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length) <= 0)
                continue;
            // Noise first, then the reply.
            sendto(mFd, "hello\n", 6, 0, reinterpret_cast<sockaddr*>(&from), length);
            uint8_t* payload = nullptr;
            std::unique_ptr<ZKR4NubPkt> reply(
                BuildNubBasePacket(2, kNubDiscoverResponse, uint32_t(mPayload.size()), &payload));
            std::memcpy(payload, mPayload.data(), mPayload.size());
            // Taken before the extra is added and before the header is put into network order;
            // after either step dataLength would no longer give the number of bytes to send.
            const size_t bytes = ZKR4_NUB_HEADER_SIZE + reply->hdr.dataLength;
            reply->hdr.dataLength += mExtra;
            NBOifyZKR4NubPkt(reply.get());
            sendto(mFd, reply.get(), bytes, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
    std::vector<uint8_t> mPayload;
    uint32_t mExtra;
    int mFd = -1;
    bool mBound = false;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Lays out a count and then 44 bytes per board, with the ID at offset 8 and the description at 12;
// two boards take 4 + 88 = 92 bytes. The count is given apart from the boards present, so that a
// payload can claim more than it holds. The zero fill ends each description.
std::vector<uint8_t> Payload(uint32_t claimedBoards, uint32_t boardsPresent) {
    std::vector<uint8_t> p(4 + 44 * boardsPresent, 0);
    NubPutU32(p.data(), claimedBoards);
    for (uint32_t i = 0; i < boardsPresent; i++) {
        NubPutU32(&p[4 + 44 * i + 8], 0x10478300 + i);
        std::memcpy(&p[4 + 44 * i + 12], "board", 5);
    }
    return p;
}

TEST_F(Discovery, RepliesClaimingMoreThanTheyHoldAreRefused) {
    const struct {
        // The first row is a sound reply and shows that the responder works; without it the
        // refusals could just as well be silence, which also gives -3.
        uint32_t claimed, present, extra;
        int result;
        int count;
    } cases[] = {
        {2, 2, 0, 0, 1},
        {17, 17, 0, -3, 0},  // more than an inventory holds
        {5, 2, 0, -3, 0},    // more than this payload holds
        {1, 1, 4000, -3, 0}, // a header that claims more data than came
    };
    // Each case gets an address of its own, so a late reply to one cannot be taken for an answer
    // to the next.
    int salt = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.claimed << "/" << c.present << "+" << c.extra);
        std::string address = OwnLoopbackAddress(salt++);
        Responder responder(address, Payload(c.claimed, c.present), c.extra);
        // The skip leaves the whole test, so the remaining cases do not run either.
        if (!responder.Bound())
            GTEST_SKIP() << address << ":7777 is in use";
        int count = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int result = zkr4DiscoverNubs(address.c_str(), 256, 4, addresses, payloads, count, 1, 1, false);
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(count, c.count);
        // The responder sends six bytes of noise before each reply. The printed text proves that
        // they were received, and the first case that discovery goes on to the real reply after
        // them.
        EXPECT_NE(out.find("got packet from " + address + "\npacket is 6 bytes long\nReceived: hello\n"),
                  std::string::npos)
            << out;
    }
    // Payload numbers the IDs upwards from 0x10478300, so board 1 has the next one. The entry
    // comes from the first case, the only one accepted.
    EXPECT_EQ(payloads[0].board[1].boardID, 0x10478301u);
}

TEST(ByteOrder, SixtyFourBitValues) {
    // These two reversed values are what a little-endian host gives; the round trip below holds on
    // either kind.
    EXPECT_EQ(ntohll(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(htonll(0x0807060504030201ull), 0x0102030405060708ull);
    EXPECT_EQ(htonll(ntohll(0xDEADBEEF00C0FFEEull)), 0xDEADBEEF00C0FFEEull);
}

}  // namespace

// zkr4nub: serves this machine's devices to remote clients.
#include "zkr4nubdevicebackend.h"
#include "zkr4nubserver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: zkr4nub [--bind ADDRESS] [--port PORT] [--udp-port PORT] [--no-discovery]\n"
                 "Serves the devices of this machine over the remote device protocol.\n"
                 "  --bind ADDRESS   IPv4 address to listen on (default 127.0.0.1)\n"
                 "  --port PORT      TCP port (default 7474)\n"
                 "  --udp-port PORT  discovery port (default 7777)\n"
                 "  --no-discovery   do not answer discovery datagrams\n");
}

bool ParsePort(const char* text, uint16_t& port) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 65535) return false;
    port = uint16_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ZKR4NubServerSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--bind" && hasValue) {
            settings.bindAddress = argv[++i];
        } else if ((arg == "--port" || arg == "--udp-port") && hasValue) {
            uint16_t& port = arg == "--port" ? settings.tcpPort : settings.udpPort;
            if (!ParsePort(argv[++i], port)) {
                std::fprintf(stderr, "zkr4nub: not a port number: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--no-discovery") {
            settings.discovery = false;
        } else {
            std::fprintf(stderr, "zkr4nub: unknown or incomplete option: %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    ZKR4NubServer server(std::make_shared<ZKR4NubDeviceBackend>());
    std::string error;
    if (!server.Start(settings, &error)) {
        std::fprintf(stderr, "zkr4nub: %s\n", error.c_str());
        return 1;
    }
    std::printf("zkr4nub: serving on %s:%u (discovery %s)\n", settings.bindAddress.c_str(),
                unsigned(server.TcpPort()),
                settings.discovery ? std::to_string(server.UdpPort()).c_str() : "off");
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) pause();
    server.Stop();
    return 0;
}

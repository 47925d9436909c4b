// Ports linked to terminals. The list is a text file beside the device list,
// one "serial port terminal" line per link. Each open link has a reader thread that owns the terminal: it
// passes what arrives to the port and closes the terminal when told to stop.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "simdevice.h"
#include "simuart.h"
#include "vyxplatform.h"

namespace vyxsim {

typedef std::pair<std::string, uint32_t> PortKey;

namespace {


std::map<PortKey, std::string> ReadLinks() {
    std::map<PortKey, std::string> links;
    std::ifstream in(UartLinkListPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string serial, terminal;
        uint32_t port = 0;
        if (fields >> serial >> port >> terminal && port < kNumUarts)
            links[PortKey(serial, port)] = terminal;
    }
    return links;
}

// Opens a terminal raw for the link: -1 when the path is no terminal.
int OpenTerminal(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return -1;
    }
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

struct Link {
    PortKey key;
    std::string terminal;
    int fd = -1;
    std::atomic<bool> stop{false};
    ~Link() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Links {
    std::mutex lock;
    std::condition_variable readersDone;
    int readers = 0;
    std::map<PortKey, std::shared_ptr<Link>> open;
};

Links& TheLinks() {
    static Links* links = new Links;  // readers may outlive static destruction
    return *links;
}

void Reader(std::shared_ptr<Link> link) {
    Links& all = TheLinks();
    uint8_t buffer[256];
    while (!link->stop.load()) {
        pollfd p{link->fd, POLLIN, 0};
        int n = ::poll(&p, 1, 20);
        if (n <= 0 || link->stop.load())
            continue;
        ssize_t got = ::read(link->fd, buffer, sizeof buffer);
        if (got > 0)
            UartReceive(link->key.first, link->key.second, std::vector<uint8_t>(buffer, buffer + got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            ::poll(nullptr, 0, 20);  // far end closed: wait for it to come back or for stop
    }
    link.reset();
    std::lock_guard<std::mutex> g(all.lock);
    all.readers--;
    all.readersDone.notify_all();
}

void StopLocked(Links& all, const PortKey& key) {
    auto it = all.open.find(key);
    if (it == all.open.end())
        return;
    it->second->stop.store(true);
    all.open.erase(it);
}

// The open link of a port as the list has it now, opened with its reader
// when needed; null when the port has no link or its terminal cannot be
// opened. Called with the links locked.
std::shared_ptr<Link> CurrentLink(Links& all, const std::string& serial, uint32_t port) {
    // The list is small and the deck's traffic is light: it is read for every
    // byte, so a change made by another process counts from the next byte.
    std::map<PortKey, std::string> list = ReadLinks();
    PortKey key(serial, port);
    auto listed = list.find(key);
    auto open = all.open.find(key);
    if (open != all.open.end() && (listed == list.end() || listed->second != open->second->terminal)) {
        StopLocked(all, key);
        open = all.open.end();
    }
    if (listed == list.end())
        return nullptr;
    if (open != all.open.end())
        return open->second;
    int fd = OpenTerminal(listed->second);
    if (fd < 0)
        return nullptr;
    std::shared_ptr<Link> link = std::make_shared<Link>();
    link->key = key;
    link->terminal = listed->second;
    link->fd = fd;
    all.readers++;
    std::thread(Reader, link).detach();
    all.open.emplace(key, link);
    return link;
}

}  // namespace

// Opens the link of a port that has one. Called with the device locked.
void UartLinkPrepare(const std::string& serial, uint32_t port) {
    Links& all = TheLinks();
    std::lock_guard<std::mutex> g(all.lock);
    CurrentLink(all, serial, port);
}

// Sends a byte to the terminal of a port that has a link; false when the
// port has none. Called with the device locked.
bool UartLinkSend(const std::string& serial, uint32_t port, uint8_t byte) {
    Links& all = TheLinks();
    std::lock_guard<std::mutex> g(all.lock);
    std::shared_ptr<Link> link = CurrentLink(all, serial, port);
    if (!link)
        return false;  // a link whose terminal is gone loses the byte as well
    ssize_t w;
    do
        w = ::write(link->fd, &byte, 1);
    while (w < 0 && errno == EINTR);
    return true;
}

std::string UartLinkListPath() { return vyxplatform::MapFolder("~/Library/Preferences/Vyx/simuarts.conf"); }

bool SetUartTerminal(const std::string& serial, uint32_t port, const std::string& terminal, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (port >= kNumUarts)
        return fail("port must be 0 to " + std::to_string(kNumUarts - 1));
    if (!terminal.empty()) {
        if (terminal[0] != '/' || terminal.find_first_of(" \t\n") != std::string::npos)
            return fail("'" + terminal + "' is no terminal path");
        int fd = OpenTerminal(terminal);
        if (fd < 0)
            return fail("'" + terminal + "' is no terminal that can be opened");
        ::close(fd);
    }
    std::map<PortKey, std::string> links = ReadLinks();
    if (terminal.empty())
        links.erase(PortKey(serial, port));
    else
        links[PortKey(serial, port)] = terminal;
    std::string path = UartLinkListPath();
    std::string why = MakeFolderOf(path);
    if (!why.empty())
        return fail(why);
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& l : links)
            out << l.first.first << ' ' << l.first.second << ' ' << l.second << '\n';
        if (!out.flush())
            return fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path + ": " + std::strerror(errno));
    return true;
}

std::string UartTerminal(const std::string& serial, uint32_t port) {
    std::map<PortKey, std::string> links = ReadLinks();
    auto it = links.find(PortKey(serial, port));
    return it == links.end() ? std::string() : it->second;
}

void CloseUartLinks() {
    Links& all = TheLinks();
    std::unique_lock<std::mutex> g(all.lock);
    for (auto& l : all.open)
        l.second->stop.store(true);
    all.open.clear();
    all.readersDone.wait(g, [&all] { return all.readers == 0; });
}

}  // namespace vyxsim

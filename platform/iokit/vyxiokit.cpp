// IOKit stand-in over the simulated driver. Objects are process-local handles
// that are never reused, so a stale handle fails instead of reaching another
// object.
#include "vyxiokit.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "vyxiokittest.h"
#include "vyxsimdriver.h"

struct VyxMatchingDictionary {
    std::string className;
};

namespace {

const mach_port_t kMasterPort = 0x103;
const mach_port_t kTaskPort = 0x203;

struct Service {
    std::string serial;
};
struct Iterator {
    std::vector<std::string> serials;
    size_t next = 0;
};
struct Connection {
    std::shared_ptr<vyxsim::UserClient> client;
};

struct ObjectTable {
    std::mutex lock;
    uint32_t nextHandle = 0x1001;
    std::map<uint32_t, Service> services;
    std::map<uint32_t, Iterator> iterators;
    std::map<uint32_t, Connection> connections;

    uint32_t NewHandle() { return nextHandle++; }
};

ObjectTable& Table() {
    static ObjectTable* table = new ObjectTable;  // outlives static destructors that close connections
    return *table;
}

struct Counters {
    std::atomic<uint64_t> calls[64];
    std::atomic<uint64_t> opens{0};
    std::atomic<uint64_t> matches{0};
};
Counters& Counts() {
    static Counters* c = new Counters();
    return *c;
}

std::atomic<VyxIOKitCallHook> gHook{nullptr};
std::atomic<void*> gHookContext{nullptr};
std::atomic<uint32_t> gBusy{0};
std::atomic<kern_return_t> gBusyGetResult{0};
std::atomic<kern_return_t> gBusyWaitResult{0};
std::atomic<kern_return_t> gMasterPortResult{0};

std::vector<std::string> MatchingSerials(const std::string& className) {
    std::vector<std::string> serials;
    if (className != vyxsim::DriverClassName())
        return serials;
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(true))
        serials.push_back(d.serial);
    return serials;
}

uint32_t NewIterator(std::vector<std::string> serials) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t h = t.NewHandle();
    t.iterators[h].serials = std::move(serials);
    return h;
}

std::shared_ptr<vyxsim::UserClient> ClientOf(io_connect_t connection) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.connections.find(connection);
    return it == t.connections.end() ? nullptr : it->second.client;
}

kern_return_t Dispatch(io_connect_t connection, uint32_t selector, const uint64_t* input, uint32_t inputCnt,
                       const void* inputStruct, size_t inputStructCnt, uint64_t* output, uint32_t* outputCnt,
                       void* outputStruct, size_t* outputStructCnt) {
    std::shared_ptr<vyxsim::UserClient> client = ClientOf(connection);
    if (!client)
        return kIOReturnNotOpen;
    if (selector < 64)
        Counts().calls[selector]++;
    if (VyxIOKitCallHook hook = gHook.load()) {
        VyxIOKitCall call{connection, selector, input, inputCnt, inputStruct, inputStructCnt,
                          output, outputCnt, outputStruct, outputStructCnt};
        kern_return_t result = 0;
        if (hook(gHookContext.load(), call, &result))
            return result;
    }
    return client->Call(selector, input, inputCnt, inputStruct, inputStructCnt, output, outputCnt, outputStruct,
                        outputStructCnt);
}

}  // namespace

// Notification ports --------------------------------------------------------

namespace {
struct Notification {
    bool arrival;
    std::string className;
    IOServiceMatchingCallback callback;
    void* refCon;
    std::set<std::string> known;
};
}  // namespace

struct VyxNotificationPort {
    int fd = -1;
    std::vector<Notification> notifications;
};

extern "C" {

mach_port_t mach_task_self(void) { return kTaskPort; }

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort) {
    kern_return_t r = gMasterPortResult.load();
    if (masterPort)
        *masterPort = r == 0 ? kMasterPort : MACH_PORT_NULL;
    return masterPort ? r : KERN_INVALID_ARGUMENT;
}

kern_return_t IOKitGetBusyState(mach_port_t, uint32_t* busyState) {
    if (!busyState)
        return kIOReturnBadArgument;
    kern_return_t r = gBusyGetResult.load();
    *busyState = r == 0 ? gBusy.load() : 0;
    return r;
}

kern_return_t IOKitWaitQuiet(mach_port_t, mach_timespec_t*) {
    return gBusy.load() ? gBusyWaitResult.load() : kIOReturnSuccess;
}

CFMutableDictionaryRef IOServiceMatching(const char* className) {
    VyxMatchingDictionary* d = new VyxMatchingDictionary;
    d->className = className ? className : "";
    return d;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
    std::unique_ptr<const VyxMatchingDictionary> owned(matching);
    Counts().matches++;
    if (!existing)
        return kIOReturnBadArgument;
    *existing = 0;
    if (masterPort != kMasterPort && masterPort != kIOMasterPortDefault)
        return kIOReturnBadArgument;
    if (!matching)
        return kIOReturnBadArgument;
    *existing = NewIterator(MatchingSerials(matching->className));
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.iterators.find(iterator);
    if (it == t.iterators.end() || it->second.next >= it->second.serials.size())
        return 0;
    uint32_t h = t.NewHandle();
    t.services[h].serial = it->second.serials[it->second.next++];
    return h;
}

void IOIteratorReset(io_iterator_t iterator) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.iterators.find(iterator);
    if (it != t.iterators.end())
        it->second.next = 0;
}

kern_return_t IOObjectRelease(io_object_t object) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    if (t.services.erase(object) || t.iterators.erase(object))
        return kIOReturnSuccess;
    return kIOReturnBadArgument;
}

kern_return_t IORegistryEntryGetName(io_service_t service, char name[128]) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.services.find(service);
    if (it == t.services.end() || !name)
        return kIOReturnBadArgument;
    std::strncpy(name, it->second.serial.c_str(), 127);
    name[127] = 0;
    return kIOReturnSuccess;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, uint32_t type, io_connect_t* connect) {
    Counts().opens++;
    if (!connect)
        return kIOReturnBadArgument;
    *connect = 0;
    std::string serial;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.services.find(service);
        if (it == t.services.end())
            return kIOReturnBadArgument;
        serial = it->second.serial;
    }
    if (type != 0)
        return kIOReturnBadArgument;
    std::unique_ptr<vyxsim::UserClient> client;
    kern_return_t r = vyxsim::OpenUserClient(serial, &client);
    if (r != 0)
        return r;
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t h = t.NewHandle();
    t.connections[h].client = std::shared_ptr<vyxsim::UserClient>(client.release());
    *connect = h;
    return kIOReturnSuccess;
}

kern_return_t IOServiceClose(io_connect_t connect) {
    std::shared_ptr<vyxsim::UserClient> client;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.connections.find(connect);
        if (it == t.connections.end())
            return kIOReturnBadArgument;
        client = std::move(it->second.client);
        t.connections.erase(it);
    }
    return kIOReturnSuccess;  // a call still in flight keeps its client until it returns
}

kern_return_t IOConnectCallScalarMethod(io_connect_t connection, uint32_t selector, const uint64_t* input,
                                        uint32_t inputCnt, uint64_t* output, uint32_t* outputCnt) {
    return Dispatch(connection, selector, input, inputCnt, nullptr, 0, output, outputCnt, nullptr, nullptr);
}

kern_return_t IOConnectCallStructMethod(io_connect_t connection, uint32_t selector, const void* inputStruct,
                                        size_t inputStructCnt, void* outputStruct, size_t* outputStructCnt) {
    return Dispatch(connection, selector, nullptr, 0, inputStruct, inputStructCnt, nullptr, nullptr, outputStruct,
                    outputStructCnt);
}

kern_return_t IOConnectCallMethod(io_connect_t connection, uint32_t selector, const uint64_t* input,
                                  uint32_t inputCnt, const void* inputStruct, size_t inputStructCnt,
                                  uint64_t* output, uint32_t* outputCnt, void* outputStruct,
                                  size_t* outputStructCnt) {
    return Dispatch(connection, selector, input, inputCnt, inputStruct, inputStructCnt, output, outputCnt,
                    outputStruct, outputStructCnt);
}

kern_return_t IOConnectMapMemory(io_connect_t connect, uint32_t memoryType, task_port_t,
                                 mach_vm_address_t* atAddress, mach_vm_size_t* ofSize, IOOptionBits) {
    std::shared_ptr<vyxsim::UserClient> client = ClientOf(connect);
    if (atAddress)
        *atAddress = 0;
    if (ofSize)
        *ofSize = 0;
    if (!client)
        return kIOReturnNotOpen;
    if (!atAddress || !ofSize)
        return kIOReturnBadArgument;
    void* address = nullptr;
    size_t length = 0;
    kern_return_t r = client->Map(memoryType, &address, &length);
    if (r == 0) {
        *atAddress = reinterpret_cast<uintptr_t>(address);
        *ofSize = length;
    }
    return r;
}

kern_return_t IOConnectUnmapMemory(io_connect_t connect, uint32_t, task_port_t, mach_vm_address_t) {
    // Mappings belong to the device's process-wide view and stay valid.
    return ClientOf(connect) ? kIOReturnSuccess : kIOReturnNotOpen;
}

IONotificationPortRef IONotificationPortCreate(mach_port_t) {
    VyxNotificationPort* port = new VyxNotificationPort;
    port->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (port->fd >= 0) {
        std::string path = vyxsim::ConfigPath();
        std::string folder = path.substr(0, path.rfind('/'));
        inotify_add_watch(port->fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE);
    }
    return port;
}

void IONotificationPortDestroy(IONotificationPortRef notify) {
    if (!notify)
        return;
    if (notify->fd >= 0)
        close(notify->fd);
    delete notify;
}

int IONotificationPortGetFileDescriptor(IONotificationPortRef notify) { return notify ? notify->fd : -1; }

int IONotificationPortDispatch(IONotificationPortRef notify) {
    if (!notify)
        return 0;
    if (notify->fd >= 0) {
        char buffer[4096];
        while (read(notify->fd, buffer, sizeof buffer) > 0) {
        }
    }
    int ran = 0;
    for (Notification& n : notify->notifications) {
        std::vector<std::string> now = MatchingSerials(n.className);
        std::set<std::string> current(now.begin(), now.end());
        std::vector<std::string> changed;
        if (n.arrival) {
            for (const std::string& s : now)
                if (!n.known.count(s))
                    changed.push_back(s);
        } else {
            for (const std::string& s : n.known)
                if (!current.count(s))
                    changed.push_back(s);
        }
        n.known = current;
        if (changed.empty())
            continue;
        io_iterator_t it = NewIterator(changed);
        n.callback(n.refCon, it);
        IOObjectRelease(it);
        ran++;
    }
    return ran;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification) {
    std::unique_ptr<const VyxMatchingDictionary> owned(matching);
    if (!notifyPort || !notificationType || !matching || !callback || !notification)
        return kIOReturnBadArgument;
    Notification n;
    if (std::strcmp(notificationType, kIOFirstMatchNotification) == 0)
        n.arrival = true;
    else if (std::strcmp(notificationType, kIOTerminatedNotification) == 0)
        n.arrival = false;
    else
        return kIOReturnUnsupported;
    n.className = matching->className;
    n.callback = callback;
    n.refCon = refCon;
    std::vector<std::string> now = MatchingSerials(n.className);
    n.known.insert(now.begin(), now.end());
    *notification = NewIterator(n.arrival ? now : std::vector<std::string>());
    notifyPort->notifications.push_back(std::move(n));
    return kIOReturnSuccess;
}

}  // extern "C"

void VyxIOKitSetCallHook(VyxIOKitCallHook hook, void* context) {
    gHookContext.store(context);
    gHook.store(hook);
}

uint64_t VyxIOKitCallCount(uint32_t selector) { return selector < 64 ? Counts().calls[selector].load() : 0; }
uint64_t VyxIOKitOpenCount() { return Counts().opens.load(); }
uint64_t VyxIOKitMatchCount() { return Counts().matches.load(); }
void VyxIOKitResetCounts() {
    for (auto& c : Counts().calls)
        c = 0;
    Counts().opens = 0;
    Counts().matches = 0;
}

void VyxIOKitSetBusState(uint32_t busy, kern_return_t getResult, kern_return_t waitResult) {
    gBusy = busy;
    gBusyGetResult = getResult;
    gBusyWaitResult = waitResult;
}

void VyxIOKitSetMasterPortResult(kern_return_t result) { gMasterPortResult = result; }

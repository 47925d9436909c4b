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

#include "simmodels.h"
#include "vyxiokittest.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"
#include "zkr4userclient.h"

namespace {

const mach_port_t kMasterPort = 0x103;
const mach_port_t kTaskPort = 0x203;

// A registry entry of a device: its service (level 0), the PCI device it
// sits on (1) and that device's bridge (2).
struct Service {
    std::string serial;
    int level = 0;
};
const int kTopLevel = 2;

// A registered general-interest callback. Once it has fired or its port is destroyed, callback is
// null and the entry remains just so that its handle can still be released.
struct Interest {
    VyxNotificationPort* port;
    std::string serial;
    uint32_t deviceID;  // the model the service had: another model under the serial is another service
    IOServiceInterestCallback callback;
    void* refCon;
    io_service_t service;  // held by the notification
};
// A snapshot of serials taken at creation; service handles are made one by one as IOIteratorNext
// reaches them.
struct Iterator {
    std::vector<std::string> serials;
    size_t next = 0;
};
struct Connection {
    std::shared_ptr<vyxsim::UserClient> client;
};

// Live objects by handle, under one lock. Handles come from one counter, so a number names one
// kind of object, except that a matching notification has its handle in both matchings and
// iterators. The mutex is not recursive: NewService, NewIterator, ServiceOf and ClientOf take it
// themselves and must be called without it.
struct ObjectTable {
    std::mutex lock;
    uint32_t nextHandle = 0x1001;
    std::map<uint32_t, Service> services;
    std::map<uint32_t, Iterator> iterators;
    std::map<uint32_t, Connection> connections;
    std::map<uint32_t, Interest> interests;
    std::map<uint32_t, VyxNotificationPort*> matchings;  // armed matching notifications

    // The caller must hold lock. Counting from 0x1001 leaves 0 free to mean no object.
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
    // The parentheses value-initialize the struct, so calls starts at zero; before C++20 a plain
    // new Counters would leave those atomics uninitialized.
    static Counters* c = new Counters();
    return *c;
}

std::atomic<VyxIOKitCallHook> gHook{nullptr};
std::atomic<void*> gHookContext{nullptr};
// Set through VyxIOKitSetBusState and the two result setters. The default of 0 means not busy and
// success.
std::atomic<uint32_t> gBusy{0};
std::atomic<kern_return_t> gBusyGetResult{0};
std::atomic<kern_return_t> gBusyWaitResult{0};
std::atomic<kern_return_t> gMasterPortResult{0};
std::atomic<kern_return_t> gInterestResult{0};

// The driver class of each model's service.
std::string ModelClassName(uint32_t deviceID) {
    // Models that share a driver class map to one suffix: fenwy1, fenwy88 and fenwy44 all give
    // Fenwy. A model absent from this table falls back to its family name, and an ID without a
    // model to Unknown.
    static const std::map<std::string, const char*> kModelClasses = {
        {"fenwy1", "Fenwy"},          {"fenwy22", "Fenwy22"},      {"fenwy24", "Fenwy24"},
        {"fenwy3g", "Fenwy3G"},       {"fenwy88", "Fenwy"},        {"fenwy44", "Fenwy"},
        {"tulq4k", "Tulq4K"},         {"tulq4kufc", "Tulq4K"},     {"tulqexpress", "TulqExpress"},
        {"tulqxt", "TulqXT"},         {"pelm3", "Pelm3"},          {"pelm3g", "Pelm3G"},
        {"pelm3gquad", "Pelm3GQuad"}, {"pelm4", "Pelm4"},          {"pelm4ufc", "Pelm4"},
        {"pelmwovplus", "PelmWovPlus"}, {"pelmwiv", "PelmWiv"},    {"pelmwivdvi", "PelmWiv"},
        {"pelmwivt", "PelmWiv"},      {"plinq", "Plinq"}};
    const vyxsim::SimModel* m = vyxsim::ModelByID(deviceID);
    std::string suffix = m ? m->family : "Unknown";
    if (m) {
        auto it = kModelClasses.find(m->name);
        if (it != kModelClasses.end())
            suffix = it->second;
    }
    return std::string(kZKR4DriverModelClassPrefix) + suffix;
}

// Asks for the device list on each call, so the answer follows what is installed now. Returns 0
// when the serial is not listed.
uint32_t DeviceIDOf(const std::string& serial) {
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(false))
        if (d.serial == serial)
            return d.deviceID;
    return 0;
}

// The class of an entry and the classes it derives from, most derived first.
std::vector<std::string> ClassChain(const Service& s) {
    switch (s.level) {
    case 0:
        // The model is looked up now, not stored in the handle, so the class of an old handle
        // changes if another model takes over its serial.
        return {ModelClassName(DeviceIDOf(s.serial)), kZKR4DriverServiceClassName, "IOService"};
    case 1:
        return {"IOPCIDevice", "IOService"};
    default:
        return {"IOPCI2PCIBridge", "IOPCIBridge", "IOService"};
    }
}

// Reads the class name, the one matching key supported here. A missing name or one that does not
// fit the buffer gives an empty string, which MatchingServices treats as matching nothing.
std::string ProviderClass(CFDictionaryRef matching) {
    CFStringRef name = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR(kIOProviderClassKey)));
    char text[256] = "";
    if (!name || !CFStringGetCString(name, text, sizeof text, kCFStringEncodingASCII))
        return std::string();
    return text;
}

// A published service as notifications tell them apart: a serial that now
// names another model is a service that went and another that came.
typedef std::pair<std::string, uint32_t> ServiceIdentity;

// Compares the class with each listed device's level-0 chain, so a base class matches too:
// IOService matches every listed device, while IOPCIDevice matches none, since parent entries are
// not searched.
std::vector<ServiceIdentity> MatchingServices(const std::string& className) {
    std::vector<ServiceIdentity> services;
    if (className.empty())
        return services;
    for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(true)) {
        Service s{d.serial, 0};
        std::vector<std::string> chain = ClassChain(s);
        if (std::find(chain.begin(), chain.end(), className) != chain.end())
            services.push_back({d.serial, d.deviceID});
    }
    return services;
}

std::vector<std::string> MatchingSerials(const std::string& className) {
    std::vector<std::string> serials;
    for (const ServiceIdentity& s : MatchingServices(className))
        serials.push_back(s.first);
    return serials;
}

uint32_t NewService(const std::string& serial, int level) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t h = t.NewHandle();
    t.services[h] = Service{serial, level};
    return h;
}

// Copies the entry out under the lock so callers can work without it. False for a handle that is
// stale or names an iterator, connection or notification.
bool ServiceOf(io_object_t entry, Service* out) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.services.find(entry);
    if (it == t.services.end())
        return false;
    *out = it->second;
    return true;
}

// A dictionary handed to a call that consumes it.
struct Consumed {
    // Declared first in the consuming calls, so error returns release the dictionary too.
    explicit Consumed(CFDictionaryRef d) : dictionary(d) {}
    ~Consumed() {
        if (dictionary)
            CFRelease(dictionary);
    }
    CFDictionaryRef dictionary;
};

uint32_t NewIterator(std::vector<std::string> serials) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t h = t.NewHandle();
    t.iterators[h].serials = std::move(serials);
    return h;
}

// Returns a reference of its own, so the client can be called after the lock is gone.
std::shared_ptr<vyxsim::UserClient> ClientOf(io_connect_t connection) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.connections.find(connection);
    return it == t.connections.end() ? nullptr : it->second.client;
}

// The three IOConnectCall functions end here. A call is counted before the hook runs, so
// intercepted calls count too; one on an unknown connection does not. Selectors of 64 and above
// are forwarded but not counted.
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
// One armed matching notification. known holds the services seen at registration or at the last
// dispatch, and the next dispatch reports the difference.
struct Notification {
    uint32_t handle;
    bool arrival;
    std::string className;
    IOServiceMatchingCallback callback;
    void* refCon;
    std::set<ServiceIdentity> known;
};
void DispatchPort(void* port);
}  // namespace

struct VyxNotificationPort {
    int fd = -1;
    const uint64_t* changes = nullptr;  // the device list's change counter
    CFRunLoopSourceRef source = nullptr;
    std::vector<Notification> notifications;
};

namespace {
void DispatchPort(void* port) { IONotificationPortDispatch(static_cast<IONotificationPortRef>(port)); }
}  // namespace

extern "C" {

mach_port_t mach_task_self(void) { return kTaskPort; }

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort) {
    kern_return_t r = gMasterPortResult.load();
    // A failing result also hands back a null port. A null pointer gives KERN_INVALID_ARGUMENT
    // whatever result is set.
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

// Does not wait and ignores the timeout: a busy bus gives the set result at once, which is success
// unless changed.
kern_return_t IOKitWaitQuiet(mach_port_t, mach_timespec_t*) {
    return gBusy.load() ? gBusyWaitResult.load() : kIOReturnSuccess;
}

CFMutableDictionaryRef IOServiceMatching(const char* className) {
    if (!className)
        return nullptr;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, nullptr, nullptr);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, className, kCFStringEncodingASCII);
    CFDictionarySetValue(d, CFSTR(kIOProviderClassKey), name);
    CFRelease(name);
    return d;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
    Consumed owned(matching);
    Counts().matches++;
    if (!existing)
        return kIOReturnBadArgument;
    *existing = 0;
    if (masterPort != kMasterPort && masterPort != kIOMasterPortDefault)
        return kIOReturnBadArgument;
    if (!matching)
        return kIOReturnBadArgument;
    *existing = NewIterator(MatchingSerials(ProviderClass(matching)));
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.iterators.find(iterator);
    if (it == t.iterators.end() || it->second.next >= it->second.serials.size())
        return 0;
    // Each step creates a new level-0 service handle that the caller must release. After
    // IOIteratorReset the same device comes back under a different handle.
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

// The order of lookups matters for a matching notification, whose handle is also an iterator:
// erasing just the iterator would leave the callback armed. After its port is destroyed the handle
// is gone from matchings, and the last lookup frees the iterator. Connections are not released
// here but through IOServiceClose.
kern_return_t IOObjectRelease(io_object_t object) {
    ObjectTable& t = Table();
    std::unique_lock<std::mutex> g(t.lock);
    auto interest = t.interests.find(object);
    if (interest != t.interests.end()) {
        t.services.erase(interest->second.service);
        t.interests.erase(interest);
        return kIOReturnSuccess;
    }
    auto matching = t.matchings.find(object);
    if (matching != t.matchings.end()) {
        std::vector<Notification>& list = matching->second->notifications;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [object](const Notification& n) { return n.handle == object; }),
                   list.end());
        t.matchings.erase(matching);
        t.iterators.erase(object);
        return kIOReturnSuccess;
    }
    if (t.services.erase(object) || t.iterators.erase(object))
        return kIOReturnSuccess;
    return kIOReturnBadArgument;
}

kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name) {
    Service s;
    if (!name || !ServiceOf(entry, &s))
        return kIOReturnBadArgument;
    std::string className = ClassChain(s).front();
    // sizeof uses the type because name is a pointer here. strncpy leaves a name that fills the
    // space unterminated, hence the next line.
    std::strncpy(name, className.c_str(), sizeof(io_name_t) - 1);
    name[sizeof(io_name_t) - 1] = 0;
    return kIOReturnSuccess;
}

// Walks from the service (0) to the PCI device (1) and the bridge (2), where it stops with
// kIOReturnNoDevice. Each call makes a new handle for the caller to release; asking twice for the
// same parent gives two.
kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                            io_registry_entry_t* parent) {
    if (!parent)
        return kIOReturnBadArgument;
    *parent = 0;
    Service s;
    if (!plane || std::strcmp(plane, kIOServicePlane) != 0 || !ServiceOf(entry, &s))
        return kIOReturnBadArgument;
    if (s.level >= kTopLevel)
        return kIOReturnNoDevice;
    *parent = NewService(s.serial, s.level + 1);
    return kIOReturnSuccess;
}

boolean_t IOObjectConformsTo(io_object_t object, const io_name_t className) {
    Service s;
    if (!className || !ServiceOf(object, &s))
        return false;
    std::vector<std::string> chain = ClassChain(s);
    return std::find(chain.begin(), chain.end(), className) != chain.end();
}

// Knows a single property, the serial number, and just on the service itself; anything else gives
// null. The caller owns the returned string.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits) {
    Service s;
    char name[64] = "";
    if (!key || !ServiceOf(entry, &s) || s.level != 0 ||
        !CFStringGetCString(key, name, sizeof name, kCFStringEncodingASCII) ||
        std::strcmp(name, kZKR4DriverSerialNumberKey) != 0)
        return nullptr;
    return CFStringCreateWithCString(allocator, s.serial.c_str(), kCFStringEncodingASCII);
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, uint32_t type, io_connect_t* connect) {
    Counts().opens++;
    if (!connect)
        return kIOReturnBadArgument;
    *connect = 0;
    // The serial is copied so that the lock is not held while the client is being opened.
    std::string serial;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.services.find(service);
        if (it == t.services.end() || it->second.level != 0)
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
    // Declared outside the locked block so that, if this was the last reference, the client is
    // destroyed after the lock is released.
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
    // Outputs are cleared first, so a failed call does not leave an old address or size behind.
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
        // The folder is watched rather than the file, because a watch follows the file itself and
        // would be lost when another file is renamed over it. For a path of /a/b/c the folder is
        // /a/b. Changes to other files there also wake the port; the dispatch then finds no
        // difference and runs nothing.
        std::string folder = path.substr(0, path.rfind('/'));
        vyxplatform::MakeFolders(folder, 0700);  // the folder must exist to be watched
        inotify_add_watch(port->fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE);
    }
    port->changes = vyxsim::DeviceListChangeCounter();
    // If inotify failed, fd is -1 and the run loop does not poll the source; the port can still be
    // dispatched by a direct call.
    port->source = VyxCFRunLoopSourceCreateForDescriptor(port->fd, DispatchPort, port);
    return port;
}

void IONotificationPortDestroy(IONotificationPortRef notify) {
    if (!notify)
        return;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        // Their objects stay valid for release but never fire again.
        for (auto& entry : t.interests) {
            if (entry.second.port == notify) {
                entry.second.port = nullptr;
                entry.second.callback = nullptr;
            }
        }
        // Without this a later IOObjectRelease would follow the matching's pointer into the
        // deleted port.
        for (const Notification& n : notify->notifications)
            t.matchings.erase(n.handle);
    }
    if (notify->fd >= 0)
        close(notify->fd);
    // A run loop that still holds the source keeps it, but it no longer reaches the port.
    CFRunLoopSourceInvalidate(notify->source);
    CFRelease(notify->source);
    delete notify;
}

int IONotificationPortGetFileDescriptor(IONotificationPortRef notify) { return notify ? notify->fd : -1; }

const uint64_t* VyxIONotificationPortChangeCounter(IONotificationPortRef notify) {
    return notify && notify->fd >= 0 ? notify->changes : nullptr;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify) {
    return notify ? notify->source : nullptr;
}

// Works out what changed by comparing the device list with what each notification last knew, and
// returns the number of callbacks run. Callbacks run without the table lock, as they may open,
// release or register objects, which takes it.
int IONotificationPortDispatch(IONotificationPortRef notify) {
    if (!notify)
        return 0;
    if (notify->fd >= 0) {
        char buffer[4096];
        // The events' contents are ignored; they just wake the port. The descriptor is
        // non-blocking, so read ends the loop once the queue is empty, and later events wake the
        // port again.
        while (read(notify->fd, buffer, sizeof buffer) > 0) {
        }
    }
    std::vector<ServiceIdentity> plugged = MatchingServices(kZKR4DriverServiceClassName);
    std::set<ServiceIdentity> present(plugged.begin(), plugged.end());
    int ran = 0;

    // Services that went tell their general-interest notifications first.
    std::vector<uint32_t> interests;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        // Handles are collected first and looked up again before each callback, since a callback
        // may change the map.
        for (const auto& entry : t.interests)
            if (entry.second.port == notify && !present.count({entry.second.serial, entry.second.deviceID}))
                interests.push_back(entry.first);
    }
    for (uint32_t handle : interests) {
        Interest interest;
        {
            ObjectTable& t = Table();
            std::lock_guard<std::mutex> g(t.lock);
            auto it = t.interests.find(handle);
            if (it == t.interests.end() || it->second.callback == nullptr)
                continue;  // released by an earlier callback
            interest = it->second;
            it->second.callback = nullptr;  // a service terminates once
        }
        interest.callback(interest.refCon, interest.service, kIOMessageServiceIsTerminated, nullptr);
        ran++;
    }

    std::vector<uint32_t> handles;
    // Taken up front, so notifications added by a callback wait for the next dispatch.
    for (const Notification& n : notify->notifications)
        handles.push_back(n.handle);
    for (uint32_t handle : handles) {
        auto found = std::find_if(notify->notifications.begin(), notify->notifications.end(),
                                  [handle](const Notification& n) { return n.handle == handle; });
        if (found == notify->notifications.end())
            continue;  // released by an earlier callback
        Notification& n = *found;
        std::vector<ServiceIdentity> now = MatchingServices(n.className);
        std::set<ServiceIdentity> current(now.begin(), now.end());
        std::vector<std::string> changed;
        // A serial that changes from model 1 to model 2 makes a different pair, so an arrival
        // notification reports it as new and a termination one reports it as gone.
        if (n.arrival) {
            for (const ServiceIdentity& s : now)
                if (!n.known.count(s))
                    changed.push_back(s.first);
        } else {
            for (const ServiceIdentity& s : n.known)
                if (!current.count(s))
                    changed.push_back(s.first);
        }
        // Updated before the callback, so a dispatch from within the callback does not report the
        // same change twice.
        n.known = current;
        if (changed.empty())
            continue;
        IOServiceMatchingCallback callback = n.callback;
        void* refCon = n.refCon;
        // A temporary iterator, separate from the one returned at registration. The callback must
        // take its services before returning; the handles it got stay its own to release.
        io_iterator_t it = NewIterator(changed);
        callback(refCon, it);  // may add or release notifications: n is not used after this
        // If the callback already released the iterator this just fails, as handles are not
        // reused.
        IOObjectRelease(it);
        ran++;
    }
    return ran;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification) {
    Consumed owned(matching);
    if (!notifyPort || !notificationType || !matching || !callback || !notification)
        return kIOReturnBadArgument;
    Notification n;
    if (std::strcmp(notificationType, kIOFirstMatchNotification) == 0 ||
        std::strcmp(notificationType, kIOMatchedNotification) == 0)
        n.arrival = true;
    else if (std::strcmp(notificationType, kIOTerminatedNotification) == 0)
        n.arrival = false;
    else
        return kIOReturnUnsupported;
    n.className = ProviderClass(matching);
    n.callback = callback;
    n.refCon = refCon;
    std::vector<ServiceIdentity> now = MatchingServices(n.className);
    // Services present now are recorded for both kinds, so the callback reports later changes
    // only. For arrivals the returned iterator lists those services; for terminations it starts
    // empty. Reading it to the end is not needed to arm the notification.
    n.known.insert(now.begin(), now.end());
    std::vector<std::string> serials;
    if (n.arrival)
        for (const ServiceIdentity& service : now)
            serials.push_back(service.first);
    // One handle serves as the iterator returned to the caller and as the key that IOObjectRelease
    // uses to disarm the notification.
    n.handle = NewIterator(serials);
    *notification = n.handle;
    {
        ObjectTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        t.matchings[n.handle] = notifyPort;
    }
    notifyPort->notifications.push_back(std::move(n));
    return kIOReturnSuccess;
}

kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refCon, io_object_t* notification) {
    if (notification)
        *notification = 0;
    if (!notifyPort || !interestType || !callback || !notification)
        return kIOReturnBadArgument;
    if (std::strcmp(interestType, kIOGeneralInterest) != 0)
        return kIOReturnUnsupported;
    Service s;
    if (!ServiceOf(service, &s))
        return kIOReturnBadArgument;
    if (kern_return_t r = gInterestResult.load())
        return r;
    // A handle of its own, so the callback still gets a valid service after the caller releases
    // the one passed in. NewService takes the table lock, so it must come before the lock below.
    uint32_t held = NewService(s.serial, s.level);
    // The serial identifies the device at any level, so interest in a PCI device or bridge also
    // ends with the driver's service.
    const uint32_t deviceID = DeviceIDOf(s.serial);
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t h = t.NewHandle();
    t.interests[h] = Interest{notifyPort, s.serial, deviceID, callback, refCon, held};
    *notification = h;
    return kIOReturnSuccess;
}

}  // extern "C"

void VyxIOKitSetCallHook(VyxIOKitCallHook hook, void* context) {
    // The context goes in first, so a call that sees the new hook does not pair it with the
    // context from before.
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

// With busy at 2 and getResult at 0, IOKitGetBusyState reports 2; a nonzero getResult is returned
// with a state of 0. waitResult applies only while busy is nonzero.
void VyxIOKitSetBusState(uint32_t busy, kern_return_t getResult, kern_return_t waitResult) {
    gBusy = busy;
    gBusyGetResult = getResult;
    gBusyWaitResult = waitResult;
}

void VyxIOKitSetMasterPortResult(kern_return_t result) { gMasterPortResult = result; }

// A nonzero result makes IOServiceAddInterestNotification fail once its arguments have passed
// their checks.
void VyxIOKitSetInterestResult(kern_return_t result) { gInterestResult = result; }

// Works at every level, since parent entries carry the serial too. Longer serials are cut to 127
// characters.
kern_return_t VyxIOKitGetServiceSerial(io_registry_entry_t entry, char serial[128]) {
    Service s;
    if (!serial || !ServiceOf(entry, &s))
        return kIOReturnBadArgument;
    std::strncpy(serial, s.serial.c_str(), 127);
    serial[127] = 0;
    return kIOReturnSuccess;
}

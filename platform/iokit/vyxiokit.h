// The IOKit calls the device SDK makes, served by the simulated driver.
//
// Services are the installed simulated devices, matched by the driver's class
// name and taken in iterator order; a connection is a user client on one of
// them. Handles are small process-local numbers; 0 is none.
#ifndef VYXIOKIT_H
#define VYXIOKIT_H

#include <stddef.h>
#include <stdint.h>

#include "vyxcf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kern_return_t;
typedef kern_return_t IOReturn;
typedef uint32_t mach_port_t;
typedef mach_port_t task_port_t;
typedef mach_port_t io_object_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_connect_t;
typedef io_object_t io_registry_entry_t;
typedef char io_name_t[128];
typedef int boolean_t;
typedef uint64_t mach_vm_address_t;
typedef uint64_t mach_vm_size_t;
typedef uint32_t IOOptionBits;

typedef struct mach_timespec {
    uint32_t tv_sec;
    int32_t tv_nsec;
} mach_timespec_t;

// Driver release version word.
#ifndef VYX_NUMVERSION_DEFINED
#define VYX_NUMVERSION_DEFINED
typedef struct NumVersion {
    uint8_t nonRelRev;
    uint8_t stage;
    uint8_t minorAndBugRev;
    uint8_t majorRev;
} NumVersion;
#endif

#define MACH_PORT_NULL ((mach_port_t)0)
#define IO_OBJECT_NULL ((io_object_t)0)
#define kIOMasterPortDefault ((mach_port_t)0)

#define KERN_SUCCESS 0
#define KERN_INVALID_ARGUMENT 4
#define KERN_FAILURE 5

#define kIOReturnSuccess ((IOReturn)0)
#define kIOReturnError ((IOReturn)0xE00002BC)
#define kIOReturnNoMemory ((IOReturn)0xE00002BD)
#define kIOReturnNoResources ((IOReturn)0xE00002BE)
#define kIOReturnNoDevice ((IOReturn)0xE00002C0)
#define kIOReturnNotPrivileged ((IOReturn)0xE00002C1)
#define kIOReturnBadArgument ((IOReturn)0xE00002C2)
#define kIOReturnExclusiveAccess ((IOReturn)0xE00002C5)
#define kIOReturnUnsupported ((IOReturn)0xE00002C7)
#define kIOReturnInternalError ((IOReturn)0xE00002C9)
#define kIOReturnIOError ((IOReturn)0xE00002CA)
#define kIOReturnNotOpen ((IOReturn)0xE00002CD)
#define kIOReturnDMAError ((IOReturn)0xE00002D4)
#define kIOReturnBusy ((IOReturn)0xE00002D5)
#define kIOReturnTimeout ((IOReturn)0xE00002D6)
#define kIOReturnOffline ((IOReturn)0xE00002D7)
#define kIOReturnNotReady ((IOReturn)0xE00002D8)
#define kIOReturnNoSpace ((IOReturn)0xE00002DB)
#define kIOReturnNotPermitted ((IOReturn)0xE00002E2)
#define kIOReturnUnderrun ((IOReturn)0xE00002E7)
#define kIOReturnOverrun ((IOReturn)0xE00002E8)
#define kIOReturnAborted ((IOReturn)0xE00002EB)

#define kIOMapAnywhere 0x00000001u

// The own task.
mach_port_t mach_task_self(void);

// Master port and bus state.
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
kern_return_t IOKitGetBusyState(mach_port_t masterPort, uint32_t* busyState);
kern_return_t IOKitWaitQuiet(mach_port_t masterPort, mach_timespec_t* waitTime);

// Matching. IOServiceMatching makes a dictionary whose "IOProviderClass"
// names the class; a service matches the classes it derives from too. A
// matching dictionary is consumed (one reference) by the call it is passed to.
#define kIOProviderClassKey "IOProviderClass"
CFMutableDictionaryRef IOServiceMatching(const char* className);
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
io_object_t IOIteratorNext(io_iterator_t iterator);
void IOIteratorReset(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
// Registry: the name of an entry is its class name. A device's service sits
// on its PCI device, which sits on a bridge, in the service plane.
#define kIOServicePlane "IOService"
kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name);
kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                            io_registry_entry_t* parent);
boolean_t IOObjectConformsTo(io_object_t object, const io_name_t className);
// A property of an entry, owned by the caller; null when the entry has none.
// A device's service has the driver's serial-number property (a string that
// names that device, kept while it is unplugged and plugged again).
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);

// User-client connections.
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, uint32_t type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);

kern_return_t IOConnectCallScalarMethod(io_connect_t connection, uint32_t selector, const uint64_t* input,
                                        uint32_t inputCnt, uint64_t* output, uint32_t* outputCnt);
kern_return_t IOConnectCallStructMethod(io_connect_t connection, uint32_t selector, const void* inputStruct,
                                        size_t inputStructCnt, void* outputStruct, size_t* outputStructCnt);
kern_return_t IOConnectCallMethod(io_connect_t connection, uint32_t selector, const uint64_t* input,
                                  uint32_t inputCnt, const void* inputStruct, size_t inputStructCnt,
                                  uint64_t* output, uint32_t* outputCnt, void* outputStruct,
                                  size_t* outputStructCnt);

kern_return_t IOConnectMapMemory(io_connect_t connect, uint32_t memoryType, task_port_t intoTask,
                                 mach_vm_address_t* atAddress, mach_vm_size_t* ofSize, IOOptionBits options);
kern_return_t IOConnectUnmapMemory(io_connect_t connect, uint32_t memoryType, task_port_t fromTask,
                                   mach_vm_address_t atAddress);

// Device arrival and removal. A notification port has a file descriptor that
// becomes readable when devices may have come or gone (it is also fine to
// poll); IONotificationPortDispatch then calls the callbacks of the
// notifications whose matching set changed, with an iterator of the services
// that arrived (first-match, matched) or went (terminated), after telling the
// general-interest notifications of services that went
// (kIOMessageServiceIsTerminated). The callback drains the iterator; the first
// call of IOServiceAddMatchingNotification hands back an iterator of the
// services present now. The port's run-loop source dispatches it on the
// thread whose run loop holds the source. Releasing a notification object
// disarms it.
typedef struct VyxNotificationPort* IONotificationPortRef;
typedef void (*IOServiceMatchingCallback)(void* refcon, io_iterator_t iterator);
typedef void (*IOServiceInterestCallback)(void* refcon, io_service_t service, uint32_t messageType,
                                          void* messageArgument);
#define kIOFirstMatchNotification "IOServiceFirstMatch"
#define kIOMatchedNotification "IOServiceMatched"
#define kIOTerminatedNotification "IOServiceTerminate"
#define kIOGeneralInterest "IOGeneralInterest"

#define kIOMessageServiceIsTerminated 0xE0000010u
#define kIOMessageServiceIsSuspended 0xE0000020u
#define kIOMessageServiceIsResumed 0xE0000030u
#define kIOMessageServiceIsRequestingClose 0xE0000100u
#define kIOMessageServiceIsAttemptingOpen 0xE0000101u
#define kIOMessageServiceWasClosed 0xE0000110u
#define kIOMessageServiceBusyStateChange 0xE0000120u
#define kIOMessageCanDevicePowerOff 0xE0000200u
#define kIOMessageDeviceWillPowerOff 0xE0000210u
#define kIOMessageDeviceHasPoweredOn 0xE0000230u
#define kIOMessageCanSystemPowerOff 0xE0000240u
#define kIOMessageSystemWillPowerOff 0xE0000250u
#define kIOMessageSystemWillNotPowerOff 0xE0000260u
#define kIOMessageCanSystemSleep 0xE0000270u
#define kIOMessageSystemWillSleep 0xE0000280u
#define kIOMessageSystemWillNotSleep 0xE0000290u
#define kIOMessageSystemHasPoweredOn 0xE0000300u
#define kIOFWMessageServiceIsRequestingClose 0xE00087D0u
#define kIOFWMessageTopologyChanged 0xE00087D1u

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
void IONotificationPortDestroy(IONotificationPortRef notify);
int IONotificationPortGetFileDescriptor(IONotificationPortRef notify);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);
// Checks for arrivals and removals and runs the callbacks; returns the
// number of callbacks run.
int IONotificationPortDispatch(IONotificationPortRef notify);
// Stand-in extension: a count that grows after every change of the device
// list by any process. A change is on the port's descriptor by the time the
// count has grown, so while the count stays the same the port has nothing
// new to dispatch. Read it with an atomic load (no system call). Null for no
// port or when there is no counter; valid for the life of the process.
const uint64_t* VyxIONotificationPortChangeCounter(IONotificationPortRef notify);
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification);
kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refCon, io_object_t* notification);

#ifdef __cplusplus
}
#endif

#endif  // VYXIOKIT_H

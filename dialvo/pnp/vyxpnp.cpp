#include "vyxpnp.h"

#include <cstdio>

#include "vyxpnpimpl.h"

bool sOnline = false;

VyxPnp::VyxPnp() : mImpl(new VyxPnpImpl) {}

VyxPnp::~VyxPnp() { delete mImpl; }

VyxStatus VyxPnp::Install(VyxPnpCallback callback, void* refcon, uint32_t devices) {
    return mImpl->Install(callback, refcon, devices);
}

VyxPnpCallback VyxPnp::GetCallback() { return mImpl->mCallback; }
VyxStatus VyxPnp::Uninstall() { return mImpl->Uninstall(); }
void* VyxPnp::GetRefCon() { return mImpl->mRefCon; }
uint32_t VyxPnp::GetPnpDevices() { return mImpl->mDevices; }

bool VyxPnp::NotifierInstalled() const { return !mImpl->mNotifierFailed; }

VyxPnpImpl::VyxPnpImpl() : mPelmNotifier(new PelmNotifier(PCIDeviceNotifierCallback, this)) {}

VyxPnpImpl::~VyxPnpImpl() {
    Uninstall();
    delete mPelmNotifier;
}

VyxStatus VyxPnpImpl::Install(VyxPnpCallback callback, void* refcon, uint32_t devices) {
    // Stored first: a callback during the notifier's Install finds them.
    mCallback = callback;
    mRefCon = refcon;
    mDevices = devices;
    mNotifierFailed = false;
    if ((devices & kVyxPnpDevicePCIVideo) && !mInstalled) {
        // The notifier's result only says whether a device was present; a
        // failure to arm it shows as a missing port.
        mPelmNotifier->Install(nullptr);
        if (!mPelmNotifier->IsArmed()) {
            mPelmNotifier->Uninstall();
            mNotifierFailed = true;
            return VyxStatusFailure;
        }
        mInstalled = true;
    }
    return VyxStatusSuccess;
}

VyxStatus VyxPnpImpl::Uninstall() {
    mCallback = nullptr;
    mRefCon = nullptr;
    mDevices = 0;
    return VyxStatusSuccess;
}

void PCIDeviceNotifierCallback(unsigned long message, void* refcon) {
    VyxPnpImpl* impl = static_cast<VyxPnpImpl*>(refcon);
    if (!impl) {
        std::printf("PCIDeviceNotifierCallback - refcon=NULL message=%lx\n", message);
        return;
    }
    if (!impl->mCallback) {
        std::printf("PCIDeviceNotifierCallback - callback=NULL message=%lx\n", message);
        return;
    }
    if (message == kDeviceNotifierServicesAdded)
        impl->mCallback(kVyxPnpDeviceAdded, impl->mRefCon);
    else if (message == kDeviceNotifierServicesRemoved)
        impl->mCallback(kVyxPnpDeviceRemoved, impl->mRefCon);
}

void FWDeviceNotifierCallback(unsigned long message, void* refcon) {
    VyxPnpImpl* impl = static_cast<VyxPnpImpl*>(refcon);
    if (!impl) {
        std::printf("FWDeviceNotifierCallback - refcon=NULL message=%lx\n", message);
        return;
    }
    if (!impl->mCallback) {
        std::printf("FWDeviceNotifierCallback - callback=NULL message=%lx\n", message);
        return;
    }
    switch (message) {
    case kDeviceNotifierServicesAdded:
        impl->mCallback(kVyxPnpDeviceAdded, impl->mRefCon);
        break;
    case kIOMessageServiceIsResumed:
        sOnline = true;
        impl->mCallback(kVyxPnpDeviceOnline, impl->mRefCon);
        break;
    case kIOMessageServiceIsSuspended:
        sOnline = false;
        impl->mCallback(kVyxPnpDeviceOffline, impl->mRefCon);
        break;
    case kIOFWMessageTopologyChanged:
        if (sOnline)
            impl->mCallback(kVyxPnpDeviceAdded, impl->mRefCon);
        break;
    default:
        break;
    }
}

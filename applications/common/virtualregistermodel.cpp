// Model core: card ownership, the store identity and store operations, the
// device-initialised and default-device settings, and the setting idiom.
#include "virtualregistermodel.h"

#include <algorithm>
#include <cstring>

#include "vrmodelinternal.h"
#include "vrmodelregisters.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

const char* const VirtualRegisterModel::kIdleApplicationID = "com.vyx.zkr4.idle";
const char* const VirtualRegisterModel::kDeviceSettingsApplicationID = "com.vyx.dialvo.devicesettings";

VirtualRegisterModel::VirtualRegisterModel() : mApplicationID(kIdleApplicationID) {}

// The sync comes first because DisposeCard resets the application ID that it is given.
VirtualRegisterModel::~VirtualRegisterModel() {
    RegistrySync();
    DisposeCard();
}

// Takes ownership of card, which DisposeCard later deletes, so the card already attached must not
// be passed in again. A null card is allowed: the model then has an identity for the store but no
// device.
void VirtualRegisterModel::SetCard(CZKR4VidProc* card, ZKR4DeviceID deviceID, int boardNumber,
                                   ZKR4DeviceType deviceType) {
    // Must run before the assignments below, since it deletes the old card and resets mDeviceID.
    DisposeCard();
    mDeviceID = deviceID;
    mBoardNumber = boardNumber;
    mCard = card;
    if (mCard) {
        // A card that does not open stays attached; BoardOpened tells.
        mCard->Open(uint16_t(boardNumber), false, deviceType, nullptr);
        // Stays null for a device without LUTs or when there is no card, so users of
        // GetColorCorrection have to expect null. It is created even if the card did not open.
        if (ZKR4DeviceGetNumLUTs(deviceID) > 0)
            mColorCorrection = new CZKR4ColorCorrection(uint16_t(boardNumber), false, deviceType);
    }
    SetPreferenceKeys();
}

// Resets the application and device IDs but leaves mDeviceName and mSerialNumber as they were
// until SetPreferenceKeys runs again.
void VirtualRegisterModel::DisposeCard() {
    delete mColorCorrection;
    mColorCorrection = nullptr;
    delete mCard;
    mCard = nullptr;
    mApplicationID = kIdleApplicationID;
    mDeviceID = ZKR4DeviceID(0);
}

// The guard for all device access here: WriteDevice and ReadDevice use mCard without a check of
// their own.
bool VirtualRegisterModel::BoardOpened() const { return mCard != nullptr && mCard->IsOpen(); }

// Sets the three strings that Store() uses to find this device's settings. Without a card the
// serial is a fixed text, so the device name alone tells such models apart.
void VirtualRegisterModel::SetPreferenceKeys() {
    mDeviceName = ZKR4DeviceIDToString(mDeviceID, true);
    if (mCard) {
        mCard->GetSerialNumberString(mSerialNumber);
    } else {
        mSerialNumber = "00000000";
    }
    mApplicationID = kDeviceSettingsApplicationID;
}

CZKR4ColorCorrection* VirtualRegisterModel::GetColorCorrection() { return mColorCorrection; }

// --- Failure record ----------------------------------------------------------

void VirtualRegisterModel::NoteDevice(bool ok) {
    // Failures are only added, so a later success does not hide an earlier one, and device and
    // store failures can both be set.
    if (!ok) mLastSetFailures |= kSetFailedOnDevice;
}

void VirtualRegisterModel::NoteStore(bool ok) {
    if (!ok) mLastSetFailures |= kSetFailedInStore;
}

// --- Store operations ----------------------------------------------------------

VyxPersistence VirtualRegisterModel::Store() const {
    // Built afresh on each call, so a change of card or identity applies to the very next store
    // operation.
    return VyxPersistence(mApplicationID, mDeviceName, mSerialNumber, mShared);
}

std::unique_ptr<VyxPersistenceScope> VirtualRegisterModel::OpenStoreScope(bool write) {
    return std::make_unique<VyxPersistenceScope>(Store(), write);
}

void VirtualRegisterModel::SetRegistryIntValue(const char* key, int value) {
    SetRecord record(*this);
    // A shared model does not write, and neither this nor a null key is recorded as a failure.
    // Reads have no such test and still go to the store.
    if (mShared || key == nullptr) return;
    const int32_t v = value;
    NoteStore(Store().SetValue(key, &v, VyxPersistence_Int));
}

int VirtualRegisterModel::GetRegistryIntValue(const char* key, int fallback) {
    int32_t v = 0;
    // The fallback covers both a null key and a value that the store could not give.
    if (key == nullptr || !Store().GetValue(key, &v, VyxPersistence_Int)) return fallback;
    return v;
}

void VirtualRegisterModel::SetRegistryDoubleValue(const char* key, double value) {
    SetRecord record(*this);
    if (mShared || key == nullptr) return;
    NoteStore(Store().SetValue(key, &value, VyxPersistence_Double));
}

double VirtualRegisterModel::GetRegistryDoubleValue(const char* key, double fallback) {
    double v = 0.0;
    if (key == nullptr || !Store().GetValue(key, &v, VyxPersistence_Double)) return fallback;
    return v;
}

namespace {

// At most size - 1 characters and a terminating zero.
void CopyText(const std::string& text, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return;
    // Longer text is cut without notice: "hello" in a buffer of 4 becomes "hel" and the
    // terminator. Without a usable buffer nothing is written.
    const size_t n = std::min(text.size(), size_t(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

void VirtualRegisterModel::SetRegistryStringValue(const char* key, const char* text) {
    SetRecord record(*this);
    if (mShared || key == nullptr) return;
    // Null text is stored as an empty string.
    const std::string s(text ? text : "");
    NoteStore(Store().SetValue(key, &s, VyxPersistence_String));
}

void VirtualRegisterModel::GetRegistryStringValue(const char* key, char* buffer, int bufferSize,
                                                  const char* fallback) {
    // The fallback goes in first because the result of GetValue is not checked; with a null key it
    // is what the caller receives.
    std::string s(fallback ? fallback : "");
    if (key) Store().GetValue(key, &s, VyxPersistence_String);
    CopyText(s, buffer, bufferSize);
}

void VirtualRegisterModel::SetRegistryDataBuffer(const char* key, const void* data, int size) {
    SetRecord record(*this);
    if (mShared || key == nullptr) return;
    NoteStore(Store().SetValue(key, data, VyxPersistence_Blob, size));
}

// The result tells whether the stored value was read; on false the buffer may still hold the
// fallback, so the two should be judged separately.
bool VirtualRegisterModel::GetRegistryDataBuffer(const char* key, void* buffer, int bufferSize,
                                                 const char* fallback) {
    if (buffer == nullptr || bufferSize <= 0 || key == nullptr) return false;
    if (fallback) {
        const size_t n = std::strlen(fallback);
        // The fallback is copied without its terminator, and only if it is shorter than the
        // buffer: "abcd" is skipped for a buffer of 4, while a buffer of 5 gets four bytes and
        // keeps its fifth as it was.
        if (n < size_t(bufferSize)) std::memcpy(buffer, fallback, n);
    }
    return Store().GetValue(key, buffer, VyxPersistence_Blob, bufferSize);
}

// The index does not qualify the key: all indices of a key share one value.
void VirtualRegisterModel::SetRegistryIndexStringValue(const char* key, int /*index*/, const char* text) {
    SetRecord record(*this);
    if (key == nullptr) return;
    const std::string s(text ? text : "");
    NoteStore(Store().SetValue(key, &s, VyxPersistence_String));
}

void VirtualRegisterModel::GetRegistryIndexStringValue(const char* key, int /*index*/, char* buffer, int bufferSize,
                                                       const char* fallback) {
    GetRegistryStringValue(key, buffer, bufferSize, fallback);
}

void VirtualRegisterModel::RegistrySync() { RegistrySynchronize(mApplicationID.c_str()); }

// Every store operation is complete when it returns.
void VirtualRegisterModel::RegistrySynchronize(const char* /*applicationID*/) {}

// --- Setting idiom -----------------------------------------------------------------

void VirtualRegisterModel::StoreInt(const char* key, int32_t value) { SetRegistryIntValue(key, value); }

bool VirtualRegisterModel::WriteDevice(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    return mCard->WriteRegister(reg, value, mask, shift);
}

bool VirtualRegisterModel::ReadDevice(uint32_t reg, uint32_t* value, uint32_t mask, uint32_t shift) {
    return mCard->ReadRegister(reg, value, mask, shift);
}

void VirtualRegisterModel::SetRegisterSetting(uint32_t reg, const char* key, int32_t value, uint32_t mask,
                                              uint32_t shift) {
    SetRecord record(*this);
    // Device and store are written independently: a failed register write is noted and the value
    // is still stored. With no open board only the store is written, and that is no failure.
    if (BoardOpened()) NoteDevice(WriteDevice(reg, uint32_t(value), mask, shift));
    StoreInt(key, value);
}

int32_t VirtualRegisterModel::GetRegisterSetting(uint32_t reg, const char* key, int32_t fallback, bool fromDevice,
                                                 uint32_t mask, uint32_t shift) {
    uint32_t v = 0;
    // A failed or impossible device read falls through to the stored value, so the caller cannot
    // tell from the result which source answered.
    if (fromDevice && BoardOpened() && ReadDevice(reg, &v, mask, shift)) return int32_t(v);
    return GetRegistryIntValue(key, fallback);
}

// --- Device state -------------------------------------------------------------------

int VirtualRegisterModel::GetDeviceInitialized() {
    uint32_t v = 0;
    // -1 means the state is unknown, because no board is open or the read failed; callers must not
    // treat the result as a plain bool.
    if (!BoardOpened() || !ReadDevice(kVRMDeviceInitialized, &v)) return -1;
    return v != 0 ? 1 : 0;
}

void VirtualRegisterModel::SetDeviceInitialized(ZKR4DeviceInitialized state) {
    SetRecord record(*this);
    // Only the state with value 1 writes 1; every other state writes 0. There is no stored copy,
    // so without an open board the call changes nothing.
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMDeviceInitialized, state == 1 ? 1 : 0));
}

void VirtualRegisterModel::SetDefaultDevice(bool isDefault) {
    SetRecord record(*this);
    // Uses the same key and register as GetDefaultDevice, which can therefore answer from the
    // store when the device cannot be read.
    StoreInt("Is Default Device", isDefault ? 1 : 0);
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMDefaultDevice, isDefault ? 1 : 0));
}

bool VirtualRegisterModel::GetDefaultDevice(bool fromDevice) {
    return GetRegisterSetting(kVRMDefaultDevice, "Is Default Device", Default(kDefIsDefaultDevice), fromDevice) != 0;
}

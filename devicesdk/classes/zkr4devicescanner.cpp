// Device scanner: one probe per driver index, one record per device found.
#include "zkr4devicescanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iomanip>
#include <iostream>

#include "zkr4devicefeatures.h"
#include "zkr4status.h"

namespace {

const uint16_t kProbedTypes = 0x1CE;
const uint16_t kSingleIndexTypes = 64 | 128;
const uint32_t kRegAudioControl = 24;

std::string ToLower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Countable(const ZKR4DeviceInfo& info) {
    return info.deviceID != ZKR4DeviceID(0) && info.deviceID != DEVICE_ID_NOTFOUND;
}

}  // namespace

bool ZKR4DeviceInfo::operator==(const ZKR4DeviceInfo& other) const {
    return boardType == other.boardType && deviceID == other.deviceID && deviceIndex == other.deviceIndex &&
           serialNumber == other.serialNumber && pciSlot == other.pciSlot;
}

bool gCompareSlot(const ZKR4DeviceInfo& a, const ZKR4DeviceInfo& b) { return a.deviceIndex < b.deviceIndex; }

// ---------------------------------------------------------------------------
// Construction and copying

CZKR4DeviceScanner::CZKR4DeviceScanner(bool scanNow, uint16_t deviceTypeMask) {
    if (scanNow)
        ScanHardware(deviceTypeMask);
}

CZKR4DeviceScanner::CZKR4DeviceScanner(const CZKR4DeviceScanner& other) { DeepCopy(other); }

CZKR4DeviceScanner& CZKR4DeviceScanner::operator=(const CZKR4DeviceScanner& other) {
    if (&other != this)
        DeepCopy(other);
    return *this;
}

CZKR4DeviceScanner::~CZKR4DeviceScanner() = default;

void CZKR4DeviceScanner::DeepCopy(const CZKR4DeviceScanner& other) {
    mDevices.clear();
    for (const ZKR4DeviceInfo& info : other.GetDeviceInfoList())
        mDevices.push_back(info);
}

// ---------------------------------------------------------------------------
// Scanning

void CZKR4DeviceScanner::ScanHardware(uint16_t deviceTypeMask) {
    ZKR4DeviceInfoList& list = GetDeviceInfoList();
    list.clear();
    for (uint32_t type = 1; type <= 256; type <<= 1) {
        if ((deviceTypeMask & type & kProbedTypes) == 0)
            continue;
        for (uint16_t index = 0;; ++index) {
            CZKR4Status card;
            if (!card.Open(index, false, ZKR4DeviceType(type), nullptr))
                break;
            ZKR4DeviceID id = card.GetBoardID();
            if (id != DEVICE_ID_NOTFOUND) {
                ZKR4DeviceInfo info;
                info.boardType = ZKR4DeviceType(type);
                info.boardNumber = info.deviceIndex = index;
                info.boardID = info.deviceID = id;
                info.pciSlot = card.GetPCISlotNumber();
                info.serialNumber = info.boardSerial = card.GetSerialNumber();
                std::string text;
                card.GetBoardString(text);
                text += "- " + std::to_string(index);
                if (info.pciSlot != 0)
                    text += ", Slot " + std::to_string(info.pciSlot);
                info.deviceName = text;
                if (text.size() >= 32)
                    text.resize(text.size() - 8);
                std::memset(info.boardName, 0, sizeof info.boardName);
                std::strncpy(info.boardName, text.c_str(), sizeof info.boardName - 1);
                SetVideoAttributes(info);
                SetAudioAttributes(info, card);
                GetDeviceInfoList().push_back(info);
            }
            card.Close();
            if (type & kSingleIndexTypes)
                break;
            if (index == 0xFFFF)
                break;
        }
    }
}

void CZKR4DeviceScanner::SetVideoAttributes(ZKR4DeviceInfo& info) {
    ZKR4DeviceID id = info.deviceID;
    info.videoInputs = ZKR4DeviceGetNumVideoInputs(id);
    info.videoOutputs = ZKR4DeviceGetNumVideoOutputs(id);
    info.analogVideoInputs = ZKR4DeviceGetNumAnlgVideoInputs(id);
    info.analogVideoOutputs = ZKR4DeviceGetNumAnlgVideoOutputs(id);
    info.hdmiVideoInputs = ZKR4DeviceGetNumHDMIVideoInputs(id);
    info.hdmiVideoOutputs = ZKR4DeviceGetNumHDMIVideoOutputs(id);
    info.inputConverters = ZKR4DeviceGetNumInputConverters(id);
    info.outputConverters = ZKR4DeviceGetNumOutputConverters(id);
    info.upConverters = ZKR4DeviceGetNumUpConverters(id);
    info.downConverters = ZKR4DeviceGetNumDownConverters(id);
    info.downConverterDelay = ZKR4DeviceGetDownConverterDelay(id);
    info.canIsoConvert = ZKR4DeviceCanDoIsoConvert(id);
    info.canRateConvert = ZKR4DeviceCanDoRateConvert(id);
    info.canDVCProHD = ZKR4DeviceCanDoDVCProHD(id);
    info.canQRez = ZKR4DeviceCanDoQREZ(id);
    info.canHDV = ZKR4DeviceCanDoHDV(id);
    info.canQuarterExpand = ZKR4DeviceCanDoQuarterExpand(id);
    info.canVideoProcess = ZKR4DeviceCanDoVideoProcessing(id);
    info.canDualLink = ZKR4DeviceCanDoDualLink(id);
    info.canColorCorrect = ZKR4DeviceCanDoColorCorrection(id);
    info.canProgramCSC = ZKR4DeviceCanDoProgrammableCSC(id);
    info.canRGBAlphaOut = ZKR4DeviceCanDoRGBPlusAlphaOut(id);
    info.canBreakoutBox = ZKR4DeviceCanDoBreakoutBox(id);
    info.canProcAmp = ZKR4BoardCanDoProcAmp(id);
    info.can2KVideo = ZKR4DeviceCanDo2KVideo(id);
    info.can4KVideo = ZKR4DeviceCanDo4KVideo(id);
    info.canProRes = ZKR4DeviceCanDoProRes(id);
    info.can3GOut = ZKR4DeviceCanDo3GOut(id, 0);
    info.canLTCIn = ZKR4DeviceCanDoLTCInN(id, 0);
    info.canLTCOut = ZKR4DeviceCanDoLTCOutN(id, 0);
    info.canLTCInOnRefPort = ZKR4DeviceCanDoLTCInOnRefPort(id);
    info.canStereoOut = ZKR4DeviceCanDoStereoOut(id);
    info.canStereoIn = ZKR4DeviceCanDoStereoIn(id);
    info.canMultiFormat = ZKR4DeviceCanDoMultiFormat(id);
    info.dmaEngines = uint16_t(ZKR4GetNumDMAEngines(id));
    info.serialPorts = ZKR4DeviceGetNumSerialPorts(id);
    info.pingLED = ZKR4DeviceGetPingLED(id);
}

void CZKR4DeviceScanner::SetAudioAttributes(ZKR4DeviceInfo& info, CZKR4Status& card) const {
    ZKR4DeviceID id = info.deviceID;
    info.audioSampleRates.clear();
    info.audioChannelCounts.clear();
    info.audioBitDepths.clear();
    info.audioInputSources.clear();
    info.audioOutputSources.clear();
    if (ZKR4DeviceCanDoAudioN(id, 0)) {
        uint32_t control = 0;
        card.ReadRegister(kRegAudioControl, control);
        info.audioSampleRates.push_back(48000);
        if (ZKR4DeviceCanDoAudio96K(id))
            info.audioSampleRates.push_back(96000);
        info.audioBitDepths.push_back(32);
        info.audioInputSources.push_back(kSourceSDI);
        if (control & 0x200000)
            info.audioInputSources.push_back(kSourceAES);
        if (ZKR4DeviceCanDoAnalogAudio(id))
            info.audioInputSources.push_back(kSourceAnalog);
        info.audioOutputSources.push_back(kSourceAll);
        if (ZKR4DeviceCanDoAudio2Channels(id))
            info.audioChannelCounts.push_back(2);
        if (ZKR4DeviceCanDoAudio6Channels(id))
            info.audioChannelCounts.push_back(6);
        if (ZKR4DeviceCanDoAudio8Channels(id))
            info.audioChannelCounts.push_back(8);
        info.audioStreams = ZKR4DeviceGetNumAudioStreams(id);
    }
    info.analogAudioInputChannels = ZKR4DeviceGetNumAnalogAudioInputChannels(id);
    info.aesAudioInputChannels = ZKR4DeviceGetNumAESAudioInputChannels(id);
    info.embeddedAudioInputChannels = ZKR4DeviceGetNumEmbeddedAudioInputChannels(id);
    info.hdmiAudioInputChannels = ZKR4DeviceGetNumHDMIAudioInputChannels(id);
    info.analogAudioOutputChannels = ZKR4DeviceGetNumAnalogAudioOutputChannels(id);
    info.aesAudioOutputChannels = ZKR4DeviceGetNumAESAudioOutputChannels(id);
    info.embeddedAudioOutputChannels = ZKR4DeviceGetNumEmbeddedAudioOutputChannels(id);
    info.hdmiAudioOutputChannels = ZKR4DeviceGetNumHDMIAudioOutputChannels(id);
}

// ---------------------------------------------------------------------------
// Lookup

size_t CZKR4DeviceScanner::GetNumDevices() const { return mDevices.size(); }
ZKR4DeviceInfoList& CZKR4DeviceScanner::GetDeviceInfoList() { return mDevices; }
const ZKR4DeviceInfoList& CZKR4DeviceScanner::GetDeviceInfoList() const { return mDevices; }

bool CZKR4DeviceScanner::GetDeviceInfo(uint32_t index, ZKR4DeviceInfo& info, bool rescan) {
    if (rescan)
        ScanHardware(DEVICETYPE_ZKR4);
    const ZKR4DeviceInfoList& list = GetDeviceInfoList();
    if (index >= list.size())
        return false;
    info = list[index];
    return info.deviceIndex == index;
}

bool CZKR4DeviceScanner::DeviceIDPresent(ZKR4DeviceID id, bool rescan) {
    if (rescan)
        ScanHardware(DEVICETYPE_ZKR4);
    for (const ZKR4DeviceInfo& info : GetDeviceInfoList())
        if (info.deviceID == id)
            return true;
    return false;
}

bool CZKR4DeviceScanner::BoardTypePresent(ZKR4DeviceType type, bool rescan) {
    if (rescan)
        ScanHardware(DEVICETYPE_ZKR4);
    for (const ZKR4DeviceInfo& info : GetDeviceInfoList())
        if (info.boardType == type)
            return true;
    return false;
}

void CZKR4DeviceScanner::SortDeviceInfoList() {
    ZKR4DeviceInfoList& list = GetDeviceInfoList();
    std::sort(list.begin(), list.end(), gCompareSlot);
}

bool CZKR4DeviceScanner::BoardIDPresent(ZKR4DeviceID id, bool rescan) { return DeviceIDPresent(id, rescan); }
bool CZKR4DeviceScanner::GetBoardInfo(uint32_t index, ZKR4DeviceInfo& info, bool rescan) {
    return GetDeviceInfo(index, info, rescan);
}
void CZKR4DeviceScanner::SortBoardInfoList() { SortDeviceInfoList(); }
size_t CZKR4DeviceScanner::GetNumBoards() const { return GetNumDevices(); }
ZKR4DeviceInfoList& CZKR4DeviceScanner::GetBoardList() { return GetDeviceInfoList(); }
const ZKR4DeviceInfoList& CZKR4DeviceScanner::GetBoardList() const { return GetDeviceInfoList(); }

// ---------------------------------------------------------------------------
// Static operations

bool CZKR4DeviceScanner::GetDeviceAtIndex(uint32_t index, CZKR4Card& card) {
    CZKR4DeviceScanner scanner(true, DEVICETYPE_ZKR4);
    if (index >= scanner.GetNumDevices())
        return false;
    return card.Open(uint16_t(index), false, ZKR4DeviceType(0), nullptr);
}

bool CZKR4DeviceScanner::GetFirstDeviceWithID(ZKR4DeviceID id, CZKR4Card& card) {
    CZKR4DeviceScanner scanner(true, DEVICETYPE_ZKR4);
    for (const ZKR4DeviceInfo& info : scanner.GetDeviceInfoList())
        if (info.deviceID == id)
            return card.Open(uint16_t(info.deviceIndex), false, ZKR4DeviceType(0), nullptr);
    return false;
}

bool CZKR4DeviceScanner::GetFirstDeviceWithName(const std::string& name, CZKR4Card& card) {
    CZKR4DeviceScanner scanner(true, DEVICETYPE_ZKR4);
    std::string wanted = ToLower(name);
    for (const ZKR4DeviceInfo& info : scanner.GetDeviceInfoList())
        if (ToLower(info.deviceName).find(wanted) != std::string::npos)
            return card.Open(uint16_t(info.deviceIndex), false, ZKR4DeviceType(0), nullptr);
    return false;
}

bool CZKR4DeviceScanner::CompareDeviceInfoLists(const ZKR4DeviceInfoList& oldList, const ZKR4DeviceInfoList& newList,
                                                ZKR4DeviceInfoList& arrivals, ZKR4DeviceInfoList& departures) {
    arrivals.clear();
    departures.clear();
    // Position by position: a device that moves to another index leaves at
    // the old position and arrives at the new one.
    const size_t common = std::min(oldList.size(), newList.size());
    for (size_t i = 0; i < common; ++i) {
        if (oldList[i] != newList[i]) {
            departures.push_back(oldList[i]);
            if (Countable(newList[i]))
                arrivals.push_back(newList[i]);
        }
    }
    for (size_t i = common; i < oldList.size(); ++i)
        departures.push_back(oldList[i]);
    for (size_t i = common; i < newList.size(); ++i)
        if (Countable(newList[i]))
            arrivals.push_back(newList[i]);
    return !arrivals.empty() || !departures.empty();
}

void CZKR4DeviceScanner::DumpBoardInfo(const ZKR4DeviceInfo& info) { std::cout << info << std::endl; }

void CZKR4DeviceScanner::DumpAudioFormatInfo(const ZKR4AudioPhysicalFormat&) {}

// ---------------------------------------------------------------------------
// Text forms

std::ostream& operator<<(std::ostream& out, const ZKR4DeviceInfo& info) {
    out << "Board Info for '" << info.deviceName << "'" << std::endl;
    out << std::string(12, ' ') << "Device Index Number: " << std::dec << info.deviceIndex << std::endl;
    out << std::string(20, ' ') << "Device Type: 0x" << std::hex << uint32_t(info.boardType) << std::endl;
    out << std::string(22, ' ') << "Device ID: 0x" << uint32_t(info.deviceID) << std::endl;
    out << std::string(18, ' ') << "Serial Number: 0x" << info.serialNumber << std::endl;
    out << std::string(23, ' ') << "PCI Slot: 0x" << info.pciSlot << std::dec << std::endl;
    out << std::string(19, ' ') << "Video Inputs: " << info.videoInputs << std::endl;
    out << std::string(18, ' ') << "Video Outputs: " << info.videoOutputs << std::endl;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4DeviceInfoList& list) {
    for (const ZKR4DeviceInfo& info : list)
        out << " " << info;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4AudioSampleRateList& list) {
    for (uint32_t value : list)
        out << " " << std::dec << value;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4AudioSourceList& list) {
    for (AudioSourceEnum source : list) {
        switch (source) {
        case kSourceSDI: out << " SDI"; break;
        case kSourceAES: out << " AES"; break;
        case kSourceAnalog: out << " Analog"; break;
        case kSourceADAT: out << " ADAT"; break;
        case kSourceNone: out << " None"; break;
        case kSourceAll: out << " All"; break;
        default: out << " ???"; break;
        }
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4AudioPhysicalFormat& format) {
    out << "AudioPhysicalFormat:" << std::endl << std::dec;
    out << "    boardNumber: " << format.boardNumber << std::endl;
    out << "     sampleRate: " << format.sampleRate << std::endl;
    out << "    numChannels: " << format.numChannels << std::endl;
    out << "  bitsPerSample: " << format.bitsPerSample << std::endl;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4AudioPhysicalFormatList& list) {
    for (const ZKR4AudioPhysicalFormat& format : list)
        out << format;
    return out;
}

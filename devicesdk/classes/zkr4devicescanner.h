// Lists the devices the driver exposes, with their video and audio
// capabilities, and opens a card by list position, device ID or name.
#ifndef ZKR4DEVICESCANNER_H
#define ZKR4DEVICESCANNER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "zkr4card.h"

class CZKR4Status;

typedef uint32_t AudioSampleRateEnum;
typedef uint32_t AudioChannelsPerFrameEnum;
typedef uint32_t AudioBitsPerSampleEnum;
enum AudioSourceEnum : uint32_t {
    kSourceSDI = 0x69736469,     // 'isdi'
    kSourceAES = 0x69616573,     // 'iaes'
    kSourceAnalog = 0x69616C67,  // 'ialg'
    kSourceADAT = 0x69616474,    // 'iadt'
    kSourceNone = 0x6E6F696E,    // 'noin'
    kSourceAll = 0x6F757420      // 'out '
};

typedef std::vector<AudioSampleRateEnum> ZKR4AudioSampleRateList;
typedef std::vector<AudioChannelsPerFrameEnum> ZKR4AudioChannelsPerFrameList;
typedef std::vector<AudioBitsPerSampleEnum> ZKR4AudioBitsPerSampleList;
typedef std::vector<AudioSourceEnum> ZKR4AudioSourceList;

struct ZKR4DeviceInfo {
    ZKR4DeviceID deviceID = ZKR4DeviceID(0);
    uint32_t deviceIndex = 0;
    uint32_t pciSlot = 0;
    uint64_t serialNumber = 0;
    std::string deviceName;
    uint16_t videoInputs = 0;
    uint16_t videoOutputs = 0;
    uint16_t analogVideoInputs = 0;
    uint16_t analogVideoOutputs = 0;
    uint16_t hdmiVideoInputs = 0;
    uint16_t hdmiVideoOutputs = 0;
    uint16_t inputConverters = 0;
    uint16_t outputConverters = 0;
    uint16_t upConverters = 0;
    uint16_t downConverters = 0;
    uint16_t downConverterDelay = 0;
    bool canIsoConvert = false;
    bool canRateConvert = false;
    bool canDVCProHD = false;
    bool canQRez = false;
    bool canHDV = false;
    bool canQuarterExpand = false;
    bool canVideoProcess = false;
    bool canDualLink = false;
    bool canColorCorrect = false;
    bool canProgramCSC = false;
    bool canRGBAlphaOut = false;
    bool canBreakoutBox = false;
    bool canProcAmp = false;
    bool can2KVideo = false;
    bool can4KVideo = false;
    bool canProRes = false;
    bool can3GOut = false;
    bool canLTCIn = false;
    bool canLTCOut = false;
    bool canLTCInOnRefPort = false;
    bool canStereoOut = false;
    bool canStereoIn = false;
    bool canMultiFormat = false;
    ZKR4AudioSampleRateList audioSampleRates;
    ZKR4AudioChannelsPerFrameList audioChannelCounts;
    ZKR4AudioBitsPerSampleList audioBitDepths;
    ZKR4AudioSourceList audioInputSources;
    ZKR4AudioSourceList audioOutputSources;
    uint16_t audioStreams = 0;
    uint16_t analogAudioInputChannels = 0;
    uint16_t aesAudioInputChannels = 0;
    uint16_t embeddedAudioInputChannels = 0;
    uint16_t hdmiAudioInputChannels = 0;
    uint16_t analogAudioOutputChannels = 0;
    uint16_t aesAudioOutputChannels = 0;
    uint16_t embeddedAudioOutputChannels = 0;
    uint16_t hdmiAudioOutputChannels = 0;
    uint16_t dmaEngines = 0;
    uint16_t serialPorts = 0;
    uint32_t pingLED = 0;
    uint64_t boardSerial = 0;
    char boardName[32] = {};
    ZKR4DeviceType boardType = ZKR4DeviceType(0);
    ZKR4DeviceID boardID = ZKR4DeviceID(0);
    uint32_t boardNumber = 0;

    // Equal device type, ID, index, serial number and slot.
    bool operator==(const ZKR4DeviceInfo& other) const;
    bool operator!=(const ZKR4DeviceInfo& other) const { return !(*this == other); }
};

struct ZKR4AudioPhysicalFormat {
    uint32_t boardNumber = 0;
    AudioSampleRateEnum sampleRate = 0;
    AudioChannelsPerFrameEnum numChannels = 0;
    AudioBitsPerSampleEnum bitsPerSample = 0;
};

typedef std::vector<ZKR4DeviceInfo> ZKR4DeviceInfoList;
typedef std::vector<ZKR4AudioPhysicalFormat> ZKR4AudioPhysicalFormatList;

// The ordering of SortDeviceInfoList: ascending device index.
bool gCompareSlot(const ZKR4DeviceInfo& a, const ZKR4DeviceInfo& b);

class CZKR4DeviceScanner {
public:
    explicit CZKR4DeviceScanner(bool scanNow = true, uint16_t deviceTypeMask = DEVICETYPE_ZKR4);
    CZKR4DeviceScanner(const CZKR4DeviceScanner& other);

    virtual CZKR4DeviceScanner& operator=(const CZKR4DeviceScanner& other);
    virtual size_t GetNumDevices() const;
    virtual bool DeviceIDPresent(ZKR4DeviceID id, bool rescan = false);
    virtual bool GetDeviceInfo(uint32_t index, ZKR4DeviceInfo& info, bool rescan = false);
    virtual ZKR4DeviceInfoList& GetDeviceInfoList();
    virtual const ZKR4DeviceInfoList& GetDeviceInfoList() const;
    virtual void SortDeviceInfoList();
    virtual void ScanHardware(uint16_t deviceTypeMask = DEVICETYPE_ZKR4);
    virtual bool BoardTypePresent(ZKR4DeviceType type, bool rescan = false);
    virtual bool BoardIDPresent(ZKR4DeviceID id, bool rescan = false);
    virtual bool GetBoardInfo(uint32_t index, ZKR4DeviceInfo& info, bool rescan = false);
    virtual void SortBoardInfoList();
    virtual size_t GetNumBoards() const;
    virtual ZKR4DeviceInfoList& GetBoardList();
    virtual const ZKR4DeviceInfoList& GetBoardList() const;
    virtual ~CZKR4DeviceScanner();
    virtual void SetAudioAttributes(ZKR4DeviceInfo& info, CZKR4Status& card) const;
    virtual void SetVideoAttributes(ZKR4DeviceInfo& info);
    virtual void DeepCopy(const CZKR4DeviceScanner& other);

    static bool GetDeviceAtIndex(uint32_t index, CZKR4Card& card);
    static bool GetFirstDeviceWithID(ZKR4DeviceID id, CZKR4Card& card);
    static bool GetFirstDeviceWithName(const std::string& name, CZKR4Card& card);
    // Devices of the first list that the second lacks are departures, those
    // of the second that the first lacks arrivals; a device is matched by its
    // type, ID, serial number and slot, not by its place or driver index.
    // True when either output list is not empty.
    static bool CompareDeviceInfoLists(const ZKR4DeviceInfoList& oldList, const ZKR4DeviceInfoList& newList,
                                       ZKR4DeviceInfoList& arrivals, ZKR4DeviceInfoList& departures);
    static void DumpBoardInfo(const ZKR4DeviceInfo& info);
    static void DumpAudioFormatInfo(const ZKR4AudioPhysicalFormat& format);

private:
    ZKR4DeviceInfoList mDevices;
};

std::ostream& operator<<(std::ostream& out, const ZKR4DeviceInfoList& list);
std::ostream& operator<<(std::ostream& out, const ZKR4DeviceInfo& info);
std::ostream& operator<<(std::ostream& out, const ZKR4AudioSampleRateList& list);
std::ostream& operator<<(std::ostream& out, const ZKR4AudioSourceList& list);
std::ostream& operator<<(std::ostream& out, const ZKR4AudioPhysicalFormat& format);
std::ostream& operator<<(std::ostream& out, const ZKR4AudioPhysicalFormatList& list);

#endif  // ZKR4DEVICESCANNER_H

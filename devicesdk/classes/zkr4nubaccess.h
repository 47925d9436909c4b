// Client side of remote device access: each call sends one query to a device
// server (nub) on TCP port 7474 and checks its one reply. 0 is success; the
// negative codes are listed below.
#pragma once

#include "zkr4driverstructs.h"
#include "zkr4enums.h"
#include "zkr4nubpktcom.h"

#include <cstdint>

enum ZKR4NubResult : int32_t {
    kNubOK = 0,
    kNubNoConnection = -1,
    kNubBuildFailed = -2,
    kNubSendFailed = -3,
    kNubPeerClosed = -4,
    kNubReceiveFailed = -5,
    kNubTimeout = -6,
    kNubInvalidHandle = -7,
    kNubNotOpenResponse = -8,
    kNubShortReply = -9,
    kNubNotReadResponse = -10,
    kNubNotWriteResponse = -11,
    kNubNotAutoCirculateResponse = -12,
    kNubNotWaitResponse = -13,
    kNubWaitFailed = -14,
    kNubAutoCirculateControlFailed = -15,
    kNubBitFileInfoFailed = -16,
    kNubNotBitFileInfoResponse = -17,
    kNubNotTestPatternResponse = -18,
    kNubTestPatternFailed = -19,
    kNubReadMultiFailed = -20,
    kNubNotReadMultiResponse = -21,
    kNubDriverVersionFailed = -22,
    kNubNotDriverVersionResponse = -23,
    kNubReadFailed = -24,
    kNubBuildInfoFailed = -25,
    kNubNotBuildInfoResponse = -26,
    kNubWriteFailed = -27,
    kNubAutoCirculateStatusFailed = -28,
};

// How long a reply may take (a remote interrupt wait gets its own time-out on
// top), and how long a connect may take.
constexpr int kNubReplyTimeoutMs = 2000;
constexpr int kNubConnectTimeoutMs = 5000;

// Connects to the nub on `hostName` ("host", or "host:port" for a nub on
// another port); the socket is stored at once, and the caller closes it.
int ZKR4ConnectToNub(const char* hostName, int* sockfd);
int ZKR4OpenRemoteCard(int sockfd, uint16_t deviceIndex, uint16_t deviceType, int32_t* handle,
                       uint32_t* protocolVersion);
int ZKR4ReadRegisterRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t registerNumber,
                           uint32_t* value, uint32_t mask, uint32_t shift);
int ZKR4WriteRegisterRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t registerNumber,
                            uint32_t value, uint32_t mask, uint32_t shift);
int ZKR4ReadRegisterMultiRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t count,
                                uint32_t* failedRegister, ZKR4ReadWriteRegisterSingle* registers);
int ZKR4AutoCirculateRemote(int sockfd, int32_t handle, uint32_t protocolVersion, AUTOCIRCULATE_DATA& command);
int ZKR4WaitForInterruptRemote(int sockfd, int32_t handle, uint32_t protocolVersion, INTERRUPT_ENUMS kind,
                               uint32_t timeoutMs);
int ZKR4DriverGetBitFileInformationRemote(int sockfd, int32_t handle, uint32_t protocolVersion,
                                          BITFILE_INFO_STRUCT& info, ZKR4BitFileType type);
int ZKR4DriverGetBuildInformationRemote(int sockfd, int32_t handle, uint32_t protocolVersion,
                                        BUILD_INFO_STRUCT& info);
int ZKR4DownloadTestPatternRemote(int sockfd, int32_t handle, uint32_t protocolVersion, ZKR4Channel channel,
                                  ZKR4FrameBufferFormat format, uint16_t signalMask, bool dmaEnable,
                                  uint32_t patternNumber);
int ZKR4GetDriverVersionRemote(int sockfd, int32_t handle, uint32_t protocolVersion, uint32_t* driverVersion);

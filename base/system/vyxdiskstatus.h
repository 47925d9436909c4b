// Free and total space of the disk that holds a path.
#pragma once

enum VyxDiskStatusUnitType {
    VyxDiskStatusUnitBytes = 0,
    VyxDiskStatusUnitKilobytes = 1,
    VyxDiskStatusUnitMegabytes = 2,
    VyxDiskStatusUnitGigabytes = 3,  // also any other value
};

class VyxDiskStatus {
public:
    VyxDiskStatus() = default;
    virtual ~VyxDiskStatus() = default;

    // True with both figures written; false, outputs untouched, when the path
    // or its file system cannot be examined. Units of 1000.
    static bool GetFreeAndTotalSpace(const char* path, double& freeSpace, double& totalSpace,
                                     VyxDiskStatusUnitType unit);
};

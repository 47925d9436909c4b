#include "vyxdiskstatus.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {
double Divisor(VyxDiskStatusUnitType unit) {
    switch (unit) {
        case VyxDiskStatusUnitBytes: return 1.0;
        case VyxDiskStatusUnitKilobytes: return 1e3;
        case VyxDiskStatusUnitMegabytes: return 1e6;
        default: return 1e9;
    }
}
}  // namespace

bool VyxDiskStatus::GetFreeAndTotalSpace(const char* path, double& freeSpace, double& totalSpace,
                                         VyxDiskStatusUnitType unit) {
    if (!path) return false;
    const double divisor = Divisor(unit);
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    struct statvfs fs {};
    if (statvfs(path, &fs) != 0) return false;
    // Block counts are in units of the file system's fragment size, which need
    // not be the file's preferred I/O size.
    const double factor = static_cast<double>(fs.f_frsize ? fs.f_frsize : fs.f_bsize) / divisor;
    freeSpace = static_cast<double>(fs.f_bavail) * factor;
    totalSpace = static_cast<double>(fs.f_blocks) * factor;
    return true;
}

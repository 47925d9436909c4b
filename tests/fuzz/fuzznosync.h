// For a target whose every run saves files it then throws away: the flush
// to the disk that each save makes (milliseconds on a busy disk, most of
// such a run's time) is left out. Include it in one source of the target.
#pragma once

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }

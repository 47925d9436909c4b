/*
 * Prepares, stamps and rebases command blocks in place, and copies them out through a view that
 * does not own its block.
 */
#include "mediacmd.h"

#include <cstring>

void MediaCmdInit(MEDIACMD* cmd) {
    if (!cmd) return;
    std::memset(cmd, 0, sizeof *cmd);
    cmd->dwBlockId = MEDIACMD_BLOCKID;
    cmd->dwBlockSize = MEDIACMD_SIZE;
    cmd->dwChannel = MEDIACMD_NONE;
    cmd->dwCmd = MCMD_CUE;
    cmd->lSpeed = MEDIACMD_NOSPEED;
    cmd->dwVideoChannels = cmd->dwAudioChannels = cmd->dwInfoChannels = MEDIACMD_NONE;
    cmd->dwPosition = cmd->dwStart = cmd->dwEnd = MEDIACMD_NONE;
}

void MediaCmdStamp(MEDIACMD* cmd) {
    if (!cmd) return;
    std::memset(cmd->qwReserved, 0, sizeof cmd->qwReserved);
    cmd->dwBlockId = MEDIACMD_BLOCKID;
    cmd->dwBlockSize = MEDIACMD_SIZE;
}

void MediaCmdMakeAbsolute(MEDIACMD* cmd, uint32_t base) {
    if (!cmd) return;
    uint32_t& f = cmd->dwFlags;
    // Each sum replaces its relative flag with the absolute one, so a second call adds nothing.
    // With base 100, a relative start of 10 becomes 110.
    if (f & MCF_START_REL) {
        cmd->dwStart += base;
        f = (f & ~MCF_START_REL) | MCF_START;
    }
    if (f & MCF_END_REL) {
        cmd->dwEnd += base;
        f = (f & ~MCF_END_REL) | MCF_END;
    }
    if (f & MCF_POSITION_REL) {
        cmd->dwPosition += base;
        f = (f & ~MCF_POSITION_REL) | MCF_POSITION;
    }
    // Runs after the conversions so that a position that was relative counts too.
    if ((f & MCF_POSITION) && !(f & MCF_START)) cmd->dwStart = cmd->dwPosition;
}

CMediaCmd::~CMediaCmd() { m_pCmd = nullptr; }

CMediaCmd::operator MEDIACMD() {
    MEDIACMD copy;
    if (!m_pCmd) {
        MediaCmdInit(&copy);
        return copy;
    }
    // Stamps the viewed block itself, not just the copy.
    MediaCmdStamp(m_pCmd);
    std::memcpy(&copy, m_pCmd, sizeof copy);
    return copy;
}

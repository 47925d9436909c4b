// The channel's control thread: works through the job chain one step per
// pass, watching the status block that the polls keep current.
#include "zorvoext.h"

#include "qberr.h"
#include "tcxlat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Speeds in units where 65520 is normal play: 5896800 / 65520 = 90, and 2184 / 65520 = 1/30, which
// is about one frame a second on a 30-frame tape.
constexpr int64_t kSpeed90 = 5896800, kSpeed32 = 2096640, kSpeed10 = 655200, kSpeed3 = 196560, kSpeed2 = 131040,
                  kSpeed1 = 65520, kSpeedHalf = 32760, kSpeedFifth = 13104, kSpeedTenth = 6552,
                  kSpeedThirtieth = 2184;

// Positions are unsigned, so a plain difference could wrap: 5 and 8 give 3 in either order.
uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

// The job stays current after this; RunJob moves to the next one, or ends the chain, on the
// following pass.
void CExt::FinishJob(THREADJOB* job) {
    job->lCount = 2;
    job->dwState = JOB_DONE;
}

// Asks the deck once more before giving up, since the status block may lag. If it is still not
// playing, JOB_SEEK_END decides between arrival and a miss.
void CExt::StuckCheck(THREADJOB* job) {
    m_getMode();
    const MEDIACMD* s = Status();
    if (!s || s->dwCmd != MMODE_PLAYING) {
        job->dwState = JOB_SEEK_END;
        job->lCount = 1;
    }
}

void CExt::ThreadPlay(THREADJOB* job, int64_t speed) {
    job->lJobSpeed = speed;
    m_play(int32_t(speed), MEDIACMD_NONE, MEDIACMD_NONE);
}

// Counts from m_threadPriority, not from the present priority: two calls with 2 do not raise it by
// 4, and 0 goes back to the base.
void CExt::RaisePriority(int by) { qbOSSetThreadPriority(qbOSGetCurrentThread(), m_threadPriority + by); }

uint32_t CExt::m_zorvoThread() {
    m_fastPoll = false;
    m_lastTypeCheckMs = 0;
    while (m_dwThreadRun.load()) {
        if (!m_bPortOpen.load()) {
            std::puts("extthwait");
            std::fflush(stdout);
            qbOSSleep(75);
            continue;
        }
        const uint32_t now = vsyncGetCurMs();
        // The unsigned difference survives a wrap of the clock: 100 less 4294967196 gives 200.
        if (now - m_lastTypeCheckMs >= 2501) {
            getTcType(nullptr);
            m_lastTypeCheckMs = now;
        }
        // Taken before the job is read, so a command holding the same lock cannot rewrite the
        // chain while a step works on it.
        std::unique_lock<std::recursive_mutex> jobs(m_jobLock);
        THREADJOB* job = m_pCurJob.load();
        if (!job) {
            jobs.unlock();
            qbOSSleep(15);
            m_fastPoll = false;
            continue;
        }
        // An exception ends this step, not the thread: the job stays current and is stepped again
        // on the next pass.
        try {
            RunJob(job);
        } catch (...) {
        }
        // A command from another thread waits for the job lock: let it in
        // before the next step, or a job that keeps stepping (a deck that
        // stopped answering mid-edit) holds the lock from it for good.
        jobs.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
}

// Runs one step, with m_jobLock held by the caller. A step changes dwState, and JOB_DONE is the
// state that hands over to the next job.
void CExt::RunJob(THREADJOB* job) {
    switch (job->dwState) {
    case JOB_DONE:
        if (THREADJOB* next = job->pNextJob) {
            job->dwState = JOB_DONE;
            job->dwTarget = job->dwTargetEnd = MEDIACMD_NONE;
            job->lCount = 0;
            m_pCurJob.store(next);
            job->pNextJob = nullptr;
            ErrFmtOut(QBERR_STATUS, __FILE__, __LINE__, "STATUS(vExtThread): %s\n\r", "NextCmd");
        } else {
            qbOSSleep(10);
            m_pCurJob.store(nullptr);
            if (qbOSGetThreadPriority(qbOSGetCurrentThread()) != m_threadPriority) RaisePriority(0);
            m_fastPoll = false;
        }
        return;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: SeekStep(job); return;
    case 11: case 12: case 13: case 14: PlayStep(job); return;
    case 28: case 29: case 30: case 31: case 32: case 42: EditStep(job); return;
    case 33: case 34: case 35: SyncStep(job); return;
    case JOB_SYNC_DONE: FinishJob(job); return;
    default:
        job->dwState = JOB_DONE;
        // Unknown states end at once; a short sleep keeps the loop from spinning.
        qbOSSleep(1);
        return;
    }
}

// Brings the deck to a frame in narrowing bands of distance. State 3 lets the deck seek by itself
// or starts a fast wind; 4 closes in to 99 frames, 5 to 59, 6 to 29, 7 to 14, 8 to 5, 9 creeps
// onto the frame and 10 settles or reports a miss.
void CExt::SeekStep(THREADJOB* job) {
    MEDIACMD* s = Status();
    if (!s) {
        FinishJob(job);
        return;
    }
    // pos and playing are snapshots, while s points at the live status block. After m_getMode the
    // steps therefore look at s->dwCmd again and not at playing.
    const uint32_t pos = s->dwPosition, end = job->dwTargetEnd, target = job->dwTarget;
    const bool playing = s->dwCmd == MMODE_PLAYING;
    const uint32_t d = Distance(pos, end);
    const int64_t toward = pos < end ? 1 : -1;
    // A speed of 0 marks that no motion has been ordered yet, so a state has to start the deck
    // itself.
    const bool speed0 = job->lJobSpeed == 0;
    auto playToward = [&](int64_t magnitude) { ThreadPlay(job, toward * magnitude); };
    auto playIfChanged = [&](int64_t speed) {
        if (job->lJobSpeed != speed) ThreadPlay(job, speed);
    };

    switch (job->dwState) {
    case 3:
        if (pos == target) {
            // State 10 sleeps 66 ms per count, so 6 gives the deck about 400 ms to settle before
            // the pause.
            job->lCount = 6;
            job->dwState = JOB_SEEK_END;
            m_fastPoll = false;
        } else if (m_bVtrSeek[0] && m_bVtrSeek[1]) {
            if (job->lCount > 0) {
                --job->lCount;
                if (playing) {
                    qbOSSleep(125);
                } else if (m_pause(target) != 0) {
                    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtThread): %s\n\r",
                              "VTR cannot seek accurately, using internal seek");
                    // Holds for later seeks too, until Open sets the flag again. The next pass
                    // takes the branch that steers by speed.
                    m_bVtrSeek[0] = 0;
                } else {
                    qbOSSleep(125);
                }
            } else if (playing && Distance(pos, target) > 2) {
                qbOSSleep(1);
            } else if (playing || Distance(pos, target) < 3) {
                job->lCount = 6;
                job->dwState = JOB_SEEK_END;
            } else {
                // Halted more than two frames off. The mode is read up to twice, as the deck may
                // be between two motions; if it moves again it gets ten more passes, otherwise
                // state 10 has the last word.
                qbOSSleep(225);
                m_getMode();
                if (s->dwCmd == MMODE_PLAYING) {
                    job->lCount = 10;
                } else {
                    m_getMode();
                    if (s->dwCmd == MMODE_PLAYING) {
                        job->lCount = 10;
                    } else {
                        job->lCount = 6;
                        job->dwState = JOB_SEEK_END;
                    }
                }
            }
        } else if (job->lCount <= 0) {
            job->dwState = 4;
            job->lCount = 2;
            m_fastPoll = false;
        } else if (job->lCount < 10) {
            --job->lCount;
            qbOSSleep(16);
        } else if (d < 1801) {
            job->lJobSpeed = 0;
            m_pause(MEDIACMD_NONE);
            job->dwState = 4;
            job->lCount = 0;
        } else {
            // With lCount at 10 and 5000 frames to go, the wind starts here, three more passes of
            // 16 ms let it take hold, and then state 4 takes over.
            playToward(kSpeed90);
            job->lCount = 3;
            qbOSSleep(16);
        }
        return;
    case 4:
        if (d <= 99) {
            if (!speed0) ThreadPlay(job, job->lJobSpeed > 0 ? kSpeed2 : -kSpeed2);
            job->dwState = 5;
            job->lCount = 0;
        } else if (job->lCount > 0) {
            --job->lCount;
        } else if (!playing) {
            StuckCheck(job);
            qbOSSleep(1);
        } else if (speed0) {
            // By distance: 600 frames go at 10 times play speed, 1200 at 32 times, 5000 at 90
            // times.
            playToward(d < 901 ? kSpeed10 : d < 1801 ? kSpeed32 : kSpeed90);
            qbOSSleep(1);
        } else if (d > 299) {
            const bool away = (job->lJobSpeed > 0) != (pos < end);
            if (away) playToward(kSpeed2);
            qbOSSleep(m_dwFrameUs / 2000 + 1);
        } else {
            // From 100 to 299 frames: at 1200 with the end at 1000 the order is -196560. It is not
            // repeated on later passes while the speed stays the same.
            playIfChanged(pos < end ? kSpeed2 : -kSpeed3);
            qbOSSleep(1);
        }
        return;
    case 5:
    case 6: {
        // States 5 and 6 share this code with different limits. A moving deck in state 5 at 80
        // frames drops to normal play, since 80 is at most 99, and goes to 6; at 59 or less it
        // goes on without a new speed.
        const uint32_t near = job->dwState == 5 ? 59 : 29, slow = job->dwState == 5 ? 99 : 59;
        const int64_t startSpeed = job->dwState == 5 ? kSpeed2 : kSpeed1;
        const int64_t nextSpeed = job->dwState == 5 ? kSpeed1 : kSpeedHalf;
        if (d <= near) {
            ++job->dwState;
            job->lCount = 0;
        } else if (speed0) {
            playToward(startSpeed);
            job->lCount = 2;
        } else if (job->lCount > 0) {
            --job->lCount;
        } else if (!playing) {
            StuckCheck(job);
            qbOSSleep(1);
        } else {
            if (d <= slow) {
                playToward(nextSpeed);
                ++job->dwState;
                job->lCount = 2;
            }
            qbOSSleep(1);
        }
        return;
    }
    case 7:
        m_fastPoll = true;
        if (d <= 14 && (playing || speed0)) {
            job->dwState = 8;
            job->lCount = 1;
            ThreadPlay(job, pos < end ? kSpeedFifth : -kSpeedHalf);
        } else if (speed0) {
            playToward(kSpeedHalf);
            qbOSSleep(60);
            job->lCount = 2;
        } else if (job->lCount > 0) {
            --job->lCount;
        } else if (!playing) {
            StuckCheck(job);
            // StuckCheck has left the state alone if the fresh mode reads playing. The position is
            // taken from the block again too, as pos dates from the start of the step.
            if (s->dwCmd == MMODE_PLAYING && Distance(s->dwPosition, end) <= 29) {
                ThreadPlay(job, s->dwPosition < end ? kSpeedFifth : -kSpeedHalf);
                job->dwState = 8;
                job->lCount = 2;
            }
            qbOSSleep(1);
        } else {
            --job->lCount;
            qbOSSleep(1);
        }
        return;
    case 8:
        m_fastPoll = true;
        if (speed0) {
            playToward(kSpeed10);
            job->lCount = 2;
        } else if (job->lCount > 0) {
            --job->lCount;
        } else if (d > 5) {
            if (!playing) StuckCheck(job);
            qbOSSleep(1);
        } else {
            playToward(kSpeedTenth);
            job->dwState = 9;
            job->lCount = 4;
        }
        return;
    case 9: {
        m_fastPoll = true;
        if (speed0) {
            playToward(kSpeedThirtieth);
            job->lCount = 2;
        }
        if (!playing && job->lCount <= 0) StuckCheck(job);
        // Without a speed flag a playing or recording deck is taken to run forward, so from beyond
        // the end it is sent back.
        const bool speedValid = (s->dwFlags & MCF_SPEED) != 0;
        if (pos == end) {
            job->dwState = JOB_SEEK_END;
            job->lCount = 1;
        } else if (pos < end && speedValid && s->lSpeed < 0) {
            ThreadPlay(job, kSpeedThirtieth);
        } else if (pos > end && end != 0 &&
                   ((speedValid && s->lSpeed > 0) || (!speedValid && (playing || s->dwCmd == MMODE_RECORDING)))) {
            ThreadPlay(job, -kSpeedThirtieth);
        }
        if (job->lCount != 0) --job->lCount;
        qbOSSleep(1);
        return;
    }
    case 10:
        if (pos == target) {
            for (; job->lCount > 0; --job->lCount) qbOSSleep(66);
            m_pause(MEDIACMD_NONE);
            FinishJob(job);
        } else {
            // A miss is logged and not retried. The slow speed goes into the status block, no
            // order goes to the deck, and the chain carries on.
            const int32_t speed = int32_t(toward * kSpeedThirtieth);
            s->lSpeed = speed;
            s->dwFlags |= MCF_SPEED;
            ErrOut("Missed target on seek (%d) (%d) (%d)", int(pos), int(end), int(speed));
            FinishJob(job);
        }
        return;
    default: return;
    }
}

// Two pairs of states: 11 starts the deck and 12 waits until it plays and reaches dwTarget, while
// 13 starts it and 14 holds on until dwTargetEnd and then pauses.
void CExt::PlayStep(THREADJOB* job) {
    MEDIACMD* s = Status();
    if (!s) {
        FinishJob(job);
        return;
    }
    auto playingNormal = [&] {
        return s->dwCmd == MMODE_PLAYING && (!(s->dwFlags & MCF_SPEED) || s->lSpeed == MEDIACMD_PLAYSPEED);
    };
    switch (job->dwState) {
    case 11:
        job->lJobSpeed = kSpeed1;
        if (m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE) == 0) qbOSSleep(100);
        job->lCount = 80;
        job->dwState = 12;
        ErrFmtOut(QBERR_STATUS, __FILE__, __LINE__, "STATUS(vExtThread): %s\n\r", "Play");
        m_fastPoll = false;
        return;
    case 12:
        if (playingNormal() || job->lCount <= 0) {
            // Without a target the job ends as soon as the deck plays; with one, the next job has
            // to wait until dwTarget is reached.
            if (s->dwPosition >= job->dwTarget || job->dwTarget == MEDIACMD_NONE) FinishJob(job);
            else qbOSSleep(1);
        } else {
            m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE);
            --job->lCount;
            qbOSSleep(10);
        }
        return;
    case 13:
        if (playingNormal()) {
            // Sixteen passes of 66 ms, about a second, in which state 14 does not look at mode or
            // position, so an old status does not end the play at once.
            job->lCount = 16;
            job->dwState = 14;
        } else if (job->lCount > 0) {
            if (m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE) == 0) qbOSSleep(100);
            --job->lCount;
            qbOSSleep(66);
        } else {
            job->lCount = 16;
            job->dwState = 14;
        }
        return;
    case 14:
        if (job->lCount > 0) {
            --job->lCount;
            qbOSSleep(66);
        } else if (s->dwCmd == MMODE_PLAYING && s->dwPosition < job->dwTargetEnd) {
            const uint32_t end = job->dwTargetEnd;
            m_fastPoll = end < 10 || end - s->dwPosition <= 10;
            qbOSSleep(1);
        } else {
            m_pause(MEDIACMD_NONE);
            job->lCount = 4;
            job->dwState = JOB_DONE;
            m_fastPoll = false;
        }
        return;
    default: return;
    }
}

// Carries out edits against the deck's own position. A failed start or a lost recording stops the
// deck and drops the whole chain, so the jobs after it do not go on to switch an edit on or off.
void CExt::EditStep(THREADJOB* job) {
    const uint32_t m = m_dwFrameUs / 1000;
    switch (job->dwState) {
    case 28:
        if (job->lCount > 0) {
            --job->lCount;
            qbOSSleep(25);
        } else if (m_edit(job->dwTarget, job->dwTargetEnd, job->dwArg != 0) == 0) {
            qbOSSleep(150);
            m_getTime(nullptr);
            FinishJob(job);
        } else {
            ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtThread): %s\n\r", "Edit start failed, stopping ");
            m_stop(MEDIACMD_NONE);
            ClearJobs();
        }
        return;
    case 29:
        std::fprintf(stderr, "Edit Start Play");
        job->dwState = JOB_DONE;
        if (m_play(MEDIACMD_PLAYSPEED, MEDIACMD_NONE, MEDIACMD_NONE) == 0) {
            qbOSSleep(100);
        } else {
            ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtThread): %s\n\r", "Play Start failed, stopping ");
            m_stop(MEDIACMD_NONE);
            ClearJobs();
        }
        return;
    case 30: {
        m_getState(&m_threadCmd);
        const uint32_t lead = uint32_t(job->qwLead);
        // With target 1000 and lead 4 the wait ends within 9 frames, so from 991 on; before that
        // the deck is asked again after 15 ms.
        if (job->dwTarget - m_threadCmd.dwPosition <= lead + 5) {
            // Read again just before the wait is worked out: the remaining frames must count from
            // now, not from the reading that passed the test.
            m_getState(&m_threadCmd);
            const uint32_t left = job->dwTarget - m_threadCmd.dwPosition - lead;
            if (left < (lead + 5) * m_dwFrameUs / 1000) qbOSSleep(lead + left * m);
            m_EditOn();
            qbOSSleep(15);
            job->dwState = JOB_DONE;
        } else {
            qbOSSleep(15);
        }
        return;
    }
    case 31: {
        m_getState(&m_threadCmd);
        // By this job the deck has to be recording. If it is not, there is no edit left to end at
        // the out point.
        if (m_threadCmd.dwCmd != MMODE_RECORDING) {
            m_stop(MEDIACMD_NONE);
            ClearJobs();
            return;
        }
        const uint32_t lead = uint32_t(job->qwLead);
        if (job->dwTargetEnd - m_threadCmd.dwPosition <= lead + 5) {
            m_getState(&m_threadCmd);
            const uint32_t left = job->dwTargetEnd - m_threadCmd.dwPosition + lead;
            if (left < (lead + 5) * m_dwFrameUs / 1000) qbOSSleep(left * m);
            m_EditOff();
            qbOSSleep(15);
            job->dwState = JOB_DONE;
        } else {
            qbOSSleep(15);
        }
        return;
    }
    case 32:
        m_getState(&m_threadCmd);
        if (m_threadCmd.dwPosition >= job->dwTargetEnd + 7) m_stop(MEDIACMD_NONE);
        else qbOSSleep(10);
        return;
    case 42: {
        // The deck is asked itself: while an edit runs nobody else need poll
        // it, and the still frame left by the cue is not the end of the edit.
        m_getMode();
        m_getTime(nullptr);
        const MEDIACMD* s = Status();
        bool over = false;
        if (s && (s->dwCmd == MMODE_STOPPED || s->dwCmd == MMODE_PAUSED)) {
            // Halted at or past the out point the edit is over; halted short
            // of it for the job's count of passes, the deck gave the edit up.
            const bool pastOut = uint64_t(s->dwPosition) + kClearEditPastOut >= job->dwTargetEnd;
            // With an out point of 1000, a halt at 940 counts as past it, while one at 939 uses up
            // a count. A pass takes at least 99 ms, so 50 counts are about five seconds.
            over = pastOut || --job->lCount <= 0;
        }
        if (over) {
            m_setEdit(0, 0, 0);
            FinishJob(job);
        } else {
            qbOSSleep(99);
        }
        return;
    }
    default: return;
    }
}

// Waits for the deck's time code to advance one frame with a fresh stamp and
// answers the engine time that frame began.
uint32_t CExt::FrameEdge(THREADJOB* job, bool raise, uint32_t* pos) {
    MEDIACMD* s = Status();
    // A reading counts as exact only if the stamp has changed since this call began.
    const uint32_t u0 = m_pStatus->LastUpdateMs();
    m_fastPoll = false;
    const uint32_t t = uint32_t(uint64_t(job->dwTarget) - job->qwLead);
    for (int i = 0; i < 50; ++i) {
        RaisePriority(raise ? 2 : 0);
        const uint32_t p0 = s->dwPosition;
        // Preset above the limit of 8, so an m_getTime that leaves the value alone cannot pass as
        // exact.
        uint32_t u = 16;
        m_getTime(&u);
        *pos = s->dwPosition;
        const uint32_t last = m_pStatus->LastUpdateMs();
        // Exactly one frame further and stamped within 59 ms: the frame changed between the two
        // readings. A jump of two would leave the moment unknown.
        if (vsyncGetCurMs() - last <= 59 && s->dwPosition == p0 + 1) {
            // Half the uncertainty is added to aim at its middle: stamp 5000 with 8 gives 5004.
            if (last != u0 && u <= 8) return last + u / 2;
            if (s->dwPosition > t - 1) return last;
        }
    }
    return m_pStatus->LastUpdateMs();
}

// Meets the deck on the run: state 33 starts a record and hands over to 34, which watches for the
// end, while 35 starts playback. The recorder is sent the engine time at which dwTarget is due,
// shifted by the phase.
void CExt::SyncStep(THREADJOB* job) {
    MEDIACMD* s = Status();
    if (!s || !m_pStatus) {
        FinishJob(job);
        return;
    }
    const bool haveRecorder = job->dwArg != MEDIACMD_NONE && m_zorvoCmd;
    auto targetTime = [&](uint32_t base, uint32_t pos, uint64_t phaseMs, uint64_t phaseFrames) {
        // Frames to go are turned into time: base 5000, target 1000, position 990 and 33366 give
        // 333, so 5333. A phase of 10 ms and 2 frames adds 10 + 66, making 5409.
        const float product = float(int64_t(job->dwTarget) - int64_t(pos)) * float(m_dwEditFrameUs);
        const int32_t f = int32_t(double(product) / 1000.0);
        return base + uint32_t(f) + uint32_t(phaseMs) + uint32_t(uint64_t(m_dwEditFrameUs) * phaseFrames / 1000);
    };
    switch (job->dwState) {
    case 33: {
        uint32_t u = 16;
        m_getTime(&u);
        // Signed, so a lead larger than the target does not wrap. Target 1000 and lead 5 give 995,
        // and the window for the sync is 991 to 1054.
        const int64_t t = int64_t(job->dwTarget) - int64_t(job->qwLead);
        int64_t pos = s->dwPosition;
        const bool playing = s->dwCmd == MMODE_PLAYING;
        if (pos < t - 4 || pos >= t + 60 || m_fastPoll) {
            RaisePriority(0);
            qbOSSleep(t - pos < 31 ? 8 : 1);
            if (!playing && job->lCount > 0) {
                --job->lCount;
                qbOSSleep(37);
            } else if (pos < int64_t(job->dwTarget) + 75) {
            } else if (job->lCount != 0) {
                --job->lCount;
                qbOSSleep(37);
            } else {
                // The deck is 75 frames or more past the target and the waiting passes are used
                // up, so the chance to start is gone.
                s->dwCmd = MMODE_RECORD_END;
                m_stop(MEDIACMD_NONE);
                FinishJob(job);
            }
            return;
        }
        RaisePriority(2);
        MediaCmdInit(&m_threadCmd);
        m_threadCmd.dwCmd = MMODE_STOPPED;
        m_getTime(nullptr);
        pos = s->dwPosition;
        // Checked again with a fresh reading, because the deck has moved on since the first: two
        // frames past the target is too late to start.
        if (pos < int64_t(job->dwTarget) + 2 && s->dwCmd == MMODE_PLAYING) {
            m_getTime(nullptr);
            RaisePriority(0);
            m_threadCmd.dwCmd = MMODE_RECORDING;
            m_threadCmd.dwStart = uint32_t(job->lJobSpeed);
            // With recorder start 500 and tape 1000 to 1100 this is 500 + 1100 + 1 - 1000 = 601.
            m_threadCmd.dwEnd = uint32_t(job->lJobSpeed + job->dwTargetEnd + 1 - job->dwTarget);
            m_threadCmd.dwFlags = 0x10516;
            m_threadCmd.dwPosition = 64;
            m_threadCmd.lSpeed = int32_t(job->dwTarget);
            m_threadCmd.dwInfoChannels = m_tcSource == 2 ? m_pStatus->VitcUb() : m_pStatus->LtcUb();
            uint32_t p = 0;
            const uint32_t base = FrameEdge(job, true, &p);
            m_threadCmd.dwSubCmd = targetTime(base, p, m_editPhaseInMs, m_editPhaseInFrames);
            uint32_t r = 0;
            if (haveRecorder) r = m_zorvoCmd(job->dwArg, &m_threadCmd);
            // Four frames, 133 ms at 33366, plus what the recorder answered.
            qbOSSleep(m_dwEditFrameUs / 250 + (haveRecorder ? r : 0));
            RaisePriority(0);
            qbOSSleep(1);
        }
        if (job->dwTargetEnd != MEDIACMD_NONE) {
            job->lCount = 10;
            // Moves the end past the edit for state 34: 1100 with postroll 60 and lead 5 becomes
            // 1165. dwEnd above must be worked out before this. The int32_t cast lets a negative
            // lead count by its size.
            job->dwTargetEnd = job->dwTargetEnd + m_dwPostroll + uint32_t(std::llabs(int64_t(int32_t(job->qwLead))));
            job->dwState = 34;
        } else {
            FinishJob(job);
        }
        uint32_t recorderType = m_tcType;
        if (haveRecorder) {
            MEDIACMD ask;
            MediaCmdInit(&ask);
            ask.dwCmd = MCMD_GET_VALUE;
            ask.dwFlags |= MCF_SUBCMD;
            ask.dwSubCmd = 8;
            m_zorvoCmd(job->dwArg, &ask);
            recorderType = ask.dwPosition;
        }
        char a[16] = {}, b[16] = {}, c[16] = {}, d[16] = {};
        tc2String(m_threadCmd.dwStart, recorderType | 0x30100, a);
        tc2String(m_threadCmd.dwEnd, recorderType | 0x30100, b);
        tc2String(job->dwTarget, getTcType(nullptr) | 0x30100, c);
        tc2String(job->dwTargetEnd, getTcType(nullptr) | 0x30100, d);
        ErrOut("\n+++++++++++++++++++++++++++++++++++++++++++++");
        ErrOut("\nZorvo Record from %s to %s", a, b);
        ErrOut("\nVTR Play from %s to %s", c, d);
        ErrOut("+++++++++++++++++++++++++++++++++++++++++++++\n");
        qbOSSleep(33);
        m_fastPoll = false;
        return;
    }
    case 34: {
        const uint32_t pos = s->dwPosition, end = job->dwTargetEnd;
        if (pos >= end && pos >= end - job->dwTarget) {
            ErrOut("Stop->EndMatch(%ld)[Pos%d][End%d]\n", long(pos) - long(end), int(pos), int(end));
            if (haveRecorder) {
                MEDIACMD stop;
                MediaCmdInit(&stop);
                stop.dwCmd = MMODE_STOPPED;
                stop.dwFlags = 0;
                // Length from the tape's in point, postroll and lead included: 1165 - 1000 = 165.
                stop.dwPosition = end - job->dwTarget;
                m_zorvoCmd(job->dwArg, &stop);
            }
            FinishJob(job);
        } else if (pos >= end) {
            qbOSSleep(1);
        } else {
            RaisePriority(0);
            // A deck that is not playing uses up counts, ten after state 33 at about 33 ms each by
            // default; then the watch ends with a stop.
            if (s->dwCmd != MMODE_PLAYING) {
                if (job->lCount <= 0) {
                    m_stop(MEDIACMD_NONE);
                    FinishJob(job);
                    return;
                }
                if (job->lCount > 60) {
                    qbOSSleep(33);
                    job->lCount = 60;
                }
                --job->lCount;
            }
            qbOSSleep(m_fastPoll ? 4 : 33);
        }
        return;
    }
    case 35: {
        uint32_t u = 16;
        m_getTime(&u);
        const int64_t t = int64_t(job->dwTarget) - int64_t(job->qwLead);
        const int64_t pos = s->dwPosition;
        // The window is the one of state 33. Outside it, a halted deck whose counts are used up is
        // stopped and the job given up.
        if (pos < t - 4 || pos >= t + 60) {
            RaisePriority(0);
            if (t - pos >= 31 && !m_fastPoll) qbOSSleep(16);
            if ((s->dwCmd == MMODE_STOPPED || s->dwCmd == MMODE_PAUSED) && job->lCount <= 0) {
                m_stop(MEDIACMD_NONE);
                FinishJob(job);
            } else if (job->lCount == 0) {
                qbOSSleep(1);
            } else {
                if (!m_fastPoll) qbOSSleep(60);
                --job->lCount;
            }
            return;
        }
        RaisePriority(0);
        MediaCmdInit(&m_threadCmd);
        m_threadCmd.dwCmd = MMODE_PLAYING;
        m_threadCmd.dwFlags = 0x10006;
        uint32_t p = 0;
        const uint32_t base = FrameEdge(job, false, &p);
        // Playback takes the out phase, where the record in state 33 takes the in phase.
        m_threadCmd.dwSubCmd = targetTime(base, p, m_editPhaseOutMs, m_editPhaseOutFrames);
        ErrOut("\n(%d)Target = ((%d)LastUpdateMs + {[(%d)Start - (%d)LastUpdate - 1) * (%d) MspFrame] / 1000} - "
               "(%d)editPhaseOut",
               int(m_threadCmd.dwSubCmd), int(base), int(job->dwTarget), int(p), int(m_dwEditFrameUs),
               int(m_editPhaseOutMs + uint64_t(m_dwEditFrameUs) * m_editPhaseOutFrames / 1000));
        ErrOut("\nPlayMatch(%d) Target (%d) Now (%d)", int(p) - int(job->dwTarget), int(m_threadCmd.dwSubCmd),
               int(vsyncGetCurMs()));
        if (haveRecorder) m_zorvoCmd(job->dwArg, &m_threadCmd);
        RaisePriority(0);
        qbOSSleep(125);
        FinishJob(job);
        return;
    }
    default: return;
    }
}

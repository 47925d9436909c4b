// Per-thread run loops. Each source added in a thread with a Qt event
// dispatcher also gets a socket notifier there, so the thread's Qt event loop
// runs it; CFRunLoopRunInMode polls the sources itself.
#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <chrono>
#include <string>
#include <vector>

#include "vyxcf.h"
#include "vyxcfobject.h"

const CFRunLoopMode kCFRunLoopDefaultMode = VyxCFConstantString("kCFRunLoopDefaultMode");

// Entries are keyed by source and mode together, so one source may sit in several modes. Each
// entry holds its own reference to the source and owns its notifier, which is null when
// CFRunLoopRunInMode alone serves the entry.
struct __CFRunLoop {
    struct Entry {
        __CFRunLoopSource* source;
        std::string mode;
        QSocketNotifier* notifier;
    };
    std::vector<Entry> entries;

    ~__CFRunLoop() {
        for (Entry& e : entries) {
            delete e.notifier;
            CFRelease(e.source);
        }
    }
    Entry* Find(const __CFRunLoopSource* source, const std::string& mode) {
        for (Entry& e : entries)
            if (e.source == source && e.mode == mode)
                return &e;
        return nullptr;
    }
    bool Holds(const __CFRunLoopSource* source) {
        for (Entry& e : entries)
            if (e.source == source)
                return true;
        return false;
    }
};

namespace {

// The notifier whose activation this thread is now inside, or null. CFRunLoopRemoveSource reads it
// to avoid deleting a notifier from within its own signal.
thread_local QSocketNotifier* tFiringNotifier = nullptr;

// Looks the source up by pointer value before touching it, since a callback that ran earlier in
// the same poll pass may have removed and freed it. Being held in any mode is enough.
void Fire(CFRunLoopRef loop, __CFRunLoopSource* source) {
    if (loop->Holds(source) && source->perform)
        source->perform(source->info);
}

bool HasEventDispatcher() {
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance(QThread::currentThread());
}

}  // namespace

extern "C" {

CFRunLoopRef CFRunLoopGetCurrent(void) {
    // The thread's loop is built on first use and destroyed at thread exit, which deletes its
    // notifiers and releases the sources still in it. The returned pointer must not be used after
    // that.
    static thread_local __CFRunLoop loop;
    return &loop;
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    if (!loop || !source || !mode || loop->Find(source, mode->text))
        return;
    CFRetain(source);
    QSocketNotifier* notifier = nullptr;
    // A notifier is made for the default mode and the calling thread's own loop, because it works
    // in the thread that created it.
    if (source->fd >= 0 && HasEventDispatcher() && loop == CFRunLoopGetCurrent() &&
        mode->text == kCFRunLoopDefaultMode->text) {
        notifier = new QSocketNotifier(source->fd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [loop, source, notifier]() {
            // Saved and restored because a callback may run a nested Qt event loop that activates
            // another notifier.
            QSocketNotifier* outer = tFiringNotifier;
            tFiringNotifier = notifier;
            Fire(loop, source);
            tFiringNotifier = outer;
        });
    }
    loop->entries.push_back({source, mode->text, notifier});
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    if (!loop || !source || !mode)
        return;
    for (auto it = loop->entries.begin(); it != loop->entries.end(); ++it) {
        if (it->source != source || it->mode != mode->text)
            continue;
        if (it->notifier) {
            it->notifier->setEnabled(false);
            if (it->notifier == tFiringNotifier)
                it->notifier->deleteLater();  // it is running the source now
            else
                delete it->notifier;
        }
        loop->entries.erase(it);
        CFRelease(source);
        return;
    }
}

Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    return loop && source && mode && loop->Find(source, mode->text) != nullptr;
}

int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(seconds * 1e6));
    bool handled = false;
    for (;;) {
        // Rebuilt on each pass, since a callback may add or remove sources. sources[i] and fds[i]
        // describe the same entry.
        std::vector<__CFRunLoopSource*> sources;
        std::vector<pollfd> fds;
        for (const __CFRunLoop::Entry& e : loop->entries) {
            if (mode && e.mode == mode->text && e.source->fd >= 0 && e.source->perform) {
                sources.push_back(e.source);
                fds.push_back({e.source->fd, POLLIN, 0});
            }
        }
        // Nothing left to poll ends the run before the deadline. handled is true here when
        // callbacks ran and the last source was then removed.
        if (sources.empty())
            return handled ? kCFRunLoopRunHandledSource : kCFRunLoopRunFinished;
        // Rounded down to whole milliseconds: with 0.4 ms left the poll returns at once and the
        // loop repeats until the deadline. Zero seconds still gives one poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        int wait = left.count() > 0 ? int(left.count()) : 0;
        int ready = poll(fds.data(), fds.size(), wait);
        if (ready > 0) {
            for (size_t i = 0; i < fds.size(); i++) {
                if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) {
                    Fire(loop, sources[i]);
                    handled = true;
                }
            }
            if (handled && returnAfterSourceHandled)
                return kCFRunLoopRunHandledSource;
        }
        if (std::chrono::steady_clock::now() >= end)
            return kCFRunLoopRunTimedOut;
    }
}

}  // extern "C"

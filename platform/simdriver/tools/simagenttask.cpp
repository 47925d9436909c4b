/*
 * Keeps one thread per plugged device, and each thread runs its device's services once per output
 * vertical interrupt. SimAgent::Follow() compares the device list with the running tasks and
 * creates or destroys DeviceTask objects. Constructing one starts its thread; destroying one stops
 * the thread and waits for it. The thread opens its EveryFrameTask, then waits, checks the serial
 * and runs a frame, and closes and reopens when the wait or the check fails. The owner and the
 * thread share only the atomic stop flag and frame count while it runs.
 */
#include "simagenttask.h"

#include <ctime>

#include "deviceservices.h"
#include "zkr4card.h"

namespace vyxsim {

namespace {

// Between attempts to reach a device that is not there (yet).
const long kRetryNs = 100 * 1000000L;

void Pause() {
    timespec ts{0, kRetryNs};
    nanosleep(&ts, nullptr);
}

}  // namespace

EveryFrameTask::EveryFrameTask(std::string serial, uint32_t index) : mSerial(std::move(serial)), mIndex(index) {}

EveryFrameTask::~EveryFrameTask() { Close(); }

bool EveryFrameTask::Open() {
    Close();
    std::unique_ptr<CZKR4Card> card(new CZKR4Card);
    if (!card->Open(uint16_t(mIndex), false, DEVICETYPE_ZKR4, nullptr))
        return false;
    std::string serial;
    if (!card->GetSerialNumberString(serial) || serial != mSerial)
        return false;  // the list changed under us: another device holds the index
    mServices.reset(DeviceServices::CreateDeviceServices(card->GetDeviceID()));
    mCard = std::move(card);
    mServices->mCard = mCard.get();
    return true;
}

void EveryFrameTask::Close() {
    // The services hold a raw pointer to the card, so they must go before it does.
    mServices.reset();
    if (mCard)
        mCard->Close();
    mCard.reset();
}

bool EveryFrameTask::IsOpen() const { return mServices != nullptr; }

bool EveryFrameTask::WaitForVertical() { return mCard && mCard->WaitForOutputVerticalInterrupt(ZKR4_CHANNEL1); }

bool EveryFrameTask::StillItsDevice() {
    std::string serial;
    return mCard && mCard->GetSerialNumberString(serial) && serial == mSerial;
}

void EveryFrameTask::RunFrame() {
    if (mServices)
        mServices->SetDeviceEveryFrameRegs();
}

DeviceTask::DeviceTask(const std::string& serial, uint32_t index, uint32_t deviceID)
    : mTask(serial, index), mIndex(index), mDeviceID(deviceID) {
    // Started last, because Run() uses the other members at once.
    mThread = std::thread(&DeviceTask::Run, this);
}

DeviceTask::~DeviceTask() {
    Stop();
    if (mThread.joinable())
        mThread.join();
}

void DeviceTask::Stop() { mStop = true; }

void DeviceTask::Run() {
    while (!mStop) {
        if (!mTask.Open()) {
            Pause();
            continue;
        }
        while (!mStop) {
            // An offline device answers at once, and a device that took its
            // index is not its own: it is opened again.
            if (!mTask.WaitForVertical() || !mTask.StillItsDevice())
                break;
            if (mStop)
                break;
            mTask.RunFrame();
            mFrames++;
        }
        mTask.Close();
    }
}

void SimAgent::Follow(const std::vector<InstalledDevice>& pluggedDevices) {
    std::map<std::string, std::pair<uint32_t, uint32_t>> wanted;
    for (size_t i = 0; i < pluggedDevices.size(); i++)
        wanted[pluggedDevices[i].serial] = {uint32_t(i), pluggedDevices[i].deviceID};
    for (auto it = mTasks.begin(); it != mTasks.end();) {
        auto w = wanted.find(it->first);
        // The index is the position in the list, so one unplugged device can restart others: when
        // the first of A, B and C goes, B moves from 1 to 0 and C from 2 to 1, and both get new
        // tasks.
        if (w == wanted.end() || w->second.first != it->second->Index() || w->second.second != it->second->DeviceID()) {
            it->second->Stop();
            it = mTasks.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& w : wanted)
        if (!mTasks.count(w.first))
            mTasks[w.first].reset(new DeviceTask(w.first, w.second.first, w.second.second));
}

void SimAgent::StopAll() {
    // Every thread is asked to end before clear() joins them one by one, so they wind down
    // together.
    for (auto& t : mTasks)
        t.second->Stop();
    mTasks.clear();
}

std::vector<std::string> SimAgent::Serials() const {
    std::vector<std::string> serials;
    for (const auto& t : mTasks)
        serials.push_back(t.first);
    return serials;
}

uint64_t SimAgent::Frames(const std::string& serial) const {
    auto it = mTasks.find(serial);
    return it == mTasks.end() ? 0 : it->second->Frames();
}

}  // namespace vyxsim

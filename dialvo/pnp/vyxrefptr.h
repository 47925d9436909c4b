// Intrusive-free reference-counted pointer: every VyxRefPtr made from a raw
// pointer gets a control block of its own; copies share it.
#pragma once

#include <cstdint>

#include "vyxatomic.h"

template <class T>
class Referent {
public:
    explicit Referent(T* object) : mCount(1), mObject(object) {}
    void AddRef() { VyxAtomic::Increment(&mCount); }
    // Deletes the object and the block with the last reference.
    void RemoveRef() {
        if (mCount == 0)
            return;
        if (VyxAtomic::Decrement(&mCount) == 0) {
            delete mObject;
            mObject = nullptr;
            delete this;
        }
    }
    T* get() const { return mObject; }
    uint32_t count() const { return mCount; }

private:
    volatile uint32_t mCount;
    T* mObject;
};

template <class T>
class VyxRefPtr {
public:
    VyxRefPtr(T* object = nullptr) : mBlock(new Referent<T>(object)) {}
    VyxRefPtr(const VyxRefPtr& other) : mBlock(other.mBlock) { mBlock->AddRef(); }
    ~VyxRefPtr() { mBlock->RemoveRef(); }

    VyxRefPtr& operator=(T* object) {
        if (object == get())
            return *this;
        Referent<T>* block = new Referent<T>(object);
        mBlock->RemoveRef();
        mBlock = block;
        return *this;
    }
    VyxRefPtr& operator=(const VyxRefPtr& other) {
        if (other.get() == get())
            return *this;
        other.mBlock->AddRef();
        mBlock->RemoveRef();
        mBlock = other.mBlock;
        return *this;
    }

    T* get() const { return mBlock ? mBlock->get() : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return mBlock && mBlock->get(); }
    bool operator!=(const VyxRefPtr& other) const { return get() != other.get(); }
    bool operator==(const VyxRefPtr& other) const { return get() == other.get(); }
    // References held on the object through this block.
    uint32_t UseCount() const { return mBlock->count(); }

private:
    Referent<T>* mBlock;
};

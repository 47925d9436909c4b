// Pieces the model's source files share.
#ifndef VRMODELINTERNAL_H
#define VRMODELINTERNAL_H

#include "virtualregistermodel.h"

// Every public setter opens one record; setters it calls join the record of
// the outermost one, so LastSetFailures covers the whole call.
class VirtualRegisterModel::SetRecord {
public:
    explicit SetRecord(VirtualRegisterModel& model) : mModel(model) {
        if (mModel.mSetDepth++ == 0) mModel.mLastSetFailures = 0;
    }
    ~SetRecord() { --mModel.mSetDepth; }
    SetRecord(const SetRecord&) = delete;
    SetRecord& operator=(const SetRecord&) = delete;

private:
    VirtualRegisterModel& mModel;
};

// The card-operation form: the card's setter when open, then the store; the
// card's query when asked and open, else the store and the default.
#define VRM_CARD_SETTING(Name, Type, CardSet, CardGet, Key, Def)                  \
    void VirtualRegisterModel::Set##Name(Type value) {                             \
        SetRecord record(*this);                                                   \
        if (BoardOpened()) NoteDevice(mCard->CardSet(value));                      \
        StoreInt(Key, value);                                                      \
    }                                                                              \
    Type VirtualRegisterModel::Get##Name(bool fromDevice) {                        \
        Type value = Type(0);                                                      \
        if (fromDevice && BoardOpened() && mCard->CardGet(&value)) return value;   \
        return Type(GetRegistryIntValue(Key, Default(Def)));                       \
    }

#endif  // VRMODELINTERNAL_H

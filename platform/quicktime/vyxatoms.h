// Atom containers: a tree of typed, numbered atoms with data, as display-mode
// lists are built from. Atoms are named by small numbers within their
// container; 0 (kParentAtomIsContainer) is the root.
#pragma once

#include "vyxquicktime.h"

typedef int32_t QTAtom;
typedef uint32_t QTAtomType;
typedef int32_t QTAtomID;
struct QTAtomContainerRecord;
typedef QTAtomContainerRecord* QTAtomContainer;

enum : QTAtom { kParentAtomIsContainer = 0 };

OSErr QTNewAtomContainer(QTAtomContainer* container);
OSErr QTDisposeAtomContainer(QTAtomContainer container);
// id 0 gives the atom a fresh id among its siblings of the type; index 0 (or
// one past the last) appends it after the children of that type.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index,
                    long dataSize, const void* data, QTAtom* newAtom);
// A new container whose root holds copies of the atom's children (of the
// whole tree for the root).
OSErr QTCopyAtom(QTAtomContainer container, QTAtom atom, QTAtomContainer* target);
int16_t QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type);
// index counts from 1 among the children of the type (0 type: any).
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, int16_t index, QTAtomID* id);
QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t* index);
OSErr QTNextChildAnyType(QTAtomContainer container, QTAtom parent, QTAtom current, QTAtom* next);
OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* type, QTAtomID* id);
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, long* size, Ptr* data);

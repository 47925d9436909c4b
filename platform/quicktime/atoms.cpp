/*
 * Keeps a tree of typed, numbered atoms with byte data in one flat vector, where an atom is its
 * node's index and each node lists its children by index. Nodes are only ever appended, so an atom
 * number stays valid as long as its container, while a reference to a node may not outlive the
 * next insertion. The find calls answer 0 for "none", which cannot be confused with a child
 * because 0 is the root.
 */
#include <algorithm>
#include <vector>

#include "vyxatoms.h"

struct QTAtomContainerRecord {
  struct Node {
    QTAtomType type = 0;
    QTAtomID id = 0;
    std::vector<char> data;
    std::vector<QTAtom> children;
  };
  // Node 0 is the root; an atom is its node's index.
  std::vector<Node> nodes{Node{}};

  Node* At(QTAtom a) { return a >= 0 && size_t(a) < nodes.size() ? &nodes[size_t(a)] : nullptr; }

  // Copies the subtree under `from` depth first, keeping the order of children. Atoms get new
  // numbers in `to`, and `parent` must already exist there.
  QTAtom CopyInto(QTAtomContainerRecord& to, QTAtom from, QTAtom parent) {
    // Taken by value, so it stays usable even if the push below reallocates the vector it came
    // from.
    const Node src = nodes[size_t(from)];
    const QTAtom made = QTAtom(to.nodes.size());
    to.nodes.push_back(Node{src.type, src.id, src.data, {}});
    to.nodes[size_t(parent)].children.push_back(made);
    for (QTAtom c : src.children) CopyInto(to, c, made);
    return made;
  }
};

namespace {
const int16_t kAtomNotFound = -2101;  // cannot find atom
}

OSErr QTNewAtomContainer(QTAtomContainer* container) {
  if (container == nullptr) return paramErr;
  *container = new QTAtomContainerRecord;
  return noErr;
}

// Deleting null does nothing, so a null container also gives noErr.
OSErr QTDisposeAtomContainer(QTAtomContainer container) {
  delete container;
  return noErr;
}

// The index is 1-based and counts only siblings of the same type; id 0 asks for an unused id.
OSErr QTInsertChild(QTAtomContainer c, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index, long dataSize,
                    const void* data, QTAtom* newAtom) {
  // Cleared first, so every failure leaves the caller with 0.
  if (newAtom) *newAtom = 0;
  if (c == nullptr || dataSize < 0 || (dataSize > 0 && data == nullptr)) return paramErr;
  QTAtomContainerRecord::Node* p = c->At(parent);
  if (p == nullptr) return kAtomNotFound;
  // Becomes one more than the highest id among siblings of this type: ids 1 and 4 give 5, no
  // siblings give 1.
  QTAtomID fresh = 1;
  size_t position = p->children.size();
  int16_t seen = 0;
  for (size_t i = 0; i < p->children.size(); ++i) {
    const auto& sibling = c->nodes[size_t(p->children[i])];
    if (sibling.type != type) continue;
    if (sibling.id == id && id != 0) return -2100;  // duplicate atom
    if (sibling.id >= fresh) fresh = sibling.id + 1;
    ++seen;
    // With children A, B, A and index 2 for type A, the new atom goes before the second A, at
    // position 2. An index below 1 or past the last sibling appends. The loop still runs on, to
    // find duplicates and the highest id.
    if (index > 0 && seen == index) position = std::min(position, i);
  }
  QTAtomContainerRecord::Node node;
  node.type = type;
  node.id = id != 0 ? id : fresh;
  if (dataSize > 0) node.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + dataSize);
  const QTAtom made = QTAtom(c->nodes.size());
  c->nodes.push_back(std::move(node));
  // Looked up again because the push may have moved the nodes, which leaves `p` dangling.
  auto& children = c->nodes[size_t(parent)].children;
  children.insert(children.begin() + long(position), made);
  if (newAtom) *newAtom = made;
  return noErr;
}

OSErr QTCopyAtom(QTAtomContainer c, QTAtom atom, QTAtomContainer* target) {
  if (target == nullptr) return paramErr;
  *target = nullptr;
  if (c == nullptr || c->At(atom) == nullptr) return kAtomNotFound;
  auto* copy = new QTAtomContainerRecord;
  // For the whole container the root's children are copied one by one, so the new root stands in
  // for the old one. Otherwise the atom becomes the only child of the new root. The caller owns
  // the copy.
  if (atom == kParentAtomIsContainer) {
    for (QTAtom child : c->nodes[0].children) c->CopyInto(*copy, child, 0);
  } else {
    c->CopyInto(*copy, atom, 0);
  }
  *target = copy;
  return noErr;
}

int16_t QTCountChildrenOfType(QTAtomContainer c, QTAtom parent, QTAtomType type) {
  if (c == nullptr || c->At(parent) == nullptr) return 0;
  int16_t n = 0;
  for (QTAtom a : c->nodes[size_t(parent)].children)
    if (type == 0 || c->nodes[size_t(a)].type == type) ++n;
  return n;
}

// Type 0 counts children of every type. The id is written only on a hit.
QTAtom QTFindChildByIndex(QTAtomContainer c, QTAtom parent, QTAtomType type, int16_t index, QTAtomID* id) {
  if (c == nullptr || c->At(parent) == nullptr || index < 1) return 0;
  int16_t n = 0;
  for (QTAtom a : c->nodes[size_t(parent)].children) {
    if (type != 0 && c->nodes[size_t(a)].type != type) continue;
    if (++n == index) {
      if (id) *id = c->nodes[size_t(a)].id;
      return a;
    }
  }
  return 0;
}

// Type 0 is no wildcard here. The index handed back is the 1-based place among siblings of the
// same type, as QTFindChildByIndex takes it.
QTAtom QTFindChildByID(QTAtomContainer c, QTAtom parent, QTAtomType type, QTAtomID id, int16_t* index) {
  if (c == nullptr || c->At(parent) == nullptr) return 0;
  int16_t n = 0;
  for (QTAtom a : c->nodes[size_t(parent)].children) {
    if (c->nodes[size_t(a)].type != type) continue;
    ++n;
    if (c->nodes[size_t(a)].id == id) {
      if (index) *index = n;
      return a;
    }
  }
  return 0;
}

// Start with current 0 and pass each result back in: children 3 and 5 give 3, then 5, then 0. The
// end is noErr with 0, and so is a current that is not a child of this parent.
OSErr QTNextChildAnyType(QTAtomContainer c, QTAtom parent, QTAtom current, QTAtom* next) {
  if (next == nullptr) return paramErr;
  *next = 0;
  if (c == nullptr || c->At(parent) == nullptr) return kAtomNotFound;
  const auto& children = c->nodes[size_t(parent)].children;
  bool take = current == 0;
  for (QTAtom a : children) {
    if (take) {
      *next = a;
      return noErr;
    }
    if (a == current) take = true;
  }
  return noErr;
}

OSErr QTGetAtomTypeAndID(QTAtomContainer c, QTAtom atom, QTAtomType* type, QTAtomID* id) {
  if (c == nullptr || atom == 0 || c->At(atom) == nullptr) return kAtomNotFound;
  if (type) *type = c->nodes[size_t(atom)].type;
  if (id) *id = c->nodes[size_t(atom)].id;
  return noErr;
}

// Hands out the container's own bytes, not a copy, so the pointer ends with the container. The
// root is refused, and an atom without data gives a null pointer and size 0.
OSErr QTGetAtomDataPtr(QTAtomContainer c, QTAtom atom, long* size, Ptr* data) {
  if (c == nullptr || atom == 0 || c->At(atom) == nullptr) return kAtomNotFound;
  auto& d = c->nodes[size_t(atom)].data;
  if (size) *size = long(d.size());
  if (data) *data = d.empty() ? nullptr : d.data();
  return noErr;
}

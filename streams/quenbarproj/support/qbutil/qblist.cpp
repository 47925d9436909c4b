// Intrusive doubly linked list with its own recursive lock.
#include "qbutil.h"

#include <cstring>

namespace {

// Keeps nodes that live inside the callers' own records in a chain whose head, tail and count
// change together under the list's lock. The entry points first check that the list is initialised
// and the arguments fit, then take the lock and leave the pointer work to two helpers. A node's
// list pointer doubles as its membership mark: adding needs it null, removing needs it to name
// this list. The list allocates and frees nothing, so a removed node goes back to its owner.
bool Ready(const d_List* list) { return list && (list->flags & D_LIST_INITIALISED); }

// Holds the lock for the enclosing scope, so early returns release it too. The insert functions
// call the add functions while holding it, which works only because the lock is recursive.
struct Guard {
    d_List* list;
    explicit Guard(d_List* l) : list(l) { qbOSEnterCriticalSection(&list->lock); }
    ~Guard() { qbOSLeaveCriticalSection(&list->lock); }
};

// The caller holds the lock and passes neighbours that are adjacent. A null neighbour marks an end
// of the list: with both null, on an empty list, the node becomes head and tail and the count goes
// from 0 to 1.
void LinkBetween(d_List* list, d_ListNode* prev, d_ListNode* next, d_ListNode* node) {
    node->prev = prev;
    node->next = next;
    node->list = list;
    if (prev) prev->next = node;
    else list->head = node;
    if (next) next->prev = node;
    else list->tail = node;
    ++list->count;
}

void Unlink(d_List* list, d_ListNode* node) {
    if (node->prev) node->prev->next = node->next;
    else list->head = node->next;
    if (node->next) node->next->prev = node->prev;
    else list->tail = node->prev;
    node->prev = node->next = nullptr;
    // Clearing the owner is what lets the node be added again, to this list or another.
    node->list = nullptr;
    if (list->count) --list->count;
}

}  // namespace

int d_ListInit(d_List* list) {
    if (!list) return 0;
    std::memset(list, 0, sizeof *list);
    qbOSInitializeCriticalSection(&list->lock);
    // Set last, so the list counts as ready only once its lock exists.
    list->flags = D_LIST_INITIALISED;
    return 1;
}

int d_ListClose(d_List* list) {
    if (!Ready(list)) return 0;
    // Dropped before the lock is destroyed, so later calls are refused instead of entering a dead
    // lock.
    list->flags = 0;
    qbOSDeleteCriticalSection(&list->lock);
    list->head = list->tail = nullptr;
    list->count = 0;
    return 1;
}

int d_ListLock(d_List* list) {
    if (!Ready(list)) return 0;
    qbOSEnterCriticalSection(&list->lock);
    return 1;
}

int d_ListUnLock(d_List* list) {
    if (!Ready(list)) return 0;
    qbOSLeaveCriticalSection(&list->lock);
    return 1;
}

// Needed for a node whose memory was not zeroed, because the add functions read its list pointer
// before linking.
int d_ListInitNode(d_ListNode* node) {
    if (!node) return 0;
    node->prev = node->next = nullptr;
    node->list = nullptr;
    return 1;
}

int d_ListAddHead(d_List* list, d_ListNode* node) {
    if (!Ready(list) || !node || node->list) return 0;
    Guard g(list);
    LinkBetween(list, nullptr, list->head, node);
    return 1;
}

int d_ListAddTail(d_List* list, d_ListNode* node) {
    if (!Ready(list) || !node || node->list) return 0;
    Guard g(list);
    LinkBetween(list, list->tail, nullptr, node);
    return 1;
}

// Places the node in front of the given one, or at the tail when that is null. With A, C in the
// list, inserting B before C links it between A and C.
d_ListNode* d_ListInsertAt(d_List* list, d_ListNode* before, d_ListNode* node) {
    if (!Ready(list) || !node || node->list) return nullptr;
    if (before && before->list != list) return nullptr;
    Guard g(list);
    if (!before) return d_ListAddTail(list, node) ? node : nullptr;
    if (before == list->head || !list->head) return d_ListAddHead(list, node) ? node : nullptr;
    LinkBetween(list, before->prev, before, node);
    return node;
}

d_ListNode* d_ListInsert(d_List* list, d_ListNode* after, d_ListNode* node) {
    if (!Ready(list) || !node || node->list) return nullptr;
    if (after && after->list != list) return nullptr;
    Guard g(list);
    if (!list->head) return d_ListAddHead(list, node) ? node : nullptr;
    if (!after || after == list->tail || list->count == 1) return d_ListAddTail(list, node) ? node : nullptr;
    LinkBetween(list, after, after->next, node);
    return node;
}

d_ListNode* d_ListRemoveHead(d_List* list) {
    if (!Ready(list)) return nullptr;
    Guard g(list);
    d_ListNode* node = list->head;
    if (node) Unlink(list, node);
    return node;
}

d_ListNode* d_ListRemoveTail(d_List* list) {
    if (!Ready(list)) return nullptr;
    Guard g(list);
    d_ListNode* node = list->tail;
    if (node) Unlink(list, node);
    return node;
}

d_ListNode* d_ListRemove(d_List* list, d_ListNode* node) {
    if (!Ready(list) || !node || node->list != list) return nullptr;
    Guard g(list);
    Unlink(list, node);
    return node;
}

d_ListNode* d_ListHead(d_List* list) {
    if (!Ready(list)) return nullptr;
    Guard g(list);
    return list->head;
}

d_ListNode* d_ListTail(d_List* list) {
    if (!Ready(list)) return nullptr;
    Guard g(list);
    return list->tail;
}

// The node itself leads to the list and its lock. A removed node has no list and yields null, so a
// walk must fetch the successor before removing.
d_ListNode* d_ListNext(d_ListNode* node) {
    if (!node || !Ready(node->list)) return nullptr;
    Guard g(node->list);
    return node->next;
}

d_ListNode* d_ListPrev(d_ListNode* node) {
    if (!node || !Ready(node->list)) return nullptr;
    Guard g(node->list);
    return node->prev;
}

d_List* d_ListParent(d_ListNode* node) { return node ? node->list : nullptr; }

uint32_t d_ListCount(d_List* list) { return Ready(list) ? list->count : 0; }

uint32_t d_ListReCount(d_List* list) {
    if (!Ready(list)) return 0;
    Guard g(list);
    uint32_t n = 0;
    for (d_ListNode* p = list->head; p; p = p->next) ++n;
    list->count = n;
    return n;
}

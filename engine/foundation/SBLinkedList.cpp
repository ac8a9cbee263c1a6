// Intrusive singly linked list node and the chain helpers.
#include "engine/foundation/SBLinkedList.h"

namespace {
// Keeps chains of nodes that carry their own link, with the caller holding the head pointer. A
// node has one link, so it can be in one list at a time; the membership test here sees just the
// list it is given. Adding therefore walks the list, even at the front.
bool IsInList(const SBLinkedList* head, const SBLinkedList* node)
{
    for (const SBLinkedList* p = head; p; p = p->GetNext())
        if (p == node) return true;
    return false;
}
}  // namespace

void SBLinkedList::AppendTo(SBLinkedList** head)
{
    if (!head || IsInList(*head, this)) return;
    m_next = nullptr;
    if (!*head) {
        *head = this;
        return;
    }
    SBLinkedList* last = *head;
    while (last->m_next) last = last->m_next;
    last->m_next = this;
}

void SBLinkedList::PrependTo(SBLinkedList** head)
{
    if (!head || IsInList(*head, this)) return;
    m_next = *head;
    *head = this;
}

void SBLinkedList::RemoveFrom(SBLinkedList** head)
{
    if (!head) return;
    // link points at the pointer that leads to the current node, so removing the head needs no
    // special case.
    for (SBLinkedList** link = head; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            m_next = nullptr;
            return;
        }
    }
}

void DeleteLinkedChain(SBLinkedList* first)
{
    while (first) {
        SBLinkedList* next = first->GetNext();
        delete first;
        first = next;
    }
}

void DetachAndDeleteLinkedChain(SBLinkedList* first)
{
    while (first) {
        SBLinkedList* next = first->GetNext();
        // The node's destructor then sees no successor.
        first->SetNext(nullptr);
        delete first;
        first = next;
    }
}

unsigned CountLinkedChain(const SBLinkedList* first)
{
    unsigned n = 0;
    for (; first; first = first->GetNext()) ++n;
    return n;
}

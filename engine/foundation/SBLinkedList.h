// Intrusive singly linked list node; a list is a pointer to its first node.
#pragma once

class SBLinkedList {
public:
    SBLinkedList() = default;
    virtual ~SBLinkedList() = default;

    // Places the node after the last one (or as the head); nothing when already in the list.
    void AppendTo(SBLinkedList** head);
    // Makes the node the first one; nothing when already in the list.
    void PrependTo(SBLinkedList** head);
    // Unlinks the node where it is found and clears its link; nothing when absent.
    void RemoveFrom(SBLinkedList** head);

    SBLinkedList* GetNext() const { return m_next; }
    void SetNext(SBLinkedList* next) { m_next = next; }

    SBLinkedList(const SBLinkedList&) = delete;
    SBLinkedList& operator=(const SBLinkedList&) = delete;

private:
    SBLinkedList* m_next = nullptr;
    [[maybe_unused]] void* m_unused = nullptr;   // cleared at construction, not used by the list operations
};

// Deletes every node from first on, reading each node's link before deleting it.
void DeleteLinkedChain(SBLinkedList* first);
// The same, clearing each node's link before deleting it.
void DetachAndDeleteLinkedChain(SBLinkedList* first);
// Number of nodes from first to the end (0 for null).
unsigned CountLinkedChain(const SBLinkedList* first);

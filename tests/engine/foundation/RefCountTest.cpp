// Reference counting and the tree base.
#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CHierarchical.h"

#include <gtest/gtest.h>

namespace {

// Checks an intrusive reference count and a child list through the values their methods return.
// Counted raises an outside counter in its destructor, so a test can still tell that the object
// died once its memory is gone. Heap objects end with their last Release, so nothing may touch
// them after that.
struct Counted : CCoreRefCount {
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }
    int* destroyed_;
};

TEST(CCoreRefCount, CountsAndDeletesAtLastRelease)
{
    int destroyed = 0;
    auto* o = new Counted(&destroyed);
    EXPECT_EQ(o->GetRefCount(), 0);
    EXPECT_EQ(o->AddRef(), 1);
    EXPECT_EQ(o->AddRef(), 2);
    EXPECT_EQ(o->AddRef(), 3);
    EXPECT_EQ(o->Release(), 2);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(o->Release(), 1);
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(CCoreRefCount, ReleaseAtZeroGoesNegativeWithoutDeleting)
{
    int destroyed = 0;
    // This object lives on the stack, so a delete here would be fatal. Release takes the count
    // from 0 to -1 and must leave the object alone; only the step that lands on 0 deletes.
    Counted o(&destroyed);
    EXPECT_EQ(o.Release(), -1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(o.AddRef(), 0);
}

TEST(CCoreRefCount, ThreadSafeModeSwitchesAndCountsTheSame)
{
    int destroyed = 0;
    auto* o = new Counted(&destroyed);
    o->SetThreadSafe(0);   // not thread-safe yet: nothing happens
    EXPECT_FALSE(o->IsThreadSafe());
    o->SetThreadSafe(1);
    o->SetThreadSafe(1);   // the second switch creates no second lock
    EXPECT_TRUE(o->IsThreadSafe());
    EXPECT_EQ(o->AddRef(), 1);
    o->SetThreadSafe(0);
    EXPECT_EQ(o->AddRef(), 2);
    o->SetThreadSafe(1);   // the destructor deletes the lock (checked by ASan's leak report)
    o->Release();
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

struct Node {};

// A subclass whose GetChild is overridden: IndexOfChild must go through it.
struct Mirrored : CHierarchical<Node*> {
    // Hands the children out in reverse: with a and b added, index 0 reads slot 2 - 1 - 0 = 1,
    // which is b. The index must be below the child count, or the unsigned subtraction wraps.
    Node* GetChild(unsigned index) override { return m_children[m_children.size() - 1 - index]; }
};

TEST(CHierarchical, DuplicatesRemoveAndIndex)
{
    Node a, b;
    CHierarchical<Node*> tree;
    EXPECT_EQ(tree.IndexOfChild(&a), -1);
    EXPECT_EQ(tree.RemoveChild(&a), E_FAIL);
    EXPECT_EQ(tree.AddChild(&a), S_OK);
    tree.AddChild(&b);
    tree.AddChild(&a);
    EXPECT_EQ(tree.GetNumChildren(), 3u);
    EXPECT_EQ(tree.IndexOfChild(&a), 0);
    EXPECT_EQ(tree.RemoveChild(&a), S_OK);   // only the first
    EXPECT_EQ(tree.GetNumChildren(), 2u);
    EXPECT_EQ(tree.GetChild(0), &b);
    EXPECT_EQ(tree.IndexOfChild(&a), 1);
    // The list is b, a before this and a, a after it, so a is now found at 0 and b is gone.
    tree.SetChild(0, &a);
    EXPECT_EQ(tree.IndexOfChild(&a), 0);
    EXPECT_EQ(tree.IndexOfChild(&b), -1);
}

TEST(CHierarchical, IndexOfChildHonoursAnOverriddenGetChild)
{
    Node a, b;
    Mirrored tree;
    tree.AddChild(&a);
    tree.AddChild(&b);
    EXPECT_EQ(tree.IndexOfChild(&b), 0);
    EXPECT_EQ(tree.IndexOfChild(&a), 1);
}

} // namespace

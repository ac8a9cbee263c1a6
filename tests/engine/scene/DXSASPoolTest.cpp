// The pool of DXSAS draw-manager nodes: chunks of 50, nodes handed back by their last user's
// release and handed out again, and acquire and release on two threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/scene/CDXSASDrawManagerNode.h"

namespace {

TEST(DXSASNodePool, TheFiftyFirstNodeOpensChunkTwoAndReleasedNodesComeBack)
{
    ASSERT_EQ(GetDXSASNodesInUse(), 0u);
    std::vector<CDXSASDrawManagerNode*> nodes;
    for (int i = 0; i < 51; ++i) {
        CDXSASDrawManagerNode* node = CreateDXSASDrawManagerNode(nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetRefCount(), 1);   // the pool's
        node->AddRef();                      // the user's
        nodes.push_back(node);
    }
    EXPECT_EQ(nodes[49]->GetPoolChunkNumber(), 1);
    EXPECT_EQ(nodes[50]->GetPoolChunkNumber(), 2);
    EXPECT_EQ(nodes[50]->GetPoolSlotIndex(), 0);
    EXPECT_EQ(GetDXSASNodeChunkCount(), 2u);
    EXPECT_EQ(GetDXSASNodesInUse(), 51u);

    CDXSASDrawManagerNode* returned = nodes[7];
    EXPECT_EQ(returned->Release(), 1);   // the user's only reference: back to the pool
    EXPECT_EQ(GetDXSASNodesInUse(), 50u);
    EXPECT_EQ(CreateDXSASDrawManagerNode(nullptr, nullptr), returned);
    returned->AddRef();
    for (CDXSASDrawManagerNode* node : nodes) node->Release();
    EXPECT_EQ(GetDXSASNodesInUse(), 0u);
    EXPECT_EQ(nodes[0]->Release(), 0);   // held by the pool alone: nothing more happens
    EXPECT_EQ(GetDXSASNodesInUse(), 0u);
}

TEST(DXSASNodePool, TwoThreadsAcquireAndReleaseAtOnce)
{
    auto churn = [] {
        for (int i = 0; i < 2000; ++i) {
            CDXSASDrawManagerNode* node = CreateDXSASDrawManagerNode(nullptr, nullptr);
            if (!node) continue;
            node->AddRef();
            node->Release();
        }
    };
    std::thread a(churn), b(churn);
    a.join();
    b.join();
    EXPECT_EQ(GetDXSASNodesInUse(), 0u);
    // One node shared by two users released on two threads goes back exactly once.
    for (int i = 0; i < 200; ++i) {
        CDXSASDrawManagerNode* node = CreateDXSASDrawManagerNode(nullptr, nullptr);
        node->AddRef();
        node->AddRef();
        std::thread first([node] { node->Release(); });
        std::thread second([node] { node->Release(); });
        first.join();
        second.join();
        ASSERT_EQ(GetDXSASNodesInUse(), 0u);
    }
}

} // namespace

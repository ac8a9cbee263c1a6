// The block registry and the release exports called from several threads at once, each on
// its own memory (as the interface allows).
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RegistryThreads, ConcurrentAllocationsAndReleasesBalance)
{
    size_t before = BlockRegistry::LiveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                auto* list = static_cast<_QPL_TeamDataExA*>(AllocateArray(2, sizeof(_QPL_TeamDataExA)));
                list[0].TeamName = NewTextA("red");
                list[1].TeamName = NewTextA("blue");
                char* text = NewTextA("x");
                ASSERT_EQ(QPLFreeTeamDataListExA(list, 2, 1), 1);
                ASSERT_EQ(QPLFreeStringA(text), 1);
                ASSERT_EQ(QPLFreeStringA(text), 0);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(BlockRegistry::LiveCount(), before);
}

} // namespace

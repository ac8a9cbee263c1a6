// A thread-safe pack read by two threads at once: one walks it, one reads members by name.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PackBuilder.h"
#include "engine/ui/CKVPackManager.h"
#include "support/TempDir.h"

// Runs a walk and lookups by name against the same pack object, which both threads get from one
// manager. Only the walker moves the walk, so its position has a single owner, and the lookups
// must leave it alone. Member i is 100 + i bytes long, so a mixed-up read shows as a wrong size.
TEST(PackThreadTest, WalkAndNamedReadsShareOnePack)
{
    bxtest::TempDir dir;
    bxtest::PackMembers members;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("member" + std::to_string(i) + ".bin");
        members.emplace_back(names.back(), std::string(100 + i, char('a' + i % 26)));
    }
    const std::string path = (dir / "shared.kvpack").string();
    ASSERT_TRUE(bxtest::WritePack(path, members));

    IKVPackManager* manager = nullptr;
    ASSERT_TRUE(CreatePackManager(&manager, true));

    std::vector<std::string> walked;
    std::thread walker([&] {
        for (int round = 0; round < 20; ++round) {
            IKVPack* pack = manager->GetPack(path.c_str(), true);
            ASSERT_NE(pack, nullptr);
            std::vector<std::string> seen;
            for (HRESULT hr = pack->MoveToFirstMember(); hr == S_OK; hr = pack->MoveToNextMember()) {
                seen.push_back(pack->GetCurrentName());
                DWORD size = 0;
                if (pack->ReadCurrentMember(&size)) {
                    // The name was pushed just before, so the member's index is seen.size() - 1.
                    EXPECT_EQ(size, 100u + (seen.size() - 1));
                }
            }
            walked = seen;
            EXPECT_EQ(seen, names);
            pack->Release();
        }
    });
    std::thread reader([&] {
        for (int round = 0; round < 20; ++round) {
            IKVPack* pack = manager->GetPack(path.c_str(), true);
            ASSERT_NE(pack, nullptr);
            for (size_t i = 0; i < names.size(); ++i) {
                // Even rounds ask in capitals and odd rounds as written, so both spellings are
                // looked up while the walk runs.
                const std::string name = round % 2 ? names[i] : "MEMBER" + std::to_string(i) + ".BIN";
                EXPECT_NE(pack->GetMemberData(name.c_str()), nullptr);
                EXPECT_EQ(pack->GetMemberSize(name.c_str()), 100u + i);
            }
            pack->Release();
        }
    });
    // Both threads must end before walked is read and the manager, which they use by reference, is
    // released.
    walker.join();
    reader.join();
    EXPECT_EQ(walked, names);
    EXPECT_EQ(manager->Release(), 0);
}

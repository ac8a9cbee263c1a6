// Characters through the exports against the HTTPS test service: created (selected or not),
// renamed, refused by the service or before anything is sent.
#include <gtest/gtest.h>

#include <string>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_PlayerData.h"

using namespace exporttest;

namespace {

class CharacterExports : public ExportSession {
protected:
    std::string CharacterName(int32_t id) { return clienttest::Narrow(client->FindCharacterById(id).PlayerName); }
    int32_t IdOf(const std::u16string& name) { return client->FindCharacterByName(name).PlayerID; }
};

TEST_F(CharacterExports, CreatedCharactersJoinTheListAndAreSelectedWhenAsked)
{
    const int32_t first = QPLGetUserPlayerID();
    _QPL_PlayerDataA plain{};
    char name[] = "Governor";
    char data[] = "campaign=7";
    plain.PlayerName = name;
    plain.PlayerData = data;
    plain.Default = 0;
    ASSERT_EQ(QPLCreateCharacterA(&plain, 0), 1);
    const int32_t governor = IdOf(u"Governor");
    EXPECT_NE(governor, 0);
    EXPECT_NE(governor, first);
    EXPECT_EQ(QPLGetUserPlayerID(), first) << "not selected";
    EXPECT_EQ(clienttest::Narrow(client->FindCharacterById(governor).PlayerData), "campaign=7");

    _QPL_PlayerDataExW wide{};
    wide.Size = sizeof(wide);
    char16_t senator[] = u"Senator";
    wide.PlayerName = senator;
    ASSERT_EQ(QPLCreateCharacterExW(&wide, 1), 1);
    const int32_t senatorID = IdOf(u"Senator");
    EXPECT_EQ(QPLGetUserPlayerID(), senatorID) << "selected";

    _QPL_PlayerDataW* list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetCharacterDataW(&list, &count), 1);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(Narrow(list[1].PlayerName), "Governor");
    EXPECT_EQ(Narrow(list[2].PlayerName), "Senator");
    QPLFreePlayerDataListW(list, count);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SavePlayer", "SavePlayer"}));
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(CharacterExports, RefusedOrShortStructuresCreateNothing)
{
    // No structure: an empty character, which the service refuses (no name).
    EXPECT_EQ(QPLCreateCharacterW(nullptr, 1), 0);
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    EXPECT_NE(QPLGetUserPlayerID(), 0) << "the active character stays";

    // An extended structure whose Size ends before the name carries no name either.
    _QPL_PlayerDataExA shortOne{};
    char name[] = "Mayor";
    shortOne.PlayerName = name;
    shortOne.Size = sizeof(uint32_t);
    EXPECT_EQ(QPLCreateCharacterExA(&shortOne, 0), 0);
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    EXPECT_EQ(Sent().size(), 2u) << "both were asked of the service";
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(CharacterExports, RenamedCharactersKeepTheirIdAndAnEmptyNameKeepsTheOld)
{
    const int32_t user = QPLGetUserPlayerID();
    ASSERT_EQ(QPLRenameCharacterW(static_cast<uint32_t>(user), u"Harriet the Bold"), 1);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    ASSERT_EQ(QPLRenameCharacterA(static_cast<uint32_t>(user), ""), 1);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");
    ASSERT_EQ(QPLRenameCharacterA(static_cast<uint32_t>(user), nullptr), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SavePlayer", "SavePlayer", "SavePlayer"}));

    // The service's view: the characters read back from it carry the new name.
    ASSERT_EQ(client->GetPlayerInfo(0, 0), 0);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");

    EXPECT_EQ(QPLRenameCharacterA(0, "Nobody"), 0);
    EXPECT_EQ(QPLRenameCharacterA(424242, "Nobody"), 0);
    service.requestLog(true);
    EXPECT_EQ(QPLRenameCharacterW(424242, u"Nobody"), 0);
    EXPECT_TRUE(Sent().empty()) << "an id without a character sends nothing";
}

} // namespace

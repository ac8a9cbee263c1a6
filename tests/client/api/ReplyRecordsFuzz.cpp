// Fuzz target: documents of any shape; every element of the document goes to every reader of
// a reply element (titles, accounts, friends, chat rooms and messages, additional content,
// achievements, tournaments, teams, entities, the upload state, file properties, saved games with
// their game, players and files), to the client's
// account, friends and chat readers and its tournament record, and each record is converted and
// released. The whole document also goes to the Login reply reader and the game reply reader, and
// the game it leaves is converted into the game and player structures and released; the team,
// entity and ranking lists are read from it and handed out as the tournament exports do.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/core/AccountDataRecord.h"
#include "client/core/AchievementRecord.h"
#include "client/core/AdditionalContentRecord.h"
#include "client/core/ChatRoomRecord.h"
#include "client/core/FriendRecord.h"
#include "client/api/GameStructures.h"
#include "client/core/PlayerStructures.h"
#include "client/api/RecordListResult.h"
#include "client/api/SavedGameStructures.h"
#include "client/core/MessageDataRecord.h"
#include "client/core/ReplyElement.h"
#include "client/core/StructRelease.h"
#include "client/core/TeamDataRecord.h"
#include "client/core/TitleDataRecord.h"
#include "client/core/TournamentDataRecord.h"
#include "client/core/FileDataRecord.h"
#include "client/core/LoginReply.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/SavedGameDataRecord.h"
#include "client/core/SocialReplies.h"
#include "client/core/TournamentReplies.h"
#include "client/core/UploadStateRecord.h"
#include "engine/foundation/IXMLPropertyBucket.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"

namespace {

constexpr size_t kMaxElements = 64;   // elements handed to the readers per input

template <class Ex, class Record>
void Convert(const Record& record, const StructDesc& desc)
{
    Ex ex{};
    ex.Size = sizeof ex;
    record.ToEx(&ex);
    ReleaseStructure(desc, &ex, ReleaseMode::Never, 0, "fuzz");
}

void ReadElement(pug::xml_node element)
{
    IXMLPropertyBucket bucket;
    reply::FillBucket(element, bucket);

    TitleDataRecord title;
    title.Read(bucket, element);
    Convert<_QPL_TitleDataExA>(title, kTitleDataExA);
    Convert<_QPL_TitleDataExW>(title, kTitleDataExW);

    AccountDataRecord account;
    account.Read(bucket, element);
    Convert<_QPL_AccountDataExW>(account, kAccountDataExW);

    FriendRecord buddy;
    buddy.Read(bucket, element);
    Convert<_QPL_FriendExA>(buddy, kFriendExA);

    ChatRoomRecord room;
    room.Read(bucket);
    Convert<_QPL_ChatRoomExW>(room, kChatRoomExW);

    MessageDataRecord messages;
    messages.Read(bucket, element);
    Convert<_QPL_MessageDataExW>(messages, kMessageDataExW);

    AdditionalContentRecord content;
    content.Read(element, bucket, 12);
    Convert<_QPL_AdditionalContentExA>(content, kAdditionalContentExA);

    std::vector<AchievementRecord> achievements;
    AchievementRecord::ReadInto(element, 7, achievements);
    for (const AchievementRecord& a : achievements)
        Convert<_QPL_AchievementExW>(a, kAchievementExW);

    TournamentDataRecord tournament;
    tournament.Read(bucket, element, 3, 12);
    TournamentDataRecord copy = tournament;
    Convert<_QPL_TournamentDataExA>(copy, kTournamentDataExA);

    TeamDataRecord team;
    team.Read(bucket, 3);
    Convert<_QPL_TeamDataExW>(team, kTeamDataExW);
    EntityDataRecord entity;
    entity.Read(bucket, 4);
    Convert<_QPL_Entity_DataExA>(entity, kEntity_DataExA);

    UploadStateRecord upload;
    upload.ReadInitUploadReply(bucket);

    FileDataRecord file;
    file.ApplyProperties(bucket);

    SavedGameDataRecord saved;
    saved.ReadFromXML(element);
    SavedGameDataRecord savedCopy = saved;
    _QPL_SavedGameDataExA savedA{};
    savedA.Size = sizeof savedA;
    ConvertSavedGameRecord(savedCopy, &savedA);
    ReleaseStructure(kSavedGameDataExA, &savedA, ReleaseMode::Never, 0, "fuzz");
    _QPL_SavedGameDataExW savedW{};
    savedW.Size = sizeof savedW;
    ConvertSavedGameRecord(saved, &savedW);
    ReleaseStructure(kSavedGameDataExW, &savedW, ReleaseMode::Never, 0, "fuzz");
    (void)saved.FindFileByID(savedW.FileCount);

    // Never destroyed: its end would say goodbye to a service.
    static QPL_CLIENT* client = new QPL_CLIENT;
    TournamentDataRecord parsed;
    client->ParseTournamentRecord(bucket, parsed, 3, 12, element);
    Convert<_QPL_TournamentDataExW>(parsed, kTournamentDataExW);

    AccountDataRecord profile;
    ReadAccountProfileReply(element, profile);
    Convert<_QPL_AccountDataExA>(profile, kAccountDataExA);
    std::vector<AdditionalContentRecord> contents;
    ReadAdditionalContentReply(element, 12, contents);
    std::vector<FriendRecord> friends;
    int32_t frequency = 0;
    ReadFriendsListReply(element, friends, frequency);
    for (const FriendRecord& f : friends)
        Convert<_QPL_FriendExW>(f, kFriendExW);
    std::vector<ChatRoomRecord> rooms;
    ReadChatRoomListReply(element, rooms, frequency);
    ChatRoomRecord postedRoom;
    MessageDataRecord posted;
    ReadPostChatMessageReply(element, postedRoom, posted);
    MessageDataRecord chat;
    ReadChatMessageDataReply(element, chat, frequency);
    Convert<_QPL_MessageDataExW>(chat, kMessageDataExW);
    IPLocationRecord location;
    ReadIPLocationReply(element, location);
}

QPL_CLIENT& GameClient()
{
    static QPL_CLIENT* client = [] {
        auto* c = new QPL_CLIENT();
        c->SetPlayerID(502);
        auto character = std::make_unique<CQPL_PlayerData>(502);
        character->PlayerName = u"Osgood";
        c->Characters().push_back(std::move(character));
        return c;
    }();
    return *client;
}

// The reply under its own root's name and as a join reply; then the game in every form.
void ReadGameReply(const uint8_t* data, size_t size, pug::xml_node root)
{
    std::u16string reply;
    if (!Utf8ToWideString(std::string(reinterpret_cast<const char*>(data), size), reply))
        return;
    QPL_CLIENT& client = GameClient();
    client.AppData().UseNATFacilitator = size & 1;
    client.AppData().GameServerMode = size & 2 ? 1 : 2;
    client.SetCurrentTournamentID(size & 4 ? 9 : 0);
    CQPL_GameData& game = client.CurrentGame();
    game.Reset();
    const pug::xml_node top = root.first_element_by_name("ResponseCode").parent();
    std::u16string name;
    if (top && top.is_element())
        Utf8ToWideString(top.name(), name);
    client.ReadGameResponse(name, reply);
    client.ReadGameResponse(u"QPLJoinGameResponse", reply);

    _QPL_GameDataA a{};
    ConvertGameRecordToA(game, &a);
    CQPL_GameData back;
    ConvertGameDataAToRecord(&a, back);
    ReleaseGameDataContents(&a, 0);
    for (uint32_t i = 0; i < game.GetPlayerCount() && i < 8; ++i) {
        _QPL_PlayerDataExA p{};
        p.Size = sizeof p;
        game.GetPlayerDataByIndex(i).ConvertPlayerRecordsToExA(&p);
        CQPL_PlayerData again;
        ConvertPlayerDataExAToRecord(&p, again);
        ReleasePlayerDataExContents(&p, 0);
    }
}

// The team, entity and ranking readers on the whole document, and their records handed out as
// the tournament exports do (plain forms through the 16-bit extended one), then released.
void ReadTournamentLists(pug::xml_node root)
{
    std::vector<TeamDataRecord> teams;
    ReadTeamListReply(root, 41, teams);
    _QPL_TeamDataA* teamsA = nullptr;
    uint32_t count = 0;
    recordlist::HandOut(teams, kTeamDataA, &teamsA, &count, [](const TeamDataRecord& r, _QPL_TeamDataA& out) {
        recordlist::FillPlain<TeamDataRecord, _QPL_TeamDataExW>(r, out, kTeamDataExW, kTeamDataA);
    });
    ReleaseArray(kTeamDataA, teamsA, count, ReleaseMode::Always, 0, "fuzz");

    std::vector<EntityDataRecord> entities;
    ReadEntityListReply(root, 3, entities);
    _QPL_Entity_DataExA* entitiesA = nullptr;
    recordlist::HandOut(entities, kEntity_DataExA, &entitiesA, &count,
                        [](const EntityDataRecord& r, _QPL_Entity_DataExA& out) { recordlist::FillExtended(r, out); });
    ReleaseArray(kEntity_DataExA, entitiesA, count, ReleaseMode::Always, 0, "fuzz");

    std::vector<CQPL_PlayerData> ranked;
    ReadRankingsReply(root, 77, ranked);
    _QPL_PlayerDataA* rankedA = nullptr;
    recordlist::HandOut(ranked, kPlayerDataA, &rankedA, &count,
                        [](const CQPL_PlayerData& r, _QPL_PlayerDataA& out) { ConvertPlayerRecordToA(r, &out); });
    ReleaseArray(kPlayerDataA, rankedA, count, ReleaseMode::Always, 0, "fuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LoginReply login = ReadLoginReply(ToUtf16(text.c_str()), 12);
    for (const auto& character : login.characters)
        (void)character->PlayerName.size();

    pug::xml_parser parser;
    parser.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Pre-order walk of the elements, the document element first.
    size_t handed = 0;
    pug::xml_node root = parser.document();
    ReadGameReply(data, size, root);
    ReadTournamentLists(root);
    pug::xml_node cur = root.first_child();
    while (cur && handed < kMaxElements) {
        if (cur.is_element()) {
            ReadElement(cur);
            ++handed;
        }
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != root && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == root)
            break;
        cur = cur.next_sibling();
    }
    return 0;
}

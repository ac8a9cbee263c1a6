"""Tournaments: the queries (GetTournamentList, GetTournamentData, GetTournamentTeamList,
GetTournamentTeamEntitiesList, GetTournamentPlayer, GetTournamentPlayerRankings), entry and
matches (JoinTournament, GetTournamentMatch, RemoveFromTournamentQueue), spending favor points
(SaveSpecialtyItem, UpdateEntityGoalPoints) and results (PostCompletedTournamentGame).

A tournament is seeded as a dict of its Tournament fields (written in the order given; a
"Server" dict becomes the Server element) with these keys of the service's own:
  Teams          [{TeamID, TeamName, ..., "Entities": [{EntityID, EntityName, TotalPlayers}]}]
  Players        tournament players [{PlayerID, PlayerName?, TournamentPlayerID?, EntityID, TeamID,
                 EarnedFavorPoints, CurrentFavorPoints, ...}]; JoinTournament adds to them
  MatchPlayers   players put into one match (2 by default)
  SpecialtyItems the item ids on offer, {id: price}; without it any item at any price
A player who joined waits in the tournament's queue; GetTournamentMatch answers 5101 ("still
waiting", as the quick start) with NumberOfPlayersInQueue until MatchPlayers players of the
tournament wait, then hands each the same game (GameType 3). Asking while not queued is answered
5504 (the client stops polling). Codes of this service: 5520 no such tournament, 5521 a team or
entity not of the tournament, 5522 favor points short, 5523 an item not on offer, 5524 the
player has not joined the tournament."""
from ..model import CODE_NO_SUCH_PLAYER
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import (DEMO_ID_VERSION_INSTALLED_TOKEN, Bool, Cdata, Group, Int, Shape, Text, envelope)
from .lobby import REACTOR_VERSION, STATE_CLOSED, _find_player, _game_reply

CODE_STILL_WAITING = 5101
CODE_NOT_QUEUED = 5504
CODE_NO_SUCH_TOURNAMENT = 5520
CODE_NOT_OF_TOURNAMENT = 5521
CODE_FAVOR_SHORT = 5522
CODE_NO_SUCH_ITEM = 5523
CODE_NOT_JOINED = 5524
DEFAULT_MATCH_PLAYERS = 2
# Keys of a seeded tournament that are the service's own, not Tournament fields.
_OWN_KEYS = ("Teams", "Players", "MatchPlayers", "SpecialtyItems", "Queue", "Matches", "Results", "TournamentData")
_PLAYER_NUMBERS = ("TournamentPlayerID", "TournamentID", "EntityID", "TeamID", "ChampionID", "EarnedFavorPoints",
                   "SpentFavorPoints", "CurrentFavorPoints", "CompletedGames", "Rank", "GamesWon", "GamesLost",
                   "TotalWins", "TotalLosses", "TotalDropouts", "TotalPlaytime")

_QUERY = envelope(*DEMO_ID_VERSION_INSTALLED_TOKEN)
GET_TOURNAMENT_LIST = Shape("GetTournamentList", 26, _QUERY + [Int("TitleID")])
GET_TOURNAMENT_DATA = Shape("GetTournamentData", 27, _QUERY + [Int("TitleID"), Int("TournamentID")])
GET_TOURNAMENT_TEAM_LIST = Shape("GetTournamentTeamList", 28, _QUERY + [Int("TitleID"), Int("TournamentID")])
GET_TOURNAMENT_TEAM_ENTITIES_LIST = Shape("GetTournamentTeamEntitiesList", 29, _QUERY + [
    Int("TitleID"), Int("TournamentID"), Int("TeamID")])
GET_TOURNAMENT_PLAYER = Shape("GetTournamentPlayer", 30, _QUERY + [Int("PlayerID"), Int("TitleID"), Int("TournamentID")])
GET_TOURNAMENT_PLAYER_RANKINGS = Shape("GetTournamentPlayerRankings", 37, _QUERY + [
    Int("TitleID"), Int("TournamentID"), Int("Offset"), Int("RowsToReturn")])
JOIN_TOURNAMENT = Shape("JoinTournament", 31, _QUERY + [
    Int("TitleID"), Int("EntityID"), Int("TournamentPlayerID"), Int("PlayerID"), Int("TeamID"), Int("TournamentID"),
    Int("PlayerMatchStatusID"), Bool("DirectConnectEnabled")])
GET_TOURNAMENT_MATCH = Shape("GetTournamentMatch", 38, _QUERY + [
    Int("TitleID"), Int("PlayerID"), Int("TournamentPlayerID"), Int("TournamentID"), Int("EntityID"), Int("TeamID"),
    Int("PlayerMatchStatusID"), Bool("DirectConnectEnabled"), Bool("AllowAIPlayers")])
REMOVE_FROM_TOURNAMENT_QUEUE = Shape("RemoveFromTournamentQueue", 32, envelope("Demo", "InstalledVersion", "ID", "Token") + [
    Int("TitleID"), Int("TournamentID"), Int("TournamentPlayerID"), Int("PlayerID")])
SAVE_SPECIALTY_ITEM = Shape("SaveSpecialtyItem", 34, _QUERY + [
    Text("GameToken"), Int("TitleID"), Int("GameID"), Int("TournamentPlayerID"), Int("TournamentID"), Int("PlayerID"),
    Group("SaveSpecialtyItems", [Group("SaveSpecialtyItem", [Int("SpecialtyItemID"), Int("FavorPointsSpent")],
                                       repeated=True, optional=True)])])
UPDATE_ENTITY_GOAL_POINTS = Shape("UpdateEntityGoalPoints", 35, _QUERY + [
    Int("TitleID"), Int("TournamentPlayerID"), Int("TournamentID"), Int("EntityID"), Int("TransactionType"),
    Int("FavorPointsSpent")])
POST_COMPLETED_TOURNAMENT_GAME = Shape("PostCompletedTournamentGame", 36, _QUERY + [
    Int("GameID"), Text("GameToken"), Int("TitleID"), Int("TournamentID"), Text("TournamentData"),
    Group("Players", [Group("Player", [Int("TournamentPlayerID"), Int("TeamScore"), Cdata("PlayerData"),
                                       Int("FavorPointsEarnedInGame"), Int("EntityGoalPointsEarnedInGame"),
                                       Int("EntityID")], repeated=True, optional=True)]),
    Int("SendingPlayerID"), Int("WinningTeamID")])


def _tournament(model, tournament_id):
    found = model.tournaments.get(tournament_id)
    if found is None:
        raise ServiceError(CODE_NO_SUCH_TOURNAMENT, "Tournament %d does not exist." % tournament_id)
    return found


def _tournament_fields(t):
    fields = []
    for name, value in t.items():
        if name in _OWN_KEYS:
            continue
        if isinstance(value, dict):
            value = list(value.items())
        fields.append((name, value))
    return fields


def _teams(t):
    return t.setdefault("Teams", [])


def _players(t):
    return t.setdefault("Players", [])


def _find_team(t, team_id):
    return next((team for team in _teams(t) if int(team.get("TeamID", 0)) == team_id), None)


def _find_entity(t, entity_id):
    for team in _teams(t):
        for entity in team.get("Entities", []):
            if int(entity.get("EntityID", 0)) == entity_id:
                return team, entity
    return None, None


def _tournament_player(t, player_id=0, tournament_player_id=0):
    for p in _players(t):
        if (player_id and int(p.get("PlayerID", 0)) == player_id) or \
                (tournament_player_id and int(p.get("TournamentPlayerID", 0)) == tournament_player_id):
            return p
    return None


def _player_fields(model, t, p, with_items=True):
    """A tournament player as the reply's fields: the account's player first, then the tournament's."""
    player = _find_player(model, int(p.get("PlayerID", 0)))
    fields = [("PlayerID", int(p.get("PlayerID", 0))),
              ("PlayerName", player.name if player else p.get("PlayerName") or None)]
    fields.append(("TournamentID", int(t.get("TournamentID", 0))))
    fields += [(name, int(p[name])) for name in _PLAYER_NUMBERS if name != "TournamentID" and name in p]
    if with_items and p.get("SpecialtyItems"):
        fields.append(("SpecialtyItems", [("SpecialtyItemID", int(i)) for i in p["SpecialtyItems"]]))
    return fields


def _own_player(model, session, player_id):
    model.player_of(session.account, player_id)
    session.player_id = player_id


# --- Queries ------------------------------------------------------------------------------------

@operation(GET_TOURNAMENT_LIST)
def get_tournament_list(context, request):
    """The tournaments of the request's title (those seeded without TitleID are every title's)."""
    model = context.model
    with model.lock:
        context.session(request)
        title_id = request.int("TitleID")
        listed = [t for t in model.tournaments.values() if int(t.get("TitleID", 0) or 0) in (0, title_id)]
        return Reply([("Tournaments", [("Tournament", _tournament_fields(t)) for t in listed] or None)])


@operation(GET_TOURNAMENT_DATA)
def get_tournament_data(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        return Reply([("Tournament", _tournament_fields(t))])


@operation(GET_TOURNAMENT_TEAM_LIST)
def get_tournament_team_list(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        teams = [("TournamentTeamsList", [(k, v) for k, v in team.items() if k != "Entities"]) for team in _teams(t)]
        return Reply([("TournamentTeams", teams)])


@operation(GET_TOURNAMENT_TEAM_ENTITIES_LIST)
def get_tournament_team_entities_list(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        team = _find_team(t, request.int("TeamID"))
        if team is None:
            raise ServiceError(CODE_NOT_OF_TOURNAMENT, "Team %d is not of this tournament." % request.int("TeamID"))
        return Reply([("Entities", [("Entity", list(e.items())) for e in team.get("Entities", [])])])


@operation(GET_TOURNAMENT_PLAYER)
def get_tournament_player(context, request):
    """Any player; one who never joined the tournament answers with the account's values only."""
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        player_id = request.int("PlayerID")
        p = _tournament_player(t, player_id)
        if p is None:
            player = _find_player(model, player_id)
            if player is None:
                raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d does not exist." % player_id)
            p = {"PlayerID": player_id}
        return Reply([("TournamentPlayer", _player_fields(model, t, p))])


def _ranked(t):
    players = sorted(_players(t), key=lambda p: (-int(p.get("EarnedFavorPoints", 0)),
                                                 int(p.get("TournamentPlayerID", 0) or p.get("PlayerID", 0))))
    for rank, p in enumerate(players, 1):
        p["Rank"] = rank
    return players


@operation(GET_TOURNAMENT_PLAYER_RANKINGS)
def get_tournament_player_rankings(context, request):
    """Players by earned favor points (most first), Offset rows skipped, RowsToReturn rows given."""
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        offset, rows = max(0, request.int("Offset")), max(0, request.int("RowsToReturn"))
        page = _ranked(t)[offset:offset + rows]
        return Reply([("TournamentPlayerRankings",
                       [("TournamentPlayerRanking", _player_fields(model, t, p, False)) for p in page] or None)])


# --- Entry and matches -----------------------------------------------------------------------

@operation(JOIN_TOURNAMENT)
def join_tournament(context, request):
    """The player enters with an entity of a team of the tournament and waits for a match."""
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        _own_player(model, session, player_id)
        t = _tournament(model, request.int("TournamentID"))
        team_id, entity_id = request.int("TeamID"), request.int("EntityID")
        team, entity = _find_entity(t, entity_id)
        if entity is None or int(team.get("TeamID", 0)) != team_id:
            raise ServiceError(CODE_NOT_OF_TOURNAMENT, "Entity %d of team %d is not of this tournament." %
                               (entity_id, team_id))
        p = _tournament_player(t, player_id)
        if p is None:
            p = {"PlayerID": player_id, "TournamentPlayerID": model.next_id("player") + 100000,
                 "EarnedFavorPoints": 0, "SpentFavorPoints": 0, "CurrentFavorPoints": 0, "GamesWon": 0,
                 "GamesLost": 0}
            _players(t).append(p)
        p.update({"EntityID": entity_id, "TeamID": team_id})
        queue = t.setdefault("Queue", [])
        if player_id not in queue:
            queue.append(player_id)
        return Reply([("TournamentPlayer", _player_fields(model, t, p))])


@operation(GET_TOURNAMENT_MATCH)
def get_tournament_match(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        _own_player(model, session, player_id)
        t = _tournament(model, request.int("TournamentID"))
        matches, queue = t.setdefault("Matches", {}), t.setdefault("Queue", [])
        if player_id in matches:
            return _game_reply(model, model.game(matches.pop(player_id)))
        if player_id not in queue:
            raise ServiceError(CODE_NOT_QUEUED, "Player %d is not waiting in this tournament." % player_id)
        needed = max(1, int(t.get("MatchPlayers", DEFAULT_MATCH_PLAYERS)))
        if len(queue) < needed:
            return Reply([("NumberOfPlayersInQueue", len(queue))], code=CODE_STILL_WAITING,
                         message="Waiting for more players.")
        chosen = queue[:needed]
        details = {}
        for pid in chosen:
            p = _tournament_player(t, pid) or {}
            details[str(pid)] = {k: int(p[k]) for k in ("TournamentPlayerID", "EntityID", "TeamID") if p.get(k)}
            details[str(pid)]["TournamentID"] = int(t["TournamentID"])
        game = model.add_game(HostPlayerID=chosen[0], GameName="Tournament match", GameStateID=STATE_CLOSED,
                              MaxPlayers=needed, PlayerIDs=chosen, TitleID=request.int("TitleID"), Ranked=True,
                              GameType=3, TournamentID=int(t["TournamentID"]), TidewellVersion=REACTOR_VERSION,
                              PlayerDetails=details)
        for pid in chosen:
            queue.remove(pid)
            if pid != player_id:
                matches[pid] = game.game_id
        return _game_reply(model, game)


@operation(REMOVE_FROM_TOURNAMENT_QUEUE)
def remove_from_tournament_queue(context, request):
    """Leaves the queue and forgets a match not yet collected; asking while not queued is fine."""
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        if player_id and not any(p.player_id == player_id for p in session.account.players):
            raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d is not a player of this account." % player_id)
        t = model.tournaments.get(request.int("TournamentID"))
        if t is not None:
            if player_id in t.get("Queue", []):
                t["Queue"].remove(player_id)
            t.get("Matches", {}).pop(player_id, None)
        return Reply([])


# --- Favor points ------------------------------------------------------------------------------

def _number(node, name):
    found = node.find(name)
    try:
        return int(found.text()) if found is not None else 0
    except ValueError:
        return 0


def _joined(t, request):
    p = _tournament_player(t, request.int("PlayerID"), request.int("TournamentPlayerID"))
    if p is None:
        raise ServiceError(CODE_NOT_JOINED, "The player has not joined tournament %d." % int(t["TournamentID"]))
    return p


def _spend(p, points):
    p["CurrentFavorPoints"] = int(p.get("CurrentFavorPoints", 0)) - points
    p["SpentFavorPoints"] = int(p.get("SpentFavorPoints", 0)) + points


@operation(SAVE_SPECIALTY_ITEM)
def save_specialty_item(context, request):
    """Each item is bought alone: one short of points or not on offer is refused in the results,
    the others are bought. The reply lists every item the player owns."""
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        p = _joined(t, request)
        offer = {int(k): int(v) for k, v in t["SpecialtyItems"].items()} if "SpecialtyItems" in t else None
        results = []
        for item in request.root.find_all("SaveSpecialtyItem"):
            item_id, spent = _number(item, "SpecialtyItemID"), _number(item, "FavorPointsSpent")
            if offer is not None and (item_id not in offer or spent < offer[item_id]):
                results.append((item_id, CODE_NO_SUCH_ITEM, "Item %d is not on offer at that price." % item_id))
            elif spent > int(p.get("CurrentFavorPoints", 0)):
                results.append((item_id, CODE_FAVOR_SHORT, "Not enough favor points for item %d." % item_id))
            else:
                _spend(p, spent)
                owned = p.setdefault("SpecialtyItems", [])
                if item_id not in owned:
                    owned.append(item_id)
                results.append((item_id, 0, None))
        return Reply([("SpecialtyItems", [("SpecialtyItemID", i) for i in p.get("SpecialtyItems", [])] or None),
                      ("SaveSpecialtyItemResults",
                       [("SaveSpecialtyResult", [("SpecialtyItemID", i), ("ResponseCode", code),
                                                 ("ResponseMessage", text)]) for i, code, text in results])])


@operation(UPDATE_ENTITY_GOAL_POINTS)
def update_entity_goal_points(context, request):
    """The favor points go to the entity's team as EarnedPoints; the reply gives TournamentStatus."""
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        p = _joined(t, request)
        team, entity = _find_entity(t, request.int("EntityID"))
        if entity is None:
            raise ServiceError(CODE_NOT_OF_TOURNAMENT, "Entity %d is not of this tournament." % request.int("EntityID"))
        spent = request.int("FavorPointsSpent")
        if spent > int(p.get("CurrentFavorPoints", 0)):
            raise ServiceError(CODE_FAVOR_SHORT, "Not enough favor points.")
        _spend(p, spent)
        team["EarnedPoints"] = int(team.get("EarnedPoints", 0)) + spent
        entity["GoalPoints"] = int(entity.get("GoalPoints", 0)) + spent
        entity.setdefault("Transactions", []).append(request.int("TransactionType"))
        return Reply([("TournamentStatus", t.get("TournamentStatus"))])


# --- Results ------------------------------------------------------------------------------------

@operation(POST_COMPLETED_TOURNAMENT_GAME)
def post_completed_tournament_game(context, request):
    """Credits each listed tournament player's favor points and games won or lost (by the winning
    team), keeps the posted results and TournamentData; the reply gives TournamentStatus."""
    model = context.model
    with model.lock:
        context.session(request)
        t = _tournament(model, request.int("TournamentID"))
        winning = request.int("WinningTeamID")
        posted = []
        for node in request.root.find_all("Player"):
            data = node.find("PlayerData")
            entry = {name: _number(node, name) for name in ("TournamentPlayerID", "TeamScore", "FavorPointsEarnedInGame",
                                                      "EntityGoalPointsEarnedInGame", "EntityID")}
            entry["PlayerData"] = data.text() if data is not None else ""
            posted.append(entry)
            p = _tournament_player(t, 0, entry["TournamentPlayerID"])
            if p is None:
                continue
            earned = entry["FavorPointsEarnedInGame"]
            p["EarnedFavorPoints"] = int(p.get("EarnedFavorPoints", 0)) + earned
            p["CurrentFavorPoints"] = int(p.get("CurrentFavorPoints", 0)) + earned
            p["CompletedGames"] = int(p.get("CompletedGames", 0)) + 1
            won = winning > 0 and int(p.get("TeamID", 0)) == winning
            p["GamesWon" if won else "GamesLost"] = int(p.get("GamesWon" if won else "GamesLost", 0)) + 1
        t.setdefault("Results", []).append({"GameID": request.int("GameID"), "WinningTeamID": winning,
                                            "SendingPlayerID": request.int("SendingPlayerID"), "Players": posted})
        t["TournamentData"] = request.text("TournamentData")
        return Reply([("TournamentStatus", t.get("TournamentStatus"))])

"""A game in play: UpdateGame, StartGame, CancelGame, QuitGame, KickPlayer, ReplaceHost, the
results (PostCompletedGame, PostIncompleteGame) and achievements (PostPlayerAchievements,
GetPlayerAchievements, GetAchievements).

Who may do what, checked on the session (the client tests the host only for show):
  UpdateGame        a player of the game: the host rewrites the description and every listed
                    player's values; a guest only its own player's values
  StartGame         the host (5009 for anyone else); the game becomes started (GameStateID 3)
  CancelGame        the host; the game is gone (kept under the model's `cancelled_games`)
  QuitGame          a player of the game (5006 for a player id not of the account); leaves it,
                    also a game its host cancelled meanwhile
  KickPlayer        the host (its session's player); the kicked player leaves, the action kept
  ReplaceHost       a player of the game other than the host, and only once the host has left
                    it (5132 while the host is still in it); the sender becomes the host
  PostCompletedGame / PostIncompleteGame   a player of the game, once per sender; the results
                    are kept in the game's `Results` by sending player
Achievements: PostPlayerAchievements keeps the records (AchievementData as plain text) under the
player, who must be the account's; GetPlayerAchievements answers any player's; GetAchievements
the title's seeded definitions (seed `achievements`)."""
from ..model import CODE_NO_SUCH_PLAYER, CODE_NOT_HOST
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import (DEMO_ID_VERSION_INSTALLED_TOKEN, DEMO_INSTALLED_ID_TOKEN, Bool, Cdata, Float, Group, Int,
                      Shape, Text, envelope)
from .lobby import STATE_STARTED, _game_reply

CODE_HOST_CONNECTED = 5132      # ReplaceHost while the host is still in the game
CODE_NOT_IN_GAME = 5135         # a game operation from a player the game does not list

_SERVER = Group("Server", [Text("Address"), Int("Port")], optional=True)

UPDATE_GAME = Shape("UpdateGame", 16, envelope(*DEMO_INSTALLED_ID_TOKEN) + [
    Group("GameInfo", [
        Int("CurrentPlayers"), Text("GameGUID"), Int("GameID"), Cdata("GameName"), Text("MapName"),
        Int("HostPlayerID"), Int("HostTeamID"), Int("HostEntityID"), Text("HostIP"), Int("Port", optional=True),
        Int("TitleID"), Bool("Ranked"), Bool("IsPrivateGame"), Text("LastNotificationTime"), Text("StartTime"),
        Cdata("Password"), Int("MinPlayers"), Int("MaxPlayers"), Int("TitleTypeID"), Int("TitleMapID"),
        Text("Version"), Text("InstalledVersion"), Cdata("GameData"), Text("GameToken"), _SERVER]),
    Group("Players", [Group("Player", [
        Bool("Default"), Int("TitleID"), Int("PlayerID"), Text("PlayerName"), Bool("IsConnected"), Int("GameID"),
        Int("TeamID"), Int("AllyID"), Int("EntityID"), Int("ChampionID"), Text("IP"), Int("Port", optional=True),
        Cdata("PlayerData"), Bool("AIPlayer"), Int("VictoryCondition"), Int("VictoryStatusID")],
        repeated=True)], optional=True),
    Int("SendingPlayerID")])

_STATE_FIELDS = envelope(*DEMO_INSTALLED_ID_TOKEN) + [Int("GameID"), Text("GameToken"), Int("PlayerID"),
                                                       Cdata("Password")]
START_GAME = Shape("StartGame", 17, _STATE_FIELDS)
CANCEL_GAME = Shape("CancelGame", 18, _STATE_FIELDS)
QUIT_GAME = Shape("QuitGame", 19, _STATE_FIELDS)
KICK_PLAYER = Shape("KickPlayer", 20, envelope(*DEMO_INSTALLED_ID_TOKEN) + [
    Int("GameID"), Int("PlayerID"), Int("Action")], root_blank=True)

REPLACE_HOST = Shape("ReplaceHost", 51, envelope("Demo", "InstalledVersion", "ID", "TitleID", "Token") + [
    Group("GameInfo", [
        Int("GameID"), Text("GameGUID"), Int("GameType"), Cdata("GameName"), Text("MapName"), Int("HostPlayerID"),
        Text("HostPlayerName"), Int("HostTeamID"), Int("HostEntityID"), Text("HostIP"), Int("Port"), Int("TitleID"),
        Bool("Ranked"), Bool("IsPrivateGame"), Cdata("Password"), Int("MinPlayers"), Int("MaxPlayers"),
        Int("CurrentPlayers"), Int("TitleTypeID"), Int("TitleMapID"), Int("TournamentID"), Text("Version"),
        Text("InstalledVersion"), Text("TidewellReactorVersion", const="1.10.33"), Cdata("GameData"),
        Bool("HostDirectConnectEnabled"), Text("InProgress", const="true"), Text("LastNotificationTime"),
        Text("StartTime"), Float("MinimumGameTime"), Int("UpdateFrequency"),
        Group("Server", [Text("Address"), Int("Port")])]),
    Group("Players", [Group("Player", [
        Bool("Default"), Int("TitleID"), Int("PlayerID"), Text("PlayerName"), Bool("IsConnected"), Int("GameID"),
        Int("TeamID"), Int("EntityID"), Text("IP"), Int("Port"), Cdata("PlayerData")],
        repeated=True, optional=True)]),
    Int("SendingPlayerID")])

_RESULT_FIELDS = envelope(*DEMO_ID_VERSION_INSTALLED_TOKEN) + [
    Group("GameInfo", [
        Int("CurrentPlayers"), Text("GameGUID"), Int("GameID"), Cdata("GameName"), Text("MapName"),
        Int("HostPlayerID"), Text("HostIP"), Int("Port"), Int("TitleID"), Bool("Ranked"), Bool("IsPrivateGame"),
        Text("LastNotificationTime"), Text("StartTime"), Cdata("Password"), Int("MinPlayers"), Int("MaxPlayers"),
        Int("TitleTypeID"), Int("TitleMapID"), Text("Version"), Cdata("GameData"), Int("TournamentID"),
        Text("GameToken")]),
    Group("Players", [Group("Player", [
        Bool("Default"), Int("TitleID"), Int("PlayerID"), Text("PlayerName"), Bool("IsConnected"), Int("GameID"),
        Int("TeamID"), Int("EntityID"), Int("ChampionID"), Int("AllyID"), Text("IP"), Int("VictoryCondition"),
        Int("VictoryStatusID"), Int("Score"), Int("TeamScore"), Cdata("PlayerData"), Int("FavorPointsEarnedInGame"),
        Int("EarnedFavorPoints"), Int("CurrentFavorPoints"), Int("SpentFavorPoints")],
        repeated=True, optional=True)]),
    Int("SendingPlayerID")]
POST_COMPLETED_GAME = Shape("PostCompletedGame", 21, _RESULT_FIELDS)
POST_INCOMPLETE_GAME = Shape("PostIncompleteGame", 21, _RESULT_FIELDS)

_ACHIEVEMENT = [Int("AchievementID"), Text("AchievementName"), Text("AchievementDescription"), Int("AchievementType"),
                Text("Value"), Int("Quantity"), Bool("IsProgressive"), Int("EntityID"), Int("TournamentID"),
                Cdata("AchievementData"), Int("PointsEarned"), Int("GoalPoints"), Int("FavorPointsEarned"),
                Bool("AchievementEarned")]
POST_PLAYER_ACHIEVEMENTS = Shape("PostPlayerAchievements", 22, envelope(*DEMO_ID_VERSION_INSTALLED_TOKEN) + [
    Int("GameID"), Int("PlayerID"), Int("TitleID"), Text("GameToken"),
    Group("Achievements", [Group("Achievement", _ACHIEVEMENT, repeated=True)])])
GET_PLAYER_ACHIEVEMENTS = Shape("GetPlayerAchievements", 23, envelope(*DEMO_ID_VERSION_INSTALLED_TOKEN) + [
    Int("PlayerID"), Int("TitleID")])
GET_ACHIEVEMENTS = Shape("GetAchievements", 59, envelope(*DEMO_ID_VERSION_INSTALLED_TOKEN) + [Int("TitleID")])


def _own_player(model, session, player_id):
    """The player id, when it is one of the session's account's players (5006 otherwise)."""
    model.player_of(session.account, player_id)
    return player_id


def _in_game(game, player_id):
    if player_id not in game.player_ids:
        raise ServiceError(CODE_NOT_IN_GAME, "Player %d is not in game %d." % (player_id, game.game_id))


def _children(node):
    return [c for c in node.children] if node is not None else []


def _values(node):
    """An element's children as a dict of their texts (nested groups left out)."""
    return {c.name: c.text() for c in _children(node) if not c.children}


def _int(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


@operation(UPDATE_GAME)
def update_game(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        sender = _own_player(model, session, request.int("SendingPlayerID"))
        info = request.root.find("GameInfo")
        game = model.game(_int(_values(info).get("GameID")))
        _in_game(game, sender)
        host = sender == game.host_player_id
        if host:
            v = _values(info)
            game.name = v.get("GameName", game.name)
            game.max_players = max(1, _int(v.get("MaxPlayers"), game.max_players))
            for name in ("MapName", "HostTeamID", "HostEntityID", "HostIP", "GameData", "MinPlayers",
                         "TitleTypeID", "TitleMapID"):
                if name in v:
                    game.extra[name] = _int(v[name]) if name not in ("MapName", "HostIP", "GameData") else v[name]
            if not game.extra.get("HostIP"):
                game.extra["HostIP"] = request.peer
            server = info.find("Server") if info is not None else None
            if server is not None:
                sv = _values(server)
                game.extra["ServerAddress"] = sv.get("Address", "")
                game.extra["ServerPort"] = _int(sv.get("Port"))
        details = game.extra.setdefault("PlayerDetails", {})
        for player in _children(request.root.find("Players")):
            v = _values(player)
            pid = _int(v.get("PlayerID"))
            if pid not in game.player_ids or (not host and pid != sender):
                continue
            d = details.setdefault(str(pid), {})
            for name in ("TeamID", "AllyID", "EntityID", "ChampionID", "VictoryCondition", "VictoryStatusID"):
                if name in v:
                    d[name] = _int(v[name])
            for name in ("IP", "PlayerData"):
                if v.get(name):
                    d[name] = v[name]
        game.extra["Updates"] = game.extra.get("Updates", 0) + 1
        return _game_reply(model, game)


def _state_request(context, request):
    model = context.model
    session = context.session(request)
    player_id = _own_player(model, session, request.int("PlayerID"))
    return model, model.game(request.int("GameID")), player_id


@operation(START_GAME)
def start_game(context, request):
    with context.model.lock:
        model, game, player_id = _state_request(context, request)
        model.require_host(game, player_id)
        game.state_id = STATE_STARTED
        game.extra["Started"] = True
        return _game_reply(model, game)


@operation(CANCEL_GAME)
def cancel_game(context, request):
    with context.model.lock:
        model, game, player_id = _state_request(context, request)
        model.require_host(game, player_id)
        del model.games[game.game_id]
        model.cancelled_games[game.game_id] = game
        return Reply([])


@operation(QUIT_GAME)
def quit_game(context, request):
    with context.model.lock:
        model = context.model
        session = context.session(request)
        player_id = _own_player(model, session, request.int("PlayerID"))
        game_id = request.int("GameID")
        game = model.cancelled_games.get(game_id) if game_id not in model.games else None
        if game is None:
            game = model.game(game_id)
        _in_game(game, player_id)
        game.player_ids.remove(player_id)
        game.extra.setdefault("QuitPlayerIDs", []).append(player_id)
        return Reply([])


@operation(KICK_PLAYER)
def kick_player(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        game = model.game(request.int("GameID"))
        model.require_host(game, session.player_id)
        kicked = request.int("PlayerID")
        _in_game(game, kicked)
        game.player_ids.remove(kicked)
        game.extra.setdefault("Kicked", {})[str(kicked)] = request.int("Action")
        return Reply([])


@operation(REPLACE_HOST)
def replace_host(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        sender = _own_player(model, session, request.int("SendingPlayerID"))
        game = model.game(_int(_values(request.root.find("GameInfo")).get("GameID")))
        _in_game(game, sender)
        if game.host_player_id == sender or game.host_player_id in game.player_ids:
            raise ServiceError(CODE_HOST_CONNECTED, "Host is already connected.")
        game.host_player_id = sender
        player = model.player_of(session.account, sender)
        game.extra["HostPlayerName"] = player.name
        details = game.extra.get("PlayerDetails", {}).get(str(sender), {})
        for name in ("TeamID", "EntityID"):
            game.extra["Host" + name] = details.get(name, 0)
        return _game_reply(model, game)


def _post_results(context, request, completed):
    model = context.model
    with model.lock:
        session = context.session(request)
        sender = _own_player(model, session, request.int("SendingPlayerID"))
        info = _values(request.root.find("GameInfo"))
        game_id = _int(info.get("GameID"))
        game = model.games.get(game_id) or model.cancelled_games.get(game_id)
        if game is None:
            game = model.game(game_id)
        if sender not in game.player_ids and sender not in game.extra.get("QuitPlayerIDs", []):
            _in_game(game, sender)
        players = [_values(p) for p in _children(request.root.find("Players"))]
        game.extra.setdefault("Results", {})[str(sender)] = {
            "Completed": completed, "TournamentID": _int(info.get("TournamentID")),
            "GameData": info.get("GameData", ""), "Players": players}
        return Reply([])


@operation(POST_COMPLETED_GAME)
def post_completed_game(context, request):
    return _post_results(context, request, True)


@operation(POST_INCOMPLETE_GAME)
def post_incomplete_game(context, request):
    return _post_results(context, request, False)


@operation(POST_PLAYER_ACHIEVEMENTS)
def post_player_achievements(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = _own_player(model, session, request.int("PlayerID"))
        kept = model.player_achievements.setdefault(player_id, [])
        for node in _children(request.root.find("Achievements")):
            record = _values(node)
            record["GameID"] = request.int("GameID")
            kept.append(record)
        return Reply([])


def _achievement_list(records):
    names = [f.name for f in _ACHIEVEMENT] + ["AchievementImageURL", "AchievementImageGreyURL"]
    out = []
    for r in records:
        out.append(("Achievement", [(n, r[n] if r.get(n) not in (None, "") else None) for n in names if n in r]))
    return [("Achievements", out or None)]


@operation(GET_PLAYER_ACHIEVEMENTS)
def get_player_achievements(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        player_id = request.int("PlayerID")
        if not any(p.player_id == player_id for a in model.accounts.values() for p in a.players):
            raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d does not exist." % player_id)
        return Reply(_achievement_list(model.player_achievements.get(player_id, [])))


@operation(GET_ACHIEVEMENTS)
def get_achievements(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        return Reply(_achievement_list(model.achievements.get(request.int("TitleID"), [])))

"""Players and the lobby: GetPlayerInfo and SavePlayer (the account's players), GetAvailableGames
and GetGameInfo (the game list), CreateGame and JoinGame.

GameStateID, as this service gives it out:
  0  listed, open to anyone (seeded games only; CreateGame never makes one)
  1  gathering players: a new game; anyone may join (a private one with its password)
  2  closed: only the players the game already lists may join (a rematch or an invitation)
  3  started: listed only when asked for, joined by nobody new
GetAvailableGames' GameStatus picks: 0 every game not started, 1 games gathering players that
still have room, 2 closed games, 3 started games."""
from ..model import CODE_NO_SUCH_PLAYER, Player
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import (DEMO_ID_TOKEN, Bool, Cdata, Group, Int, Shape, Text, envelope)

REACTOR_VERSION = "1.10.33"
CODE_CLOSED_GAME = 5133       # a closed game (GameStateID 2) joined by a player it does not list
CODE_GAME_STARTED = 5134      # a started game joined by a player it does not list

STATE_OPEN, STATE_GATHERING, STATE_CLOSED, STATE_STARTED = 0, 1, 2, 3

GET_PLAYER_INFO = Shape("GetPlayerInfo", 49, envelope("Demo", "ID", "Version", "InstalledVersion", "Token") + [
    Int("GameID"), Int("PlayerID"), Int("TitleID")])
SAVE_PLAYER = Shape("SavePlayer", 8, envelope("Demo", "InstalledVersion", "ID", "Token") + [
    Int("PlayerID"), Bool("DefaultPlayer"), Text("PlayerName"), Int("TitleID"), Int("ConnectionSpeed"),
    Cdata("PlayerData")])
GET_AVAILABLE_GAMES = Shape("GetAvailableGames", 10, envelope("Demo", "ID", "Token", "Version", "InstalledVersion") + [
    Int("GameStatus"), Group("TitleIDs", [Int("TitleID", repeated=True)])])
GET_GAME_INFO = Shape("GetGameInfo", 11, envelope("Demo", "InstalledVersion", "ID", "Token") + [
    Int("GameID"), Int("PlayerID")])
CREATE_GAME = Shape("CreateGame", 12, envelope(*DEMO_ID_TOKEN) + [
    Int("RematchGameID", optional=True), Cdata("GameName"), Text("MapName"), Int("HostPlayerID"), Text("HostPlayerName"), Int("HostTeamID"),
    Int("HostEntityID"), Text("HostIP"), Int("Port"), Int("TitleID"), Bool("Ranked"), Bool("Private"),
    Cdata("Password"), Int("MinPlayers"), Int("MaxPlayers"), Int("TitleTypeID"), Int("TitleMapID"), Text("Version"),
    Text("InstalledVersion"), Cdata("GameData"), Bool("HostDirectConnectEnabled"),
    Group("Server", [Text("Address"), Int("Port")], optional=True)])
JOIN_GAME = Shape("JoinGame", 13, envelope(*DEMO_ID_TOKEN) + [
    Int("GameID"), Cdata("Password"), Int("PlayerID"), Int("TeamID"), Int("EntityID"), Int("ChampionID"),
    Text("Version"), Text("InstalledVersion"), Bool("DirectConnectEnabled")])


def _find_player(model, player_id):
    for account in model.accounts.values():
        for player in account.players:
            if player.player_id == player_id:
                return player
    return None


def _player_element(model, game, player_id):
    """A game's player as its Player element: the account's record, then the game's own values."""
    player = _find_player(model, player_id)
    fields = list(player.fields()) if player else [("PlayerID", player_id)]
    details = game.extra.get("PlayerDetails", {}).get(str(player_id), {})
    fields += [("GameID", game.game_id)] + list(details.items())
    return ("Player", fields)


def _game_info(game):
    e = game.extra
    fields = [("GameID", game.game_id), ("GameName", game.name or None), ("HostPlayerID", game.host_player_id)]
    # A game's unique identifier, when it has one (see Model.add_game).
    if e.get("GameGUID"):
        fields.append(("GameGUID", e["GameGUID"]))
    for name in ("HostPlayerName", "MapName", "HostTeamID", "HostEntityID", "HostIP", "HostPort", "Ranked",
                 "MinPlayers", "TitleTypeID", "TitleMapID", "GameVersion", "InstalledVersion", "TidewellVersion",
                 "GameData", "TitleID"):
        value = e.get(name)
        fields.append((name, None if value in (None, "") else value))
    fields += [("IsPrivateGame", game.private), ("MaxPlayers", game.max_players),
               ("CurrentPlayers", len(game.player_ids)), ("GameStateID", game.state_id)]
    if e.get("ServerAddress"):
        fields.append(("Server", [("Address", e["ServerAddress"]), ("Port", int(e.get("ServerPort", 0)))]))
    return fields


def _game_reply(model, game, token=True):
    fields = []
    if token:
        fields.append(("GameToken", game.extra.setdefault("GameToken", "game-%d-token" % game.game_id)))
    fields.append(("GameInfo", _game_info(game)))
    fields += [_player_element(model, game, pid) for pid in game.player_ids]
    return Reply(fields)


@operation(GET_PLAYER_INFO)
def get_player_info(context, request):
    """PlayerID 0: every player of the session's account; otherwise that player, of any account."""
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        title_id = request.int("TitleID")
        if player_id == 0:
            players = list(session.account.players)
        else:
            player = _find_player(model, player_id)
            if player is None:
                raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d does not exist." % player_id)
            players = [player]
        return Reply([("Players", [("Player", [(k, (v or title_id) if k == "TitleID" else v)
                                                for k, v in p.fields()]) for p in players] or None)])


@operation(SAVE_PLAYER)
def save_player(context, request):
    """PlayerID 0 makes a new player of the account; another id renames and rewrites one of its own."""
    model = context.model
    with model.lock:
        session = context.session(request)
        account = session.account
        player_id = request.int("PlayerID")
        name = request.text("PlayerName")
        if player_id == 0:
            if not name:
                raise ServiceError(CODE_NO_SUCH_PLAYER, "A new player needs a name.")
            player = Player(model.next_id("player"), name, request.bool("DefaultPlayer"),
                            request.text("PlayerData"), request.int("TitleID"))
            account.players.append(player)
        else:
            player = model.player_of(account, player_id)
            if name:
                player.name = name
            player.default = request.bool("DefaultPlayer")
            if request.has("PlayerData"):
                player.data = request.text("PlayerData")
        if player.default:
            for other in account.players:
                if other is not player:
                    other.default = False
        return Reply([("PlayerInfo", list(player.fields()))])


def _listed(game, status, title_ids):
    title = int(game.extra.get("TitleID") or 0)
    if title and title_ids and title not in title_ids:
        return False
    if status == 0:
        return game.state_id != STATE_STARTED
    if status == 1:
        return game.state_id == STATE_GATHERING and len(game.player_ids) < game.max_players
    if status == 2:
        return game.state_id == STATE_CLOSED
    return game.state_id == STATE_STARTED


@operation(GET_AVAILABLE_GAMES)
def get_available_games(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        status = request.int("GameStatus")
        title_ids = {int(node.text()) for node in request.root.find("TitleIDs").children
                     if node.name == "TitleID" and node.text().lstrip("-").isdigit()} \
            if request.has("TitleIDs") else set()
        games = [g for g in sorted(model.games.values(), key=lambda g: g.game_id) if _listed(g, status, title_ids)]
        titles = model.title_configuration.get("Titles", [])
        return Reply([("Games", [("Game", _game_info(g)) for g in games] or None),
                      ("Titles", [("Title", list(t.items())) for t in titles] or None)])


@operation(GET_GAME_INFO)
def get_game_info(context, request):
    """Anyone with a session may read a game's description; the password is never given out."""
    model = context.model
    with model.lock:
        context.session(request)
        return _game_reply(model, model.game(request.int("GameID")))


@operation(CREATE_GAME)
def create_game(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        host_id = request.int("HostPlayerID")
        host = model.player_of(session.account, host_id)
        session.player_id = host_id
        extra = {
            "HostPlayerName": request.text("HostPlayerName") or host.name, "MapName": request.text("MapName"),
            "HostTeamID": request.int("HostTeamID"), "HostEntityID": request.int("HostEntityID"),
            "HostIP": request.text("HostIP") or request.peer, "HostPort": request.int("Port"), "TitleID": request.int("TitleID"),
            "Ranked": request.bool("Ranked"), "MinPlayers": request.int("MinPlayers"),
            "TitleTypeID": request.int("TitleTypeID"), "TitleMapID": request.int("TitleMapID"),
            "GameVersion": request.text("Version"), "InstalledVersion": request.text("InstalledVersion"),
            "TidewellVersion": REACTOR_VERSION, "GameData": request.text("GameData"),
            "RematchGameID": request.int("RematchGameID") or None,
            "PlayerDetails": {str(host_id): {"TeamID": request.int("HostTeamID"),
                                             "EntityID": request.int("HostEntityID")}},
        }
        # The host's address as the game names it, unless the player has one registered.
        if "IP" not in host.extra and request.text("HostIP"):
            extra["PlayerDetails"][str(host_id)].update({"IP": request.text("HostIP"), "Port": request.int("Port")})
        if request.has("Server"):
            server = request.root.find("Server")
            address = server.find("Address")
            port = server.find("Port")
            extra["ServerAddress"] = address.text() if address is not None else ""
            extra["ServerPort"] = int(port.text()) if port is not None and port.text().lstrip("-").isdigit() else 0
        game = model.add_game(HostPlayerID=host_id, GameName=request.text("GameName"),
                              Private=request.bool("Private"), Password=request.text("Password"),
                              GameStateID=STATE_GATHERING, MaxPlayers=max(1, request.int("MaxPlayers")), **extra)
        return _game_reply(model, game)


@operation(JOIN_GAME)
def join_game(context, request):
    """The access the client checks only for show is enforced here: a closed game takes only the
    players it lists, a private one also those who give its password."""
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        model.player_of(session.account, player_id)
        game = model.game(request.int("GameID"))
        listed = player_id in game.player_ids
        if not listed:
            if game.state_id == STATE_CLOSED:
                raise ServiceError(CODE_CLOSED_GAME, "Sorry, you do not have access to this game.")
            if game.state_id == STATE_STARTED:
                raise ServiceError(CODE_GAME_STARTED, "The game has already started.")
        model.require_access(game, player_id, request.text("Password"))
        session.player_id = player_id
        if not listed:
            game.player_ids.append(player_id)
        details = game.extra.setdefault("PlayerDetails", {}).setdefault(str(player_id), {})
        for name in ("TeamID", "EntityID", "ChampionID"):
            if request.int(name):
                details[name] = request.int(name)
        return _game_reply(model, game)

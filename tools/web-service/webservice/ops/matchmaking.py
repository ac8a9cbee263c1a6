"""Matchmaking: the quick-start queue (GetQuickStartGame, RemoveFromQuickGameQueue).

A player enters the queue with the first GetQuickStartGame and stays in it by asking again. While
too few players wait, the answer is ResponseCode 5101 ("still waiting": neither success nor one
of the codes that end the client's polling, 5100 and 5504) with GetMatchUpdateFrequency (seconds)
and NumberOfPlayersInQueue. Once enough players of one title and match type wait (the title
configuration's "QuickStartPlayers", 2 by default), the service makes a game of them, closed to
others (GameStateID 2) and marked as a quick-start game; each of them is handed that game, with
ResponseCode 0, at its next request. RemoveFromQuickGameQueue takes the player out of the queue
and forgets a game handed over but not yet collected; asking while not queued is fine."""
from ..model import CODE_NO_SUCH_PLAYER
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import Bool, Group, Int, Shape, Text, envelope
from .lobby import REACTOR_VERSION, STATE_CLOSED, _game_reply

CODE_STILL_WAITING = 5101
DEFAULT_FREQUENCY = 3
DEFAULT_PLAYERS = 2

GET_QUICK_START_GAME = Shape("GetQuickStartGame", 14, envelope("Demo", "InstalledVersion", "ID", "Token") + [
    Group("GameParams", [Group("TitleIDs", [Int("TitleID", repeated=True)]), Int("EntityID"), Int("ChampionID"),
                         Int("PlayerID"), Int("TeamID"), Text("Version"), Text("InstalledVersion"),
                         Int("PlayerMatchStatusID"), Bool("Ranked"), Bool("DirectConnectEnabled"),
                         Int("MatchTypeID")]),
    Bool("AllowAIPlayers"), Int("QuickStartType")])
REMOVE_FROM_QUICK_GAME_QUEUE = Shape("RemoveFromQuickGameQueue", 15,
                                     envelope("Demo", "InstalledVersion", "ID", "Token") + [
                                         Int("TitleID"), Int("PlayerID")])


def _matches(model):
    """Player id -> the game id made for a player who has not collected it yet."""
    return model.__dict__.setdefault("quick_start_matches", {})


def _waiting(model):
    """Player id -> what the player queued with (title, match type, team, entity, champion)."""
    return model.__dict__.setdefault("quick_start_waiting", {})


def _param(params, name):
    node = params.find(name) if params is not None else None
    text = node.text().strip() if node is not None else ""
    return int(text) if text.lstrip("-").isdigit() else 0


def _config_int(model, name, default, lowest):
    try:
        return max(lowest, int(model.title_configuration.get(name, default)))
    except (TypeError, ValueError):
        return default


@operation(GET_QUICK_START_GAME)
def get_quick_start_game(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        params = request.root.find("GameParams")
        player_id = _param(params, "PlayerID")
        model.player_of(session.account, player_id)
        session.player_id = player_id
        matches, waiting = _matches(model), _waiting(model)
        if player_id in matches:
            game = model.game(matches.pop(player_id))
            return _game_reply(model, game)

        titles = params.find("TitleIDs") if params is not None else None
        title_id = _param(titles, "TitleID")
        key = (title_id, _param(params, "MatchTypeID"))
        waiting[player_id] = {"key": key, "TeamID": _param(params, "TeamID"), "EntityID": _param(params, "EntityID"),
                              "ChampionID": _param(params, "ChampionID"),
                              "Version": params.find("Version").text() if params is not None and
                              params.find("Version") is not None else ""}
        if player_id not in model.quick_start_queue:
            model.quick_start_queue.append(player_id)
        same = [pid for pid in model.quick_start_queue if waiting.get(pid, {}).get("key") == key]
        needed = _config_int(model, "QuickStartPlayers", DEFAULT_PLAYERS, 1)
        if len(same) >= needed:
            chosen = same[:needed]
            details = {str(pid): {k: waiting[pid][k] for k in ("TeamID", "EntityID", "ChampionID") if waiting[pid][k]}
                       for pid in chosen}
            game = model.add_game(HostPlayerID=chosen[0], GameName="Quick start", GameStateID=STATE_CLOSED,
                                  MaxPlayers=needed, PlayerIDs=chosen, TitleID=title_id, Ranked=True,
                                  QuickStartType=2, MatchTypeID=key[1], GameVersion=waiting[chosen[0]]["Version"],
                                  TidewellVersion=REACTOR_VERSION, PlayerDetails=details)
            for pid in chosen:
                model.quick_start_queue.remove(pid)
                waiting.pop(pid, None)
                if pid != player_id:
                    matches[pid] = game.game_id
            return _game_reply(model, game)
        frequency = _config_int(model, "QuickStartFrequency", DEFAULT_FREQUENCY, 0)
        return Reply([("GetMatchUpdateFrequency", frequency), ("NumberOfPlayersInQueue", len(same))],
                     code=CODE_STILL_WAITING, message="Waiting for more players.")


@operation(REMOVE_FROM_QUICK_GAME_QUEUE)
def remove_from_quick_game_queue(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        player_id = request.int("PlayerID")
        if player_id and not any(p.player_id == player_id for p in session.account.players):
            raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d is not a player of this account." % player_id)
        if player_id in model.quick_start_queue:
            model.quick_start_queue.remove(player_id)
        _waiting(model).pop(player_id, None)
        _matches(model).pop(player_id, None)
        return Reply([])

"""Saved games: GetSavedGameList, LoadGame, GetSavedGame, SaveGame and DeleteSavedGame.

How the service uses the values the client only sends and compares:
- file types: 2 is a saved-game file, 5 its picture (4 a crash report);
- ActionID 4 stores the save of a game: a new saved game, or the game's existing one replaced
  (IsSaveGameFileUpdated must then be true); any other action is refused;
- GameStateID: a saved game keeps the GameInfo of its game as it was saved; LoadGame answers
  it with GameStateID 1 (open), the game being set up again for its players to rejoin.
A saved game is kept per account and game id, as a dict: SavedGameID, GameID, AccountID,
PlayerID, Name, Description, Revision, CreateDate, UpdateDate, GameInfo (dict), Players (list
of {"PlayerID", "PlayerName", "AIPlayer"}) and Files (file ids)."""
import secrets
import time

from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import Bool, Int, Shape, Text, envelope

CODE_NO_SAVED_GAME = 5301      # no saved game of that game id for the account
CODE_BAD_SAVE = 5302           # a save that names files the service does not hold, or a bad action

ACTION_SAVE = 4
FILE_TYPE_SAVE = 2
FILE_TYPE_IMAGE = 5

_COMMON = envelope("Demo", "ID", "Token", "Version", "InstalledVersion", "TitleID")

GET_SAVED_GAME_LIST = Shape("GetSavedGameList", 63, _COMMON + [
    Int("OrderBy"), Int("Page"), Int("PageSize"), Int("SortDirection"), Int("PlayerID")])
LOAD_GAME = Shape("LoadGame", 64, _COMMON + [Int("PlayerID"), Int("GameID")])
GET_SAVED_GAME = Shape("GetSavedGame", 66, _COMMON + [Int("PlayerID"), Int("GameID")])
DELETE_SAVED_GAME = Shape("DeleteSavedGame", 67, _COMMON + [Int("PlayerID"), Int("GameID")])
SAVE_GAME = Shape("SaveGame", 65, _COMMON + [
    Int("PlayerID"), Int("GameID"), Int("ActionID"), Int("ImageFileID"), Int("SaveGameFileID"),
    Bool("IsSaveGameFileUpdated"), Text("Name"), Text("Description"), Text("GameToken")])


def _stamp():
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime())


def _account_saves(model, account_id):
    return [s for _, s in sorted(model.saved_games.items()) if int(s.get("AccountID", 0)) == account_id]


def _find(model, account_id, game_id):
    for save in _account_saves(model, account_id):
        if int(save.get("GameID", 0)) == game_id:
            return save
    return None


def _render(context, save, state_id=None):
    model = context.model
    info = dict(save.get("GameInfo") or {})
    info.setdefault("GameID", save.get("GameID", 0))
    if state_id is not None:
        info["GameStateID"] = state_id
    files = []
    for file_id in save.get("Files", []):
        found = model.files.get(int(file_id))
        if found is None:
            continue
        files.append(("QPLFile", [("FileID", int(file_id)), ("FileName", found.get("name", "")),
                                  ("FileTypeID", found.get("type", 0)), ("Size", len(found.get("data", b""))),
                                  ("DownloadURL", context.file_url(int(file_id)))]))
    players = [("Player", [(k, v) for k, v in p.items()]) for p in save.get("Players", [])]
    return ("SavedGame", [
        ("LibraryObjectID", save.get("SavedGameID", 0)), ("AccountID", save.get("AccountID", 0)),
        ("PlayerID", save.get("PlayerID", 0)), ("Revision", save.get("Revision", 1)),
        ("Name", save.get("Name") or None), ("Description", save.get("Description") or None),
        ("CreateDate", save.get("CreateDate") or None), ("UpdateDate", save.get("UpdateDate") or None),
        ("GameInfo", [(k, v) for k, v in info.items()]),
        ("Players", players or None),
        ("QPLFiles", files or None),
    ])


@operation(GET_SAVED_GAME_LIST)
def get_saved_game_list(context, request):
    session = context.session(request)
    page = max(request.int("Page"), 1)
    size = max(request.int("PageSize"), 1)
    model = context.model
    with model.lock:
        saves = _account_saves(model, session.account.account_id)
        if request.int("SortDirection") == 2:
            saves = list(reversed(saves))
        shown = saves[(page - 1) * size:page * size]
        listed = [_render(context, s) for s in shown]
    return Reply([("TotalSavedGamesAvailable", len(saves)), ("SavedGames", listed or None)])


@operation(LOAD_GAME)
def load_game(context, request):
    session = context.session(request)
    model = context.model
    with model.lock:
        save = _find(model, session.account.account_id, request.int("GameID"))
        if save is None:
            raise ServiceError(CODE_NO_SAVED_GAME, "No saved game of game %d." % request.int("GameID"))
        token = save.setdefault("GameToken", secrets.token_hex(8))
        rendered = _render(context, save, state_id=1)
    return Reply([rendered, ("GameToken", token)])


@operation(GET_SAVED_GAME)
def get_saved_game(context, request):
    session = context.session(request)
    model = context.model
    with model.lock:
        save = _find(model, session.account.account_id, request.int("GameID"))
        if save is None:
            raise ServiceError(CODE_NO_SAVED_GAME, "No saved game of game %d." % request.int("GameID"))
        return Reply([_render(context, save)])


@operation(DELETE_SAVED_GAME)
def delete_saved_game(context, request):
    session = context.session(request)
    model = context.model
    with model.lock:
        save = _find(model, session.account.account_id, request.int("GameID"))
        if save is None:
            raise ServiceError(CODE_NO_SAVED_GAME, "No saved game of game %d." % request.int("GameID"))
        for key in [k for k, v in model.saved_games.items() if v is save]:
            del model.saved_games[key]
    return Reply([])


@operation(SAVE_GAME)
def save_game(context, request):
    session = context.session(request)
    model = context.model
    account_id = session.account.account_id
    if request.int("ActionID") != ACTION_SAVE:
        raise ServiceError(CODE_BAD_SAVE, "Unknown action %d." % request.int("ActionID"))
    game_id = request.int("GameID")
    save_file = request.int("SaveGameFileID") & 0xFFFFFFFF
    image_file = request.int("ImageFileID") & 0xFFFFFFFF
    with model.lock:
        for file_id, kind in ((save_file, FILE_TYPE_SAVE), (image_file, FILE_TYPE_IMAGE)):
            if file_id == 0:
                continue
            found = model.files.get(file_id)
            if found is None or found.get("type") != kind or found.get("account_id") != account_id:
                raise ServiceError(CODE_BAD_SAVE, "File %d is no file of type %d of the account." % (file_id, kind))
        existing = _find(model, account_id, game_id)
        if request.bool("IsSaveGameFileUpdated") != (existing is not None):
            context.record_error("SaveGame: IsSaveGameFileUpdated is %s for a game %s a saved game"
                                 % (request.bool("IsSaveGameFileUpdated"),
                                    "with" if existing is not None else "without"))
        if existing is None:
            save_id = model.next_id("save")
            existing = {"SavedGameID": save_id, "GameID": game_id, "AccountID": account_id, "Revision": 0,
                        "CreateDate": _stamp()}
            model.saved_games[save_id] = existing
            game = model.games.get(game_id)
            if game is not None:
                existing["GameInfo"] = {"GameID": game_id, "GameName": game.name, "MaxPlayers": game.max_players,
                                        "GameStateID": game.state_id}
                existing["Players"] = [{"PlayerID": pid} for pid in game.player_ids]
        existing.update({"PlayerID": request.int("PlayerID"), "Name": request.text("Name"),
                         "Description": request.text("Description"), "UpdateDate": _stamp(),
                         "Revision": int(existing.get("Revision", 0)) + 1,
                         "Files": [f for f in (save_file, image_file) if f]})
        return Reply([_render(context, existing)])

"""The service's state: accounts and their players, sessions, connection GUIDs, games, the
quick-start queue, tournaments, achievements, uploads, files and saved games. The checks that the
client makes only for show (tokens, host-only operations, private-game access) are made here for
real; the codes that answer them are listed in README.md."""
import hashlib
import secrets
import threading
import time

from .reply import ServiceError

# Codes the service answers that the client's Parts leave to the service.
CODE_LOGIN_REFUSED = 5001     # unknown login name or wrong password
CODE_NO_SUCH_GAME = 5002      # the game id names no game
CODE_TOKEN_EXPIRED = 5003     # the session token was valid and has expired
CODE_NO_SESSION = 5004        # no token, or a token the service never gave out
CODE_NOT_HOST = 5009          # a host-only operation from a player who does not host the game
CODE_NO_GAME_ACCESS = 5010    # a private game joined without its password
CODE_NO_SUCH_PLAYER = 5006    # the player id names no player of the account
CODE_UNKNOWN_OPERATION = -1   # a request root the service does not know

DEFAULT_TITLE_CONFIGURATION = {
    "RefreshLoginFrequency": 45,
    "ConnectFrequency": 300,
    "NewsRssURL": "",
    "MaximumPlayersPerAccount": 3,
}


class Player:
    def __init__(self, player_id, name, default=False, data="", title_id=0, extra=None):
        self.player_id = player_id
        self.name = name
        self.default = default
        self.data = data
        self.title_id = title_id
        self.extra = dict(extra or {})    # further Player properties, written as given

    def fields(self):
        out = [("PlayerID", self.player_id), ("PlayerName", self.name), ("TitleID", self.title_id),
               ("Default", self.default), ("PlayerData", self.data or None)]
        return out + list(self.extra.items())

    def dump(self):
        return {"PlayerID": self.player_id, "PlayerName": self.name, "DefaultPlayer": self.default,
                "PlayerData": self.data, "TitleID": self.title_id, **self.extra}


class Account:
    def __init__(self, account_id, login, password, email="", username=""):
        self.account_id = account_id
        self.login = login
        self.password = password
        self.email = email
        self.username = username or login
        self.players = []
        self.avatar = None                # file id of the avatar image, or None

    def dump(self):
        return {"account_id": self.account_id, "login": self.login, "email": self.email,
                "username": self.username, "players": [p.dump() for p in self.players],
                "avatar": self.avatar}


class Session:
    def __init__(self, token, account, expires_at):
        self.token = token
        self.account = account
        self.expires_at = expires_at
        self.connection_ids = []          # the ID texts (connection GUIDs) seen with this token
        self.player_id = 0

    def dump(self):
        return {"token": self.token, "account_id": self.account.account_id,
                "expires_in": round(self.expires_at - time.monotonic(), 3),
                "connection_ids": list(self.connection_ids), "player_id": self.player_id}


class Game:
    def __init__(self, game_id, host_player_id, name="", private=False, password="", state_id=0,
                 max_players=2, extra=None):
        self.game_id = game_id
        self.host_player_id = host_player_id
        self.name = name
        self.private = private
        self.password = password
        self.state_id = state_id          # GameStateID
        self.max_players = max_players
        self.player_ids = [host_player_id] if host_player_id else []
        self.extra = dict(extra or {})

    def dump(self):
        return {"GameID": self.game_id, "HostPlayerID": self.host_player_id, "GameName": self.name,
                "Private": self.private, "GameStateID": self.state_id, "MaxPlayers": self.max_players,
                "PlayerIDs": list(self.player_ids), **self.extra}


class Upload:
    def __init__(self, upload_id, token, name, size, md5, buffer_size, account_id=0):
        self.upload_id = upload_id
        self.token = token
        self.name = name
        self.size = size
        self.md5 = md5.upper()            # of the whole file, as announced; "" when not known
        self.buffer_size = buffer_size
        self.account_id = account_id
        self.data = bytearray()
        self.chunks = 0
        self.file_id = None               # set once completed
        self.cancelled = False

    def dump(self):
        return {"upload_id": self.upload_id, "token": self.token, "name": self.name, "size": self.size,
                "received": len(self.data), "chunks": self.chunks, "buffer_size": self.buffer_size,
                "md5": hashlib.md5(self.data).hexdigest().upper(), "file_id": self.file_id,
                "cancelled": self.cancelled}


class Model:
    """All state behind one lock; handlers take it through `with model.lock`."""

    def __init__(self, session_seconds=3600.0):
        self.lock = threading.RLock()
        self.session_seconds = session_seconds
        self.title_configuration = dict(DEFAULT_TITLE_CONFIGURATION)
        self.accounts = {}                # account id -> Account
        self.sessions = {}                # token -> Session
        self.games = {}                   # game id -> Game
        self.cancelled_games = {}         # game id -> Game, games their host cancelled
        self.quick_start_queue = []       # player ids, in arrival order
        self.tournaments = {}             # tournament id -> dict of its fields
        self.achievements = {}            # title id -> list of achievement definitions (dicts)
        self.player_achievements = {}     # player id -> list of achievement records (dicts)
        self.uploads = {}                 # upload id -> Upload
        self.files = {}                   # file id -> {"name", "data", "origin"}
        self.saved_games = {}             # saved-game id -> dict
        self.connections = set()          # connection GUIDs named by ConnectionKeepAlive
        self.error_reports = []           # LogError requests received (FileID, ErrorDumpURL)
        self.servers = []                 # GetServerList entries (dicts of Address, Port...)
        self.social = new_social_state()  # friends, chat rooms, online status, IP location...
        self.applications = {}            # title id -> application information (ops/application.py)
        self._next = {"account": 1000, "player": 5000, "game": 700, "file": 1, "upload": 1, "save": 1}

    def next_id(self, kind):
        with self.lock:
            self._next[kind] += 1
            return self._next[kind]

    # Accounts and players ---------------------------------------------------------------

    def add_account(self, login, password, email="", username="", players=(), account_id=None):
        with self.lock:
            account = Account(account_id or self.next_id("account"), login, password, email, username)
            for p in players:
                account.players.append(Player(int(p.get("PlayerID") or self.next_id("player")),
                                              p.get("PlayerName", login),
                                              bool(p.get("DefaultPlayer", False)),
                                              p.get("PlayerData", ""), int(p.get("TitleID", 0)),
                                              {k: v for k, v in p.items() if k not in (
                                                  "PlayerID", "PlayerName", "DefaultPlayer", "PlayerData", "TitleID")}))
            self.accounts[account.account_id] = account
            return account

    def find_account(self, login):
        """Login names are matched without regard to letter case."""
        with self.lock:
            for account in self.accounts.values():
                if account.login.casefold() == login.casefold():
                    return account
            return None

    def player_of(self, account, player_id):
        for p in account.players:
            if p.player_id == player_id:
                return p
        raise ServiceError(CODE_NO_SUCH_PLAYER, "Player %d is not a player of this account." % player_id)

    # Sessions -----------------------------------------------------------------------------

    def open_session(self, account):
        with self.lock:
            token = secrets.token_hex(16)
            session = Session(token, account, time.monotonic() + self.session_seconds)
            self.sessions[token] = session
            return session

    def session(self, token, connection_id=""):
        """The live session of a token; refuses a missing, unknown or expired one."""
        with self.lock:
            session = self.sessions.get(token or "")
            if session is None:
                raise ServiceError(CODE_NO_SESSION, "The session is not valid. Please log in.")
            if time.monotonic() >= session.expires_at:
                raise ServiceError(CODE_TOKEN_EXPIRED, "The session token has expired.")
            if connection_id and connection_id not in session.connection_ids:
                session.connection_ids.append(connection_id)
            return session

    def expire(self, token=None, login=None):
        """Makes sessions expire now; returns how many."""
        with self.lock:
            count = 0
            for session in self.sessions.values():
                if session.token == token or (login and session.account.login.casefold() == login.casefold()):
                    session.expires_at = time.monotonic()
                    count += 1
            return count

    def renew(self, session):
        with self.lock:
            del self.sessions[session.token]
            session.token = secrets.token_hex(16)
            session.expires_at = time.monotonic() + self.session_seconds
            self.sessions[session.token] = session
            return session

    def close_session(self, session):
        with self.lock:
            self.sessions.pop(session.token, None)

    # Games ----------------------------------------------------------------------------------

    def game(self, game_id):
        with self.lock:
            game = self.games.get(game_id)
            if game is None:
                raise ServiceError(CODE_NO_SUCH_GAME, "Game %d does not exist." % game_id)
            return game

    def require_host(self, game, player_id):
        if game.host_player_id != player_id:
            raise ServiceError(CODE_NOT_HOST, "Only the host of game %d may do this." % game.game_id)

    def require_access(self, game, player_id, password=""):
        if game.private and player_id not in game.player_ids and password != game.password:
            raise ServiceError(CODE_NO_GAME_ACCESS, "Sorry, you do not have access to this game.")

    def add_game(self, **fields):
        with self.lock:
            game = Game(fields.pop("GameID", None) or self.next_id("game"),
                        int(fields.pop("HostPlayerID", 0)), fields.pop("GameName", ""),
                        bool(fields.pop("Private", False)), fields.pop("Password", ""),
                        int(fields.pop("GameStateID", 0)), int(fields.pop("MaxPlayers", 2)))
            for player_id in fields.pop("PlayerIDs", []):
                if int(player_id) not in game.player_ids:
                    game.player_ids.append(int(player_id))
            game.extra.update(fields)
            # With the title configuration's "GameGUIDs" switch every new game gets a unique
            # identifier made from its id (off by default: most tests expect none).
            if self.title_configuration.get("GameGUIDs") and not game.extra.get("GameGUID"):
                game.extra["GameGUID"] = "6A1C0000-0000-4000-8000-%012X" % game.game_id
            self.games[game.game_id] = game
            return game

    # Uploads and files ------------------------------------------------------------------------

    def open_upload(self, name, size, md5="", buffer_size=102400, account_id=0):
        with self.lock:
            upload = Upload(self.next_id("upload"), secrets.token_hex(12), name, size, md5,
                            buffer_size, account_id)
            self.uploads[upload.upload_id] = upload
            return upload

    def complete_upload(self, upload):
        """Turns a fully received upload into a file; returns the file id."""
        with self.lock:
            if upload.file_id is None:
                upload.file_id = self.add_file(upload.name, bytes(upload.data))
            return upload.file_id

    def add_file(self, name, data):
        with self.lock:
            file_id = self.next_id("file")
            self.files[file_id] = {"name": name, "data": data}
            return file_id

    # Seeding and dumping ----------------------------------------------------------------------

    def seed(self, spec):
        """Adds what a control request describes; returns the ids given out."""
        out = {"accounts": [], "games": []}
        with self.lock:
            if "session_seconds" in spec:
                self.session_seconds = float(spec["session_seconds"])
            self.title_configuration.update(spec.get("title_configuration", {}))
            for a in spec.get("accounts", []):
                account = self.add_account(a["login"], a.get("password", ""), a.get("email", ""),
                                           a.get("username", ""), a.get("players", []), a.get("account_id"))
                out["accounts"].append({"account_id": account.account_id,
                                        "players": [p.player_id for p in account.players]})
            for g in spec.get("games", []):
                out["games"].append(self.add_game(**dict(g)).game_id)
            for t in spec.get("tournaments", []):
                self.tournaments[int(t["TournamentID"])] = dict(t)
            for title, defs in spec.get("achievements", {}).items():
                self.achievements.setdefault(int(title), []).extend(defs)
            self.servers.extend(dict(server) for server in spec.get("servers", []))
            seed_social(self.social, spec.get("social", {}))
            for title, info in spec.get("applications", {}).items():
                self.applications[int(title)] = dict(info)
            for s in spec.get("saved_games", []):
                self.saved_games[int(s.get("SavedGameID") or self.next_id("save"))] = dict(s)
        return out

    def dump(self):
        with self.lock:
            return {
                "title_configuration": self.title_configuration,
                "accounts": [a.dump() for a in self.accounts.values()],
                "sessions": [s.dump() for s in self.sessions.values()],
                "games": [g.dump() for g in self.games.values()],
                "cancelled_games": [g.dump() for g in self.cancelled_games.values()],
                "quick_start_queue": list(self.quick_start_queue),
                "tournaments": list(self.tournaments.values()),
                "achievements": {str(k): v for k, v in self.achievements.items()},
                "player_achievements": {str(k): v for k, v in self.player_achievements.items()},
                "uploads": [u.dump() for u in self.uploads.values()],
                "files": [{"file_id": k, "name": v["name"], "size": len(v["data"])} for k, v in self.files.items()],
                "saved_games": list(self.saved_games.values()),
                "connections": sorted(self.connections),
                "error_reports": list(self.error_reports),
                "social": dump_social(self.social),
                "servers": list(self.servers),
                "applications": {str(k): v for k, v in self.applications.items()},
            }


def new_social_state():
    """The friends service's state: per-account friends, profiles and online status; chat rooms
    with their messages; the IP location answered to everyone; the title's additional content."""
    return {"friends": {}, "profiles": {}, "online": {}, "chat_rooms": [], "messages": {},
            "ip_location": {}, "additional_content": [], "friends_frequency": None,
            "chat_frequency": None, "message_frequency": None, "next_message": 1}


def seed_social(social, spec):
    """`friends` {account id: [Friend fields]}, `profiles` {account id: {Location, CurrentTitle,
    MyTitles}}, `chat_rooms` [ChatRoom fields], `messages` {room id: [{AccountID, AccountName,
    MessageText, PostDate}]}, `ip_location` {City...}, `additional_content` [Content fields], and
    the three frequencies."""
    for account, friends in spec.get("friends", {}).items():
        social["friends"].setdefault(int(account), []).extend(dict(f) for f in friends)
    for account, profile in spec.get("profiles", {}).items():
        social["profiles"][int(account)] = dict(profile)
    social["chat_rooms"].extend(dict(r) for r in spec.get("chat_rooms", []))
    for room, messages in spec.get("messages", {}).items():
        social["messages"].setdefault(str(room), []).extend(dict(m) for m in messages)
    social["ip_location"].update(spec.get("ip_location", {}))
    social["additional_content"].extend(dict(c) for c in spec.get("additional_content", []))
    for key in ("friends_frequency", "chat_frequency", "message_frequency"):
        if key in spec:
            social[key] = spec[key]


def dump_social(social):
    out = dict(social)
    out["friends"] = {str(k): v for k, v in social["friends"].items()}
    out["profiles"] = {str(k): v for k, v in social["profiles"].items()}
    out["online"] = {str(k): v for k, v in social["online"].items()}
    return out

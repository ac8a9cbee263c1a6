"""Session operations: Login."""
from ..legacycipher import CipherError, decipher
from ..model import CODE_LOGIN_REFUSED, CODE_NO_SESSION
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import Bool, Int, Shape, Text, envelope

LOGIN = Shape("Login", 2, envelope("Demo", "ID", "TitleID", "Token", "LoginID", "Password", "Client") + [
    Int("SecurityMode"),
    Text("Version"),
    Text("InstalledVersion"),
    Bool("AutoCreateDefaultPlayer"),
    Int("DirectConnectListenerPort"),
])


@operation(LOGIN)
def login(context, request):
    login_id = request.text("LoginID")
    password = request.text("Password")
    if request.int("SecurityMode") == 1:
        # Both texts come enciphered with the remembered-login cipher.
        service = context.service
        try:
            login_id = decipher(login_id, service.cipher_key, service.cipher_iv) if login_id else ""
            password = decipher(password, service.cipher_key, service.cipher_iv) if password else ""
        except CipherError as e:
            context.record_error("Login with SecurityMode 1: the login cannot be deciphered (%s)" % e)
            raise ServiceError(CODE_LOGIN_REFUSED, "The login cannot be read.") from None
    model = context.model
    with model.lock:
        account = model.find_account(login_id) if login_id else None
        if account is None or account.password != password:
            raise ServiceError(CODE_LOGIN_REFUSED, "Invalid user name or password.")
        session = model.open_session(account)
        if request.text("ID"):
            session.connection_ids.append(request.text("ID"))
        title_id = request.int("TitleID")
        config = model.title_configuration
        fields = [
            ("Token", session.token),
            ("TitleConfiguration", [(k, config[k]) for k in
                                    ("RefreshLoginFrequency", "ConnectFrequency", "NewsRssURL",
                                     "MaximumPlayersPerAccount") if config.get(k) not in (None, "")]),
            ("Email", account.email or None),
            ("UserName", account.username or None),
            ("Players", [("Player", [(k, (v or title_id) if k == "TitleID" else v) for k, v in p.fields()])
                         for p in account.players] or None),
        ]
        if account.avatar is not None:
            fields.append(("AvatarImageURL", context.file_url(account.avatar)))
        default = [p for p in account.players if p.default]
        session.player_id = (default[-1] if default else account.players[0]).player_id if account.players else 0
    return Reply(fields)


# The session operations after Login: LoginID and Password stand in both, Password as CDATA.
_SESSION_RENEWAL = envelope("Demo", "ID", "TitleID", "Token", "LoginID", "Password", "Client", "Version",
                            "InstalledVersion", "PlayerID")
REFRESH_LOGON_TOKEN = Shape("RefreshLogonToken", 2, list(_SESSION_RENEWAL))
LOGOFF_PLAYER = Shape("LogoffPlayer", 2, list(_SESSION_RENEWAL))


def _account_of_login(model, request, service=None):
    """The account of the request's LoginID and Password: plain texts, or (for a client that
    logged in with SecurityMode 1) the enciphered texts of the login."""
    login_id, password = request.text("LoginID"), request.text("Password")
    account = model.find_account(login_id) if login_id else None
    if (account is None or account.password != password) and service is not None and login_id and password:
        try:
            login_id = decipher(login_id, service.cipher_key, service.cipher_iv)
            password = decipher(password, service.cipher_key, service.cipher_iv)
            account = model.find_account(login_id)
        except CipherError:
            account = None
    if account is None or account.password != password:
        raise ServiceError(CODE_LOGIN_REFUSED, "Invalid user name or password.")
    return account


@operation(REFRESH_LOGON_TOKEN)
def refresh_logon_token(context, request):
    """A new token for the session of the request's token (expired or not), else a new session."""
    model = context.model
    with model.lock:
        account = _account_of_login(model, request, context.service)
        session = model.sessions.get(request.text("Token"))
        if session is not None and session.account is account:
            session = model.renew(session)
        else:
            session = model.open_session(account)
        if request.text("ID") and request.text("ID") not in session.connection_ids:
            session.connection_ids.append(request.text("ID"))
        return Reply([("Token", session.token)])


@operation(LOGOFF_PLAYER)
def logoff_player(context, request):
    model = context.model
    with model.lock:
        session = model.sessions.get(request.text("Token"))
        if session is None:
            raise ServiceError(CODE_NO_SESSION, "The session is not valid.")
        model.close_session(session)
    return Reply([])

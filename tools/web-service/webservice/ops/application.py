"""Application information (GetApplicationInfo) and the operations a program uses before the
user has an account: CheckUserName and CreateAccount."""
from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import Bool, Cdata, Empty, Int, Shape, Text, envelope

CODE_NAME_TAKEN = 5011        # the user name belongs to an account already
CODE_ACCOUNT_INCOMPLETE = 5012  # a user name, password or e-mail address is missing

GET_APPLICATION_INFO = Shape("GetApplicationInfo", 3, envelope("Demo", "ID", "TitleID") + [
    Int("ServerType"),
    Int("ProductionType"),
    Bool("GetAllVersions"),
])
_ACCOUNT_ENVELOPE = envelope("ID", "Version", "InstalledVersion", "Token")
CHECK_USER_NAME = Shape("CheckUserName", 57, _ACCOUNT_ENVELOPE + [Text("UserName")])
CREATE_ACCOUNT = Shape("CreateAccount", 58, _ACCOUNT_ENVELOPE + [
    Text("FirstName"), Text("LastName"), Text("UserName"), Text("Email"), Cdata("Password"), Empty("OSInfo"),
])


def _version_fields(version):
    return [(k, version[k]) for k in ("Major", "Minor", "Revision", "ServerType", "ProductionType") if k in version]


@operation(GET_APPLICATION_INFO)
def get_application_info(context, request):
    """The seeded information of the request's title; a title nobody seeded has its keys and no
    versions."""
    model = context.model
    title_id = request.int("TitleID")
    with model.lock:
        info = dict(model.applications.get(title_id, {}))
    data = [
        ("NetworkRegistryKey", info.get("NetworkRegistryKey", "Network")),
        ("RegistryKey", info.get("RegistryKey", "Title%d" % title_id)),
    ]
    versions = [("Ver", _version_fields(v)) for v in info.get("Versions", [])]
    return Reply([("ApplicationData", data), ("Versions", versions or None)])


def _name_taken(model, name):
    folded = name.casefold()
    return any(a.login.casefold() == folded or a.username.casefold() == folded for a in model.accounts.values())


@operation(CHECK_USER_NAME)
def check_user_name(context, request):
    name = request.text("UserName")
    if not name:
        raise ServiceError(CODE_ACCOUNT_INCOMPLETE, "A user name is required.")
    with context.model.lock:
        if _name_taken(context.model, name):
            raise ServiceError(CODE_NAME_TAKEN, "The user name %s is taken." % name)
    return Reply([])


@operation(CREATE_ACCOUNT)
def create_account(context, request):
    name, password, email = request.text("UserName"), request.text("Password"), request.text("Email")
    if not name or not password or not email:
        raise ServiceError(CODE_ACCOUNT_INCOMPLETE, "A user name, a password and an e-mail address are required.")
    model = context.model
    with model.lock:
        if _name_taken(model, name):
            raise ServiceError(CODE_NAME_TAKEN, "The user name %s is taken." % name)
        model.add_account(name, password, email, name)
    return Reply([])

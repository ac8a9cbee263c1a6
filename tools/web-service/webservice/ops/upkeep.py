"""Session upkeep: Disconnect, ConnectionKeepAlive, LogError and GetServerList."""
import uuid

from ..registry import operation
from ..reply import Reply
from ..shapes import Group, Int, Shape, Text, envelope

DISCONNECT = Shape("Disconnect", 69, envelope("Demo", "InstalledVersion", "TitleID", "Token", "Version",
                                              "InstalledVersion", "ID"))
CONNECTION_KEEP_ALIVE = Shape("ConnectionKeepAlive", 69, envelope("Demo", "TitleID", "Token", "Version",
                                                                  "InstalledVersion", "PlayerID", "ID"))
LOG_ERROR = Shape("LogError", 24, envelope("Demo", "InstalledVersion", "ID", "Token", "TitleID", "PlayerID") + [
    Int("FileID"),
    Text("ErrorDumpURL"),
    Group("ExceptionData", [Int("BuildNumber"), Text("ExceptionMessage"), Text("ExceptionType"), Text("Misc"),
                            Text("ModuleName"), Text("OS"), Text("SubExceptionMessage"), Text("SubExceptionType"),
                            Text("UserEmail"), Text("UserMessage"), Text("Version")]),
])
GET_SERVER_LIST = Shape("GetServerList", 24, envelope("Demo", "InstalledVersion", "ID", "Token", "TitleID"))


@operation(DISCONNECT)
def disconnect(context, request):
    model = context.model
    with model.lock:
        model.connections.discard(request.text("ID"))
    return Reply([])


@operation(CONNECTION_KEEP_ALIVE)
def connection_keep_alive(context, request):
    """Names a connection GUID (the request's, or a new one) and the keep-alive interval."""
    model = context.model
    with model.lock:
        guid = request.text("ID") or str(uuid.uuid4()).upper()
        model.connections.add(guid)
        frequency = model.title_configuration.get("ConnectFrequency")
    return Reply([("ID", guid), ("ConnectFrequency", frequency if frequency not in (None, "") else None)])


@operation(LOG_ERROR)
def log_error(context, request):
    model = context.model
    with model.lock:
        model.error_reports.append({"FileID": request.int("FileID"), "ErrorDumpURL": request.text("ErrorDumpURL")})
    return Reply([])


@operation(GET_SERVER_LIST)
def get_server_list(context, request):
    context.session(request)
    model = context.model
    with model.lock:
        servers = [("Server", [(k, v) for k, v in s.items()]) for s in model.servers]
    return Reply([("Servers", servers)])

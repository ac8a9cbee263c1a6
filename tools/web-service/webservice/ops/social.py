"""Account, friends and chat operations of the friends service, GetAdditionalContent of the
main service and GetIPLocation of the IP service."""
import time

from ..registry import operation
from ..reply import Reply, ServiceError
from ..shapes import (DEMO_INSTALLED_ID_TOKEN, ENDPOINT_FRIENDS, ENDPOINT_IP, INSTALLED_DEMO_ID_TOKEN, Cdata, Int,
                      Int64, Shape, Text, envelope)

CODE_NO_SUCH_ACCOUNT = 5007     # a friend named by a name or id the service does not know

_ENVELOPE = envelope(*DEMO_INSTALLED_ID_TOKEN)

GET_ACCOUNT_PROFILE = Shape("GetAccountProfile", 41, _ENVELOPE + [Int("AccountID", optional=True)],
                            endpoint=ENDPOINT_FRIENDS)
GET_ADDITIONAL_CONTENT = Shape("GetAdditionalContent", 56, _ENVELOPE + [Int("PlayerID"), Int("TitleID")])
GET_FRIENDS_LIST = Shape("GetFriendsList", 42, _ENVELOPE + [Int("FriendState")], endpoint=ENDPOINT_FRIENDS)
ADD_FRIEND = Shape("AddFriend", 43, _ENVELOPE + [Text("FriendAccountName"), Int("FriendAccountID", optional=True),
                                                 Text("Message")], endpoint=ENDPOINT_FRIENDS)
REMOVE_FRIEND = Shape("RemoveFriend", 44, _ENVELOPE + [Text("FriendAccountName"),
                                                       Int("FriendAccountID", optional=True)],
                      endpoint=ENDPOINT_FRIENDS)
APPROVE_FRIEND = Shape("ApproveFriend", 44, _ENVELOPE + [Int("FriendAccountID")], endpoint=ENDPOINT_FRIENDS)
# RejectFriend alone of the friend operations sends InstalledVersion before Demo.
REJECT_FRIEND = Shape("RejectFriend", 44, envelope(*INSTALLED_DEMO_ID_TOKEN) + [Int("FriendAccountID")],
                      endpoint=ENDPOINT_FRIENDS)
GET_CHAT_ROOM_LIST = Shape("GetChatRoomList", 45, list(_ENVELOPE), endpoint=ENDPOINT_FRIENDS)
# One request for both posting forms: a room id or a recipient.
POST_CHAT_MESSAGE = Shape("PostChatMessage", 44, _ENVELOPE + [Text("ChatRoomID"), Text("Recipient"),
                                                              Cdata("MessageText")], endpoint=ENDPOINT_FRIENDS)
GET_CHAT_MESSAGE_DATA = Shape("GetChatMessageData", 47, _ENVELOPE + [Text("ChatRoomID")], endpoint=ENDPOINT_FRIENDS)
UPDATE_ONLINE_STATUS = Shape("UpdateOnlineStatus", 52, _ENVELOPE + [
    Int("TitleID", optional=True), Int64("GameHashID", optional=True), Int("OnlineStatusID"), Text("StatusMessage"),
], endpoint=ENDPOINT_FRIENDS)
GET_IP_LOCATION = Shape("GetIPLocation", 50, [], endpoint=ENDPOINT_IP)


def _account_by(model, name="", account_id=0):
    for account in model.accounts.values():
        if (account_id and account.account_id == account_id) or (name and account.username == name):
            return account
    raise ServiceError(CODE_NO_SUCH_ACCOUNT, "No such account.")


def _title(fields):
    """A title element's fields: the numbers and name, then its type and launch-command lists."""
    out = [(k, v) for k, v in fields.items() if k not in ("TitleTypes", "LaunchCommands")]
    if fields.get("TitleTypes"):
        out.append(("TitleTypes", [("TitleType", list(t.items())) for t in fields["TitleTypes"]]))
    if fields.get("LaunchCommands"):
        out.append(("LaunchCommands", [("LaunchCommand", list(c.items())) for c in fields["LaunchCommands"]]))
    return out


def _friend(fields):
    """A friend element's fields; its "CurrentTitle", when seeded, as a title element."""
    return [(k, _title(v) if k == "CurrentTitle" else v) for k, v in fields.items()]


@operation(GET_ACCOUNT_PROFILE)
def get_account_profile(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        wanted = request.int("AccountID") if request.has("AccountID") else 0
        account = session.account if wanted == 0 else model.accounts.get(wanted)
        if account is None:
            return Reply([])          # no Account element: nothing to read
        profile = model.social["profiles"].get(account.account_id, {})
        fields = [("AccountID", account.account_id), ("AccountName", account.username),
                  ("AvatarImageURL", context.file_url(account.avatar) if account.avatar is not None else None),
                  ("Location", profile.get("Location") or None)]
        if profile.get("CurrentTitle"):
            fields.append(("CurrentTitle", _title(profile["CurrentTitle"])))
        if profile.get("MyTitles"):
            fields.append(("MyTitles", [("MyTitle", _title(t)) for t in profile["MyTitles"]]))
    return Reply([("Account", fields)])


@operation(GET_ADDITIONAL_CONTENT)
def get_additional_content(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        items = [("Content", list(c.items())) for c in model.social["additional_content"]]
    return Reply([("ContentList", items)])


@operation(GET_FRIENDS_LIST)
def get_friends_list(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        state = request.int("FriendState")
        friends = [f for f in model.social["friends"].get(session.account.account_id, [])
                   if int(f.get("FriendState", 2)) == state]
        frequency = model.social["friends_frequency"]
    return Reply([("UpdateFriendsListFrequency", frequency),
                  ("Friends", [("Friend", _friend(f)) for f in friends])])


@operation(ADD_FRIEND)
def add_friend(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        other = _account_by(model, request.text("FriendAccountName"), request.int("FriendAccountID"))
        mine = model.social["friends"].setdefault(session.account.account_id, [])
        if not any(int(f["AccountID"]) == other.account_id for f in mine):
            mine.append({"AccountID": other.account_id, "AccountName": other.username, "FriendState": 1})
        theirs = model.social["friends"].setdefault(other.account_id, [])
        if not any(int(f["AccountID"]) == session.account.account_id for f in theirs):
            theirs.append({"AccountID": session.account.account_id, "AccountName": session.account.username,
                           "FriendState": 0, "Message": request.text("Message")})
    return Reply([])


def _drop_friend(model, account_id, friend_id):
    friends = model.social["friends"].get(account_id, [])
    friends[:] = [f for f in friends if int(f["AccountID"]) != friend_id]


@operation(REMOVE_FRIEND)
def remove_friend(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        other = _account_by(model, request.text("FriendAccountName"), request.int("FriendAccountID"))
        _drop_friend(model, session.account.account_id, other.account_id)
        _drop_friend(model, other.account_id, session.account.account_id)
    return Reply([])


@operation(APPROVE_FRIEND)
def approve_friend(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        friend_id = request.int("FriendAccountID")
        for account_id, other_id in ((session.account.account_id, friend_id), (friend_id, session.account.account_id)):
            for f in model.social["friends"].get(account_id, []):
                if int(f["AccountID"]) == other_id:
                    f["FriendState"] = 2
    return Reply([])


@operation(REJECT_FRIEND)
def reject_friend(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        _drop_friend(model, session.account.account_id, request.int("FriendAccountID"))
    return Reply([])


@operation(GET_CHAT_ROOM_LIST)
def get_chat_room_list(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        rooms = [("ChatRoom", list(r.items())) for r in model.social["chat_rooms"]]
        frequency = model.social["chat_frequency"]
    return Reply([("UpdateChatListFrequency", frequency), ("ChatRooms", rooms)])


def _message_data(model, room_id):
    messages = model.social["messages"].get(room_id, [])
    return ("MessageData", [("LastReadDate", messages[-1]["PostDate"] if messages else None),
                            ("Messages", [("Message", [("PostDate", m["PostDate"]), ("MessageText", m["MessageText"]),
                                                       ("Author", [("AccountID", m["AccountID"]),
                                                                   ("AccountName", m["AccountName"])])])
                                          for m in messages])])


@operation(POST_CHAT_MESSAGE)
def post_chat_message(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        room_id, recipient = request.text("ChatRoomID"), request.text("Recipient")
        if bool(room_id) == bool(recipient):
            context.record_error("PostChatMessage: exactly one of ChatRoomID and Recipient must be given")
            raise ServiceError(CODE_NO_SUCH_ACCOUNT, "Name a room or a recipient.")
        if recipient:
            other = _account_by(model, recipient)
            room_id = "direct-%d-%d" % tuple(sorted((session.account.account_id, other.account_id)))
        room = next((r for r in model.social["chat_rooms"] if r.get("ChatRoomID") == room_id), None)
        if room is None:
            room = {"ChatRoomID": room_id, "OwnerID": session.account.account_id, "Title": recipient or room_id}
            model.social["chat_rooms"].append(room)
        if request.has("MessageText"):
            stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime())
            model.social["messages"].setdefault(room_id, []).append(
                {"AccountID": session.account.account_id, "AccountName": session.account.username,
                 "MessageText": request.text("MessageText"), "PostDate": stamp})
            room.update({"LastPostDate": stamp, "LastAccountID": session.account.account_id,
                         "LastAccountName": session.account.username})
        return Reply([("ChatRoom", list(room.items())), _message_data(model, room_id)])


@operation(GET_CHAT_MESSAGE_DATA)
def get_chat_message_data(context, request):
    model = context.model
    with model.lock:
        context.session(request)
        return Reply([("UpdateChatMessageDataFrequency", model.social["message_frequency"]),
                      _message_data(model, request.text("ChatRoomID"))])


@operation(UPDATE_ONLINE_STATUS)
def update_online_status(context, request):
    model = context.model
    with model.lock:
        session = context.session(request)
        if not request.has("TitleID") and not request.has("GameHashID"):
            context.record_error("UpdateOnlineStatus: neither TitleID nor GameHashID")
        model.social["online"][session.account.account_id] = {
            k: request.text(k) for k in ("TitleID", "GameHashID", "OnlineStatusID", "StatusMessage") if request.has(k)}
    return Reply([])


@operation(GET_IP_LOCATION)
def get_ip_location(context, request):
    model = context.model
    with model.lock:
        location = dict(model.social["ip_location"])
    return Reply([("IPData", [(k, location.get(k)) for k in ("City", "CountryLong", "CountryShort", "IPAddress",
                                                              "ISP", "Region", "Latitude", "Longitude")])])

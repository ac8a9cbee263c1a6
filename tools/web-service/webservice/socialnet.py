"""The social network's OAuth-style dialog and graph interface, the maker's two pages that receive
the network's redirect and hand the code to the game, and the XML-RPC "Version" answer (also on a
plain-HTTP port of its own), for the game's snapshot-posting tests.

Control `social` seeds and steers it: app_id, app_secret, user_id, version, refuse (the next
dialogs refuse), fail (step -> mode, see FAIL_MODES; "<step>_count" uses it up after that many
requests), delay (step -> seconds before the answer), reset. `social_state` dumps what it holds:
the photos posted (image bytes in Base64, message), codes handed out, requests per step and the
plain port. Steps: dialog, app_token, user_token, me, photos, save, poll, version. The service's
generic faults apply too, keyed "social:<step>".
"""
import base64
import email.parser
import email.policy
import http.server
import json
import secrets
import socketserver
import threading
import time
from urllib.parse import parse_qs, urlencode, urlsplit

from . import registry

FAIL_MODES = {
    "error": "a JSON error object (status 400)",
    "garbage": "a text that is neither JSON nor a token text",
    "no_equals": "a token text without '='",
    "no_id": "JSON without an id",
    "id_number": "JSON whose id is a number",
    "id_object": "JSON whose id is an object",
    "binary": "4096 random bytes",
}

PAGE_SAVE = "/bx2012/savedata.aspx"
PAGE_POLL = "/bx2012/getdata.aspx"
PAGE_VERSION = "/bx2012/version.aspx"
PATHS = {"/dialog/oauth": "dialog", "/oauth/access_token": None, "/me": "me",
         PAGE_SAVE: "save", PAGE_POLL: "poll", PAGE_VERSION: "version"}


def _is_photos(path):
    parts = path.split("/")
    return len(parts) == 3 and parts[0] == "" and parts[1] != "" and parts[2] == "photos"


def _ours(path):
    return path in PATHS or _is_photos(path)


class SocialNetwork:
    def __init__(self, service):
        self.service = service
        self.lock = threading.Lock()
        self.reset()
        self.plain = _PlainServer(("127.0.0.1", 0), _PlainHandler)
        self.plain.social = self
        threading.Thread(target=self.plain.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()

    def reset(self):
        with self.lock:
            self.app_id = ""
            self.app_secret = ""
            self.user_id = "100004217733190"
            self.version = "1.10.33.0"
            self.refuse = 0
            self.fail = {}
            self.delay = {}
            self.codes = {}          # code -> redirect URI, until a user token is given for it
            self.by_state = {}       # state -> code or "-1", until the poll page hands it out
            self.app_tokens = set()
            self.user_tokens = set()
            self.photos = []
            self.counts = {}

    def stop(self):
        self.plain.shutdown()
        self.plain.server_close()

    def steer(self, spec):
        if spec.get("reset"):
            self.reset()
        with self.lock:
            for key in ("app_id", "app_secret", "user_id", "version"):
                if key in spec:
                    setattr(self, key, str(spec[key]))
            if "refuse" in spec:
                self.refuse = int(spec["refuse"])
            for step, mode in dict(spec.get("fail", {})).items():
                if mode is None:
                    self.fail.pop(step, None)
                    continue
                if mode not in FAIL_MODES:
                    raise ValueError("unknown fail mode %r; known: %s" % (mode, ", ".join(sorted(FAIL_MODES))))
                self.fail[step] = [mode, int(spec.get(step + "_count", 1 << 30))]
            for step, seconds in dict(spec.get("delay", {})).items():
                self.delay[step] = float(seconds)
        return {"plain_port": self.plain.server_address[1], "fail_modes": FAIL_MODES}

    def dump(self):
        with self.lock:
            return {"plain_port": self.plain.server_address[1], "photos": list(self.photos),
                    "codes_open": len(self.codes), "states_waiting": sorted(self.by_state),
                    "counts": dict(self.counts), "user_tokens": len(self.user_tokens)}

    def take_failure(self, step):
        with self.lock:
            self.counts[step] = self.counts.get(step, 0) + 1
            entry = self.fail.get(step)
            if not entry:
                return None
            entry[1] -= 1
            if entry[1] <= 0:
                del self.fail[step]
            return entry[0]

    def wait(self, step):
        with self.lock:
            seconds = self.delay.get(step, 0.0)
        if seconds > 0:
            time.sleep(seconds)


def _error(message, kind="OAuthException"):
    return 400, json.dumps({"error": {"message": message, "type": kind, "code": 190}}).encode(), "application/json"


def _failure(mode):
    if mode == "error":
        return _error("Scripted failure")
    if mode == "garbage":
        return 200, b"<html>This is no answer</html>", "text/html"
    if mode == "no_equals":
        return 200, b"access_token", "text/plain"
    if mode == "no_id":
        return 200, b'{"name": "no id here"}', "application/json"
    if mode == "id_number":
        return 200, b'{"id": 12345}', "application/json"
    if mode == "id_object":
        return 200, b'{"id": {"nested": "1"}}', "application/json"
    return 200, secrets.token_bytes(4096), "application/octet-stream"


def _one(query, name):
    values = query.get(name)
    return values[0] if values else None


def _answer(social, step, command, path, query, headers, body):
    """(status, body, content type, extra headers) for one request of the social endpoint."""
    mode = social.take_failure(step)
    social.wait(step)
    if mode:
        return _failure(mode) + ([],)
    if step == "version":
        if command != "POST" or b"<RpcMethod>Version</RpcMethod>" not in body:
            social.service.problems.error("%s %s: not a Version call" % (command, path))
            return 400, b"", "text/plain", []
        with social.lock:
            return 200, ("Version=%s" % social.version).encode(), "text/plain", []
    if step == "dialog":
        redirect, state = _one(query, "redirect_uri"), _one(query, "state")
        with social.lock:
            known = _one(query, "client_id") == social.app_id and social.app_id
            refuse = social.refuse > 0
            if refuse:
                social.refuse -= 1
        if not known or not redirect or not state:
            return _error("Invalid dialog request")[:3] + ([],)
        if refuse:
            target = redirect + "?" + urlencode({"error": "access_denied", "error_reason": "user_denied",
                                                 "state": state})
        else:
            code = secrets.token_urlsafe(24)
            with social.lock:
                social.codes[code] = redirect
            target = redirect + "?" + urlencode({"code": code, "state": state})
        return 302, b"", "text/html", [("Location", target)]
    if step == "save":
        state = _one(query, "state")
        if not state:
            return 400, b"<html>No state</html>", "text/html", []
        value = _one(query, "code") or "-1"
        with social.lock:
            social.by_state[state] = value
        return 200, b"<html>You may close this window.</html>", "text/html", []
    if step == "poll":
        state = _one(query, "state") or ""
        with social.lock:
            value = social.by_state.pop(state, "-2")
        return 200, value.encode(), "text/plain", []
    if step == "app_token" or step == "user_token":
        with social.lock:
            identity = (social.app_id and _one(query, "client_id") == social.app_id
                        and _one(query, "client_secret") == social.app_secret)
            if not identity:
                return _error("Error validating client secret.")[:3] + ([],)
            if step == "app_token":
                if _one(query, "grant_type") != "client_credentials":
                    return _error("Unsupported grant type")[:3] + ([],)
                token = "%s|%s" % (social.app_id, secrets.token_urlsafe(18))
                social.app_tokens.add(token)
                return 200, ("access_token=" + token).encode(), "text/plain", []
            code = _one(query, "code") or ""
            redirect = social.codes.pop(code, None)
            if redirect is None or redirect != _one(query, "redirect_uri"):
                return _error("Invalid verification code format.")[:3] + ([],)
            token = secrets.token_urlsafe(32)
            social.user_tokens.add(token)
            return 200, ("access_token=%s&expires=5183999" % token).encode(), "text/plain", []
    if step == "me":
        with social.lock:
            if _one(query, "access_token") not in social.user_tokens:
                return _error("Invalid OAuth access token.")[:3] + ([],)
            return 200, json.dumps({"id": social.user_id, "name": "Test Player"}).encode(), "application/json", []
    if step == "photos":
        owner = path.split("/")[1]
        with social.lock:
            if _one(query, "access_token") not in social.user_tokens or owner != social.user_id:
                return _error("Invalid OAuth access token.")[:3] + ([],)
        content_type = headers.get("Content-Type") or ""
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
        image = None
        if message.is_multipart():
            for part in message.iter_parts():
                if part.get_param("name", header="content-disposition") == "image":
                    image = part.get_payload(decode=True)
        if image is None:
            social.service.problems.error("POST %s: no multipart part named image" % path)
            return _error("(#324) Requires upload file")[:3] + ([],)
        with social.lock:
            photo_id = str(10000000 + len(social.photos) + 1)
            social.photos.append({"id": photo_id, "message": _one(query, "message") or "",
                                  "image_base64": base64.b64encode(image).decode(), "owner": owner})
        return 200, json.dumps({"id": photo_id, "post_id": "%s_%s" % (owner, photo_id)}).encode(), "application/json", []
    return 404, b"", "text/plain", []


def _step_of(path, query):
    if _is_photos(path):
        return "photos"
    if path == "/oauth/access_token":
        return "app_token" if _one(query, "grant_type") else "user_token"
    return PATHS[path]


@registry.path_handler(_ours)
def _https(handler, path):
    """A request that reached the HTTPS service on one of this module's paths."""
    body = handler._read_body()
    query = parse_qs(urlsplit(handler.path).query, keep_blank_values=True)
    step = _step_of(path, query)
    handler._entry["operation"] = "social:" + step
    social = handler.service.extensions["social"]
    status, data, content_type, headers = _answer(social, step, handler.command, path, query, handler.headers, body)
    fault = handler.service.steering.take_fault("social:" + step)
    handler._send(status, data, content_type, headers, fault)


class _PlainServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


class _PlainHandler(http.server.BaseHTTPRequestHandler):
    """Plain HTTP: the version page only."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def do_POST(self):
        self.close_connection = True
        length = self.headers.get("Content-Length") or "0"
        body = self.rfile.read(min(int(length), 1 << 20)) if length.isdigit() else b""
        path = urlsplit(self.path).path
        social = self.server.social
        if path != PAGE_VERSION:
            status, data, content_type = 404, b"", "text/plain"
        else:
            status, data, content_type, _ = _answer(social, "version", "POST", path, {}, self.headers, body)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)


@registry.on_start
def _start(service):
    service.extensions["social"] = SocialNetwork(service)


@registry.control("social")
def _c_social(service, spec):
    return service.extensions["social"].steer(spec)


@registry.control("social_state")
def _c_social_state(service, spec):
    return service.extensions["social"].dump()

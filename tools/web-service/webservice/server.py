"""The HTTPS server: TLS per connection, HTTP/1.1 keep-alive, routing of service posts, chunk
uploads, downloads and the JSON control path, with the faults the control path injects."""
import base64
import binascii
import hashlib
import hmac
import json
import os
import re
import socket
import socketserver
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

from . import registry
from .control import FAULTS, Problems, RequestLog, Steering
from .legacycipher import DEFAULT_IV, DEFAULT_KEY
from .model import CODE_UNKNOWN_OPERATION, Model
from .reply import Reply, ServiceError, json_fields, omit_fields, render, set_fields
from .request import Context, Request
from .shapes import ENDPOINT_FRIENDS, ENDPOINT_IP, ENDPOINT_MAIN, check_request
from .xmlreader import RequestError, parse_request

# Endpoint paths, in the letter case the client uses; the "?<appid>=1" query is ignored.
SERVICE_PATHS = {
    "/production/2011-11-09/service.ashx": ENDPOINT_MAIN,
    "/test/2011-11-09/service.ashx": ENDPOINT_MAIN,
    "/demo/2011-11-09/service.ashx": ENDPOINT_MAIN,
    "/production/2011-11-09/friends.ashx": ENDPOINT_FRIENDS,
    "/test/2011-11-09/friends.ashx": ENDPOINT_FRIENDS,
    "/demo/2011-11-09/Friends.ashx": ENDPOINT_FRIENDS,
    "/production/2011-11-09/ipservice.ashx": ENDPOINT_IP,
    "/demo/2011-11-09/IPService.ashx": ENDPOINT_IP,
}
UPLOAD_PREFIX = "/upload/"
FILES_PREFIX = "/files/"
CONTROL_PREFIX = "/control/"

_RANGE = re.compile(r"bytes ([0-9]+)-([0-9]+)/([0-9]+)\Z")
_HTML = "<html><head><title>%d %s</title></head><body><h1>%d %s</h1></body></html>\n"


class Config:
    def __init__(self, **kw):
        self.host = kw.get("host", "127.0.0.1")
        self.port = kw.get("port", 0)
        self.cert = kw["cert"]
        self.key = kw["key"]
        self.control_key = kw.get("control_key", "")
        self.max_request_bytes = kw.get("max_request_bytes", 16 << 20)
        self.io_timeout = kw.get("io_timeout", 20.0)
        self.session_seconds = kw.get("session_seconds", 3600.0)
        self.cipher_key = kw.get("cipher_key", DEFAULT_KEY)
        self.cipher_iv = kw.get("cipher_iv", DEFAULT_IV)


class BadInput(Exception):
    """A request the service cannot take; answered 400 after the error is recorded."""


class Service:
    def __init__(self, config):
        self.config = config
        self.model = Model(config.session_seconds)
        self.steering = Steering()
        self.problems = Problems()
        self.log = RequestLog()
        self.cipher_key = config.cipher_key
        self.cipher_iv = config.cipher_iv
        self.auth = None                  # {"user", "password", "scopes"} while 401 is armed
        self.second_origin_for = set()    # "files", "upload": URLs handed out name localhost
        self.tls_failures = 0
        self._lock = threading.Lock()
        registry.load_all()
        self.extensions = {}
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        # A client that half-closes its connection without ending TLS is still answered: the
        # library treats such an end as fatal, sends an alert and can write no more, so a short
        # body would go unanswered. Bodies are checked against their length all the same.
        context.options |= getattr(ssl, "OP_IGNORE_UNEXPECTED_EOF", 0)
        context.load_cert_chain(config.cert, config.key)
        self.tls = context
        self.httpd = _TlsServer((config.host, config.port), _Handler, self)
        self.port = self.httpd.server_address[1]
        registry.start_extensions(self)

    def origin(self, second=False):
        return "https://%s:%d" % ("localhost" if second else "127.0.0.1", self.port)

    def file_url(self, file_id, second=None):
        if second is None:
            second = "files" in self.second_origin_for
        return "%s%s%d" % (self.origin(second), FILES_PREFIX, file_id)

    def upload_url(self, upload):
        return "%s%s%d" % (self.origin("upload" in self.second_origin_for), UPLOAD_PREFIX, upload.upload_id)

    def serve_forever(self):
        self.httpd.serve_forever(poll_interval=0.05)

    def start_in_thread(self):
        thread = threading.Thread(target=self.serve_forever, daemon=True)
        thread.start()
        return thread

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        for extension in self.extensions.values():
            extension.stop()

    def note_tls_failure(self):
        with self._lock:
            self.tls_failures += 1


class _TlsServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, address, handler, service):
        self.service = service
        super().__init__(address, handler)

    def server_bind(self):
        # Binds without the reverse name look-up of HTTPServer.server_bind, which can stall.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, bounded by the time-out, so a
        # client that never completes it holds up nobody else.
        request.settimeout(self.service.config.io_timeout)
        try:
            tls = self.service.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            self.service.note_tls_failure()
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # A connection's failure is the client's business; the server goes on.
        pass


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in separate writes; without this a kept-alive client waits for
    # its delayed acknowledgement on every reply.
    disable_nagle_algorithm = True

    def version_string(self):
        return "bx-test-service"

    @property
    def service(self):
        return self.server.service

    def setup(self):
        self.timeout = self.service.config.io_timeout
        super().setup()

    def log_message(self, *_):
        pass

    def send_error(self, code, message=None, explain=None):
        # Only the request-line and header reader of http.server calls this: a malformed
        # request, an overlong line, too many headers.
        self.service.problems.error("request refused before routing: %d %s" % (code, message or ""))
        self.close_connection = True
        super().send_error(code, message, explain)

    # Requests -------------------------------------------------------------------------------

    def handle_expect_100(self):
        length = self.headers.get("Content-Length", "")
        if length.isdigit() and int(length) > self.service.config.max_request_bytes:
            self._entry = None
            self._bad_input("Content-Length %s is over the limit of %d bytes"
                            % (length, self.service.config.max_request_bytes), log_entry=True)
            return False
        return super().handle_expect_100()

    def do_POST(self):
        self._route()

    def do_GET(self):
        self._route()

    def do_PUT(self):
        self._route()

    def do_HEAD(self):
        self._route()

    def do_DELETE(self):
        self._route()

    def _route(self):
        path = urlsplit(self.path).path
        if path.startswith(CONTROL_PREFIX):
            return self._control(path[len(CONTROL_PREFIX):])
        self._entry = self._begin_log(path)
        try:
            if path in SERVICE_PATHS:
                scope = "service"
            elif path.startswith(UPLOAD_PREFIX):
                scope = "upload"
            elif path.startswith(FILES_PREFIX):
                scope = "files"
            elif registry.find_path_handler(path):
                return registry.find_path_handler(path)(self, path)
            else:
                self._read_body()
                self.service.problems.error("%s %s: no such path" % (self.command, self.path))
                return self._send_status(404)
            if not self._authorized(scope):
                self._read_body_quietly()
                return self._send_status(401)
            if scope == "service":
                if self.command != "POST":
                    self.service.problems.error("%s %s: the service takes only POST" % (self.command, self.path))
                    return self._send_status(405)
                return self._service_post(SERVICE_PATHS[path])
            if scope == "upload":
                if self.command != "POST":
                    self._read_body()
                    self.service.problems.error("%s %s: uploads take only POST" % (self.command, self.path))
                    return self._send_status(405)
                return self._upload(path[len(UPLOAD_PREFIX):])
            if self.command not in ("GET", "HEAD"):
                self._read_body()
                self.service.problems.error("%s %s: downloads take only GET and HEAD" % (self.command, self.path))
                return self._send_status(405)
            return self._download(path[len(FILES_PREFIX):])
        except BadInput as e:
            self._bad_input(str(e))
        except (ssl.SSLEOFError, ConnectionResetError, BrokenPipeError):
            # The client went away in the middle of its request (its program ended or it gave up
            # waiting): nothing of the service failed and nobody is left to answer.
            self.close_connection = True
        except Exception as e:  # noqa: BLE001 - a fault of the service must not end the connection unanswered
            self.service.problems.error("%s %s: the service failed: %s: %s"
                                        % (self.command, self.path, type(e).__name__, e))
            self.close_connection = True
            try:
                self._send(500, self._html(500), "text/html", [])
            except OSError:
                pass

    def _begin_log(self, path):
        headers = []
        credentials = None
        for name, value in self.headers.items():
            if name.lower() == "authorization":
                scheme, _, rest = value.partition(" ")
                user = ""
                if scheme.lower() == "basic":
                    try:
                        user = base64.b64decode(rest.strip(), validate=True).decode("utf-8", "replace").partition(":")[0]
                    except (binascii.Error, ValueError):
                        user = ""
                credentials = {"scheme": scheme, "user": user, "valid": self._credentials_valid(value)}
                value = scheme + " (not logged)"
            headers.append([name, value])
        host = (self.headers.get("Host") or "").strip()
        origin = "https://" + host if host else ""
        return self.service.log.begin(self.command, self.path, headers, origin, credentials, self.client_address[1])

    def _credentials_valid(self, value):
        auth = self.service.auth
        if not auth:
            return None
        expected = "Basic " + base64.b64encode(("%s:%s" % (auth["user"], auth["password"])).encode()).decode()
        return hmac.compare_digest(value.strip().encode(), expected.encode())

    def _authorized(self, scope):
        auth = self.service.auth
        if not auth or scope not in auth["scopes"]:
            return True
        return self._credentials_valid(self.headers.get("Authorization", "")) is True

    def _read_body(self):
        """The request body, bounded in size and time; BadInput when it cannot be had whole."""
        limit = self.service.config.max_request_bytes
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            return self._read_chunked(limit)
        length = self.headers.get("Content-Length")
        if length is None:
            if self.command in ("POST", "PUT"):
                raise BadInput("no Content-Length")
            return b""
        if not length.strip().isdigit():
            raise BadInput("Content-Length %r is not a number" % length)
        length = int(length)
        if length > limit:
            raise BadInput("Content-Length %d is over the limit of %d bytes" % (length, limit))
        body = bytearray()
        try:
            while len(body) < length:
                piece = self.rfile.read(min(length - len(body), 1 << 16))
                if not piece:
                    break
                body += piece
        except (socket.timeout, TimeoutError):
            raise BadInput("the body stopped after %d of %d bytes (time-out)" % (len(body), length)) from None
        except OSError as e:
            raise BadInput("the connection failed after %d of %d bytes: %s" % (len(body), length, e)) from None
        if len(body) < length:
            raise BadInput("the body ended after %d of %d bytes" % (len(body), length))
        body = bytes(body)
        if self._entry is not None:
            RequestLog.set_body(self._entry, body)
        return body

    def _read_chunked(self, limit):
        body = bytearray()
        try:
            while True:
                line = self.rfile.readline(1024)
                size_text = line.split(b";", 1)[0].strip()
                try:
                    size = int(size_text, 16)
                except ValueError:
                    raise BadInput("bad chunk size line %r" % line[:40]) from None
                if size == 0:
                    while self.rfile.readline(1024).strip():
                        pass
                    break
                if len(body) + size > limit:
                    raise BadInput("chunked body over the limit of %d bytes" % limit)
                piece = self.rfile.read(size)
                if len(piece) < size:
                    raise BadInput("chunked body ended inside a chunk")
                body += piece
                self.rfile.readline(8)
        except (socket.timeout, TimeoutError, OSError) as e:
            raise BadInput("chunked body broke off: %s" % e) from None
        body = bytes(body)
        if self._entry is not None:
            RequestLog.set_body(self._entry, body)
        return body

    def _read_body_quietly(self):
        try:
            self._read_body()
        except BadInput:
            self.close_connection = True

    def _bad_input(self, reason, log_entry=False):
        self.service.problems.error("%s %s: %s" % (self.command, self.path, reason))
        entry = getattr(self, "_entry", None)
        if entry is None and log_entry:
            entry = self._entry = self._begin_log(urlsplit(self.path).path)
        if entry is not None:
            entry["error"] = reason
        self.close_connection = True
        try:
            self._send(400, self._html(400), "text/html", [])
        except OSError:
            pass

    # Service posts ---------------------------------------------------------------------------

    def _service_post(self, endpoint):
        body = self._read_body()
        try:
            document = parse_request(body)
        except RequestError as e:
            raise BadInput("the request is not a request document: %s" % e) from None
        root_name = document.root.name
        op = registry.find_by_root(root_name)
        self._entry["operation"] = op.shape.operation if op else root_name
        seq = self._entry["seq"]
        if op is None:
            self.service.problems.error("request #%d: unknown request root %r" % (seq, root_name))
            response_root = root_name[:-len("Request")] + "Response" if root_name.endswith("Request") else "QPLResponse"
            return self._send_reply(response_root, Reply(code=CODE_UNKNOWN_OPERATION,
                                                         message="Unknown operation %s." % root_name), None)
        shape = op.shape
        for problem in check_request(shape, document, body):
            self.service.problems.violation("%s (request #%d): %s" % (shape.operation, seq, problem))
        if shape.endpoint != endpoint:
            self.service.problems.violation("%s (request #%d): posted to the %s endpoint %s, belongs to the %s endpoint"
                                            % (shape.operation, seq, endpoint, self.path, shape.endpoint))
        fault = self.service.steering.take_fault(shape.operation)
        script = self.service.steering.take_script(shape.operation)
        if script and ("body" in script or "body_base64" in script):
            raw = script["body"].encode() if "body" in script else base64.b64decode(script["body_base64"])
            return self._send(int(script.get("status", 200)), raw,
                              script.get("content_type", "text/xml; charset=utf-8"), [], fault)
        request = Request(shape.operation, document, body, self.headers, self.client_address[0])
        if script and "code" in script:
            reply = Reply(json_fields(script.get("fields", [])), int(script["code"]), script.get("message", ""))
        else:
            try:
                reply = op.handler(Context(self.service, self.service.model), request)
            except ServiceError as e:
                reply = Reply(code=e.code, message=e.message)
            if script:
                if script.get("omit"):
                    reply.fields = omit_fields(reply.fields, set(script["omit"]))
                if script.get("set"):
                    reply.fields = set_fields(reply.fields, dict(json_fields(script["set"])))
                if "message" in script:
                    reply.message = script["message"]
        self._send_reply(shape.response_root, reply, fault)

    def _send_reply(self, root, reply, fault):
        self._send(200, render(root, reply), "text/xml; charset=utf-8", [], fault)

    # Uploads and downloads ---------------------------------------------------------------------

    def _upload(self, upload_id):
        body = self._read_body()
        self._entry["operation"] = "upload"
        fault = self.service.steering.take_fault("upload")
        model = self.service.model
        with model.lock:
            upload = model.uploads.get(int(upload_id)) if upload_id.isdigit() else None
            problem = self._check_chunk(upload, body)
            if problem == _DUPLICATE:
                # The chunk the service took last, sent again because its answer was lost: taken
                # again without adding it twice.
                problem = None
            elif problem is None:
                upload.data += body
                upload.chunks += 1
        if problem is not None:
            self.service.problems.violation("upload (request #%d): %s" % (self._entry["seq"], problem))
            code, message = 1, problem
        else:
            code, message = 0, "Received bytes %d of %d." % (len(upload.data), upload.size)
        xml = ('<?xml version="1.0" encoding="utf-8"?>\n<UploadChunkResponse>\n\t<Code>%d</Code>\n'
               '\t<Message>%s</Message>\n</UploadChunkResponse>\n' % (code, _escape(message)))
        self._send(200, xml.encode(), "text/xml; charset=utf-8", [], fault)

    def _check_chunk(self, upload, body):
        h = self.headers
        if upload is None or upload.cancelled:
            return "no open upload at %s" % self.path
        if h.get("Method") != "NCISUpload":
            return "Method header %r, expected \"NCISUpload\"" % h.get("Method")
        if h.get("Token") != upload.token:
            return "Token header %r does not name this upload" % h.get("Token")
        match = _RANGE.match(h.get("Content-Range") or "")
        if not match:
            return "Content-Range %r is not \"bytes first-last/size\"" % h.get("Content-Range")
        first, last, size = (int(x) for x in match.groups())
        if size != upload.size:
            return "Content-Range total %d, the upload holds %d bytes" % (size, upload.size)
        if (body and first + len(body) == len(upload.data) and last == first + len(body) - 1
                and bytes(upload.data[first:]) == body and h.get("MD5") == hashlib.md5(body).hexdigest().upper()):
            return _DUPLICATE
        if first != len(upload.data):
            return "Content-Range starts at %d, the service holds %d bytes" % (first, len(upload.data))
        if last < first or last >= size or last - first + 1 != len(body):
            return "Content-Range %d-%d does not fit the %d bytes sent" % (first, last, len(body))
        if len(body) > upload.buffer_size:
            return "chunk of %d bytes is over the buffer size %d" % (len(body), upload.buffer_size)
        if h.get("Content-Length") != str(len(body)):
            return "Content-Length %r for %d bytes" % (h.get("Content-Length"), len(body))
        digest = hashlib.md5(body).hexdigest().upper()
        if h.get("MD5") != digest:
            return "MD5 %r, the chunk's is %s (32 upper-case digits)" % (h.get("MD5"), digest)
        return None

    def _download(self, file_id):
        self._read_body_quietly()
        self._entry["operation"] = "files"
        fault = self.service.steering.take_fault("files")
        found = self.service.model.files.get(int(file_id)) if file_id.isdigit() else None
        if found is None:
            return self._send(404, self._html(404), "text/html", [], fault)
        self._send(200, found["data"], "application/octet-stream", [], fault)

    # Sending, with faults -------------------------------------------------------------------------

    def _html(self, status):
        text = self.responses.get(status, ("Error",))[0]
        return (_HTML % (status, text, status, text)).encode()

    def _challenges(self):
        """The WWW-Authenticate lines of a 401: the schemes the auth control offers, in order."""
        auth = self.service.auth
        offer = auth.get("offer", ["Basic"]) if auth else ["Basic"]
        return [("WWW-Authenticate", 'Basic realm="bx-test-service"' if scheme == "Basic" else scheme)
                for scheme in offer]

    def _send_status(self, status):
        headers = []
        if status == 401:
            headers.extend(self._challenges())
        self._send(status, self._html(status), "text/html", headers)

    def _send(self, status, body, content_type, headers, fault=None):
        kind = fault["kind"] if fault else None
        if kind and self._entry is not None:
            self._entry["fault"] = kind
        if kind == "delay_headers":
            time.sleep(float(fault.get("seconds", 2)))
        elif kind == "close_before_reply":
            return self._cut()
        elif kind == "status":
            status = int(fault.get("status", 500))
            body, content_type = self._html(status), "text/html"
            headers = self._challenges() if status == 401 else []
        elif kind == "empty_200":
            status, body = 200, b""
        elif kind == "non_xml":
            status, body, content_type = 200, b"This is not an XML document.\n", "text/plain"
        elif kind == "binary":
            status, body, content_type = 200, os.urandom(int(fault.get("size", 4096))), "application/octet-stream"
        elif kind == "huge":
            return self._send_huge(int(fault.get("size", 256 << 20)))
        elif kind in ("no_length", "endless"):
            return self._send_unframed(status, body, content_type, kind == "endless")
        elif kind == "header_flood":
            count = int(fault.get("lines", 1000))
            headers = headers + [("X-Flood-%d" % i, "f" * int(fault.get("width", 40))) for i in range(count)]
        elif kind == "redirect":
            status = int(fault.get("status", 302))
            headers = [("Location", fault["location"])]
            body, content_type = self._html(status), "text/html"
        elif kind == "chunked":
            return self._send_chunked(status, body, content_type, fault)
        if self._entry is not None:
            self._entry["status"] = status
        length = len(body) + (int(fault.get("extra", 1000)) if kind == "false_length" else 0)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        for name, value in headers:
            self.send_header(name, value)
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        if self.command == "HEAD":
            return
        if kind == "close_mid_reply":
            self.wfile.write(body[:len(body) // 2])
            return self._cut()
        if kind == "trickle":
            chunk = max(1, int(fault.get("chunk", 16)))
            interval = float(fault.get("interval", 0.05))
            for i in range(0, len(body), chunk):
                self.wfile.write(body[i:i + chunk])
                self.wfile.flush()
                time.sleep(interval)
            return
        self.wfile.write(body)
        if kind == "false_length":
            self._cut()

    def _send_huge(self, size):
        if self._entry is not None:
            self._entry["status"] = 200
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"<Filler>" + b"x" * 65520 + b"</Filler>"
        sent = 0
        try:
            while sent < size:
                piece = block[:size - sent]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass
        self.close_connection = True

    def _send_unframed(self, status, body, content_type, endless):
        """A reply without Content-Length whose end is the connection's end (never, when endless)."""
        if self._entry is not None:
            self._entry["status"] = status
        self.close_connection = True
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
            block = b"<Filler>" + b"x" * 65520 + b"</Filler>"
            while endless:
                self.wfile.write(block)
        except OSError:
            pass
        self._cut()

    def _send_chunked(self, status, body, content_type, fault):
        """The body in chunked transfer coding; "bad_size" sends a chunk size that is no number."""
        if self._entry is not None:
            self._entry["status"] = status
        self.close_connection = True
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if fault.get("bad_size"):
                self.wfile.write(b"zz\r\n" + body + b"\r\n0\r\n\r\n")
            else:
                for i in range(0, len(body), 1000):
                    piece = body[i:i + 1000]
                    self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass
        self._cut()

    def _cut(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        if self._entry is not None:
            self._entry["status"] = self._entry.get("status") or 0

    # Control path --------------------------------------------------------------------------------

    def _control(self, name):
        self._entry = None
        service = self.service
        key = service.config.control_key
        try:
            body = self._read_body()
        except BadInput as e:
            return self._json(400, {"error": str(e)})
        if key and not hmac.compare_digest((self.headers.get("X-Control-Key") or "").encode(), key.encode()):
            return self._json(403, {"error": "wrong or missing X-Control-Key"})
        try:
            spec = json.loads(body.decode("utf-8")) if body.strip() else {}
            if not isinstance(spec, dict):
                raise ValueError("the body must be a JSON object")
            answer = _CONTROL.get(name) or registry.find_control(name)
            if answer is None:
                return self._json(404, {"error": "no control operation %r" % name,
                                        "known": sorted(_CONTROL) + registry.control_names()})
            return self._json(200, answer(service, spec))
        except (ValueError, KeyError, TypeError, binascii.Error) as e:
            return self._json(400, {"error": "%s: %s" % (type(e).__name__, e)})

    def _json(self, status, value):
        self._send(status, json.dumps(value).encode(), "application/json", [])


_DUPLICATE = "duplicate"


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


# Control operations: each takes the service and the JSON object posted, and answers a JSON value.

def _c_seed(service, spec):
    return service.model.seed(spec)


def _c_script(service, spec):
    service.steering.add_script(spec)
    return {"ok": True}


def _c_fault(service, spec):
    service.steering.add_fault(spec)
    return {"ok": True}


def _c_log(service, spec):
    return {"requests": service.log.entries(clear=bool(spec.get("clear")))}


def _c_problems(service, spec):
    return service.problems.report(take=bool(spec.get("take")))


def _c_auth(service, spec):
    if spec.get("scheme", "basic") in ("none", None) or not spec.get("user"):
        service.auth = None
    else:
        service.auth = {"user": spec["user"], "password": spec.get("password", ""),
                        "scopes": set(spec.get("scopes", ["service", "upload", "files"])),
                        "offer": list(spec.get("offer", ["Basic"]))}
    return {"ok": True}


def _c_origins(service, spec):
    service.second_origin_for = set(spec.get("second_origin_for", []))
    return {"origin": service.origin(), "second_origin": service.origin(True)}


def _c_expire(service, spec):
    return {"expired": service.model.expire(spec.get("token"), spec.get("login"))}


def _c_file(service, spec):
    data = base64.b64decode(spec.get("data_base64", ""), validate=True)
    repeat = int(spec.get("repeat", 1))
    if repeat < 1 or len(data) * repeat > 256 << 20:
        raise ValueError("repeat must make a file of at most 256 MiB")
    data *= repeat
    file_id = service.model.add_file(spec.get("name", "file"), data)
    if "type" in spec:
        service.model.files[file_id]["type"] = int(spec["type"])
    if spec.get("avatar_of"):
        account = service.model.find_account(spec["avatar_of"])
        if account is None:
            raise KeyError("no account %r" % spec["avatar_of"])
        account.avatar = file_id
    return {"file_id": file_id, "url": service.file_url(file_id, spec.get("second_origin"))}


def _c_upload(service, spec):
    upload = service.model.open_upload(spec.get("name", "upload"), int(spec["size"]), spec.get("md5", ""),
                                       int(spec.get("buffer_size", 102400)), int(spec.get("account_id", 0)))
    # An upload the service already holds the first bytes of (a resumed upload).
    upload.data += base64.b64decode(spec.get("received_base64", ""), validate=True)
    return {"upload_id": upload.upload_id, "token": upload.token, "url": service.upload_url(upload)}


def _c_complete(service, spec):
    upload = service.model.uploads[int(spec["upload_id"])]
    file_id = service.model.complete_upload(upload)
    return {"file_id": file_id, "url": service.file_url(file_id)}


def _c_state(service, spec):
    state = service.model.dump()
    state["pending"] = service.steering.pending()
    state["tls_failures"] = service.tls_failures
    state["operations"] = registry.names()
    state["faults"] = FAULTS
    return state


def _c_clear(service, spec):
    service.steering.clear()
    return {"ok": True}


_CONTROL = {
    "seed": _c_seed, "script": _c_script, "fault": _c_fault, "log": _c_log, "problems": _c_problems,
    "auth": _c_auth, "origins": _c_origins, "expire": _c_expire, "file": _c_file, "upload": _c_upload,
    "complete": _c_complete, "state": _c_state, "clear": _c_clear,
}

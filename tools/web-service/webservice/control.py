"""What tests steer through the control path: scripted replies, injected faults, the problem
record (request-shape violations and errors) and the log of requests received."""
import base64
import threading
import time

# Fault kinds and what they do to the next matching replies.
FAULTS = {
    "delay_headers": "wait `seconds` before the status line",
    "trickle": "send the body `chunk` bytes at a time, `interval` seconds apart",
    "close_before_reply": "close the connection without answering",
    "close_mid_reply": "send the headers and half the body, then close",
    "false_length": "announce `extra` more bytes than the body holds, then close",
    "status": "answer `status` (401, 404, 500, 503...) with an HTML page",
    "empty_200": "answer 200 with an empty body",
    "non_xml": "answer 200 with a text that is not XML",
    "binary": "answer 200 with `size` bytes of binary data",
    "huge": "answer 200 with a body of `size` bytes (default 256 MiB)",
    "no_length": "answer without Content-Length; the body ends when the connection closes",
    "endless": "answer without Content-Length and send filler until the client goes",
    "header_flood": "add `lines` header lines (1000), each `width` characters wide (40)",
    "redirect": "answer `status` (302) with Location `location`",
    "chunked": "send the body in chunked coding; `bad_size` makes the first chunk size no number",
}


class Steering:
    """Scripts and faults, each queued per key (an operation name, "upload", "files" or "*") and
    used up in order; an entry with a count serves that many requests, one with "after" only
    once that many matching requests have passed untouched."""

    def __init__(self):
        self._lock = threading.Lock()
        self._scripts = []
        self._faults = []

    def add_script(self, spec):
        self._add(self._scripts, spec)

    def add_fault(self, spec):
        kind = spec.get("kind")
        if kind not in FAULTS:
            raise ValueError("unknown fault kind %r; known: %s" % (kind, ", ".join(sorted(FAULTS))))
        self._add(self._faults, spec)

    def _add(self, queue, spec):
        if not spec.get("operation"):
            raise ValueError("the entry names no operation")
        entry = dict(spec)
        entry["count"] = int(spec.get("count", 1))
        if entry["count"] < 1:
            raise ValueError("count must be at least 1")
        entry["after"] = int(spec.get("after", 0))
        if entry["after"] < 0:
            raise ValueError("after must not be negative")
        with self._lock:
            queue.append(entry)

    def take_script(self, key):
        return self._take(self._scripts, key)

    def take_fault(self, key):
        return self._take(self._faults, key)

    def _take(self, queue, key):
        with self._lock:
            for entry in queue:
                if entry["operation"] in (key, "*"):
                    if entry.get("after", 0) > 0:   # lets that many matching requests pass first
                        entry["after"] -= 1
                        return None
                    entry["count"] -= 1
                    if entry["count"] == 0:
                        queue.remove(entry)
                    return entry
        return None

    def clear(self):
        with self._lock:
            self._scripts.clear()
            self._faults.clear()

    def pending(self):
        with self._lock:
            return {"scripts": [dict(e) for e in self._scripts], "faults": [dict(e) for e in self._faults]}


class Problems:
    """Violations (requests that break their shape) and errors (requests the service could not
    take: bad input, unknown roots, wrong paths). The fixture fails a test that leaves any."""

    def __init__(self):
        self._lock = threading.Lock()
        self.violations = []
        self.errors = []

    def violation(self, text):
        with self._lock:
            self.violations.append(text)

    def error(self, text):
        with self._lock:
            self.errors.append(text)

    def report(self, take=False):
        with self._lock:
            out = {"violations": list(self.violations), "errors": list(self.errors)}
            if take:
                self.violations.clear()
                self.errors.clear()
            return out


BODY_KEPT = 1 << 20   # bytes of each request body the log keeps


class RequestLog:
    def __init__(self, limit=20000):
        self._lock = threading.Lock()
        self._entries = []
        self._limit = limit
        self._seq = 0

    def begin(self, method, path, headers, origin, credentials, client_port=0):
        with self._lock:
            self._seq += 1
            entry = {"seq": self._seq, "time": time.time(), "method": method, "path": path,
                     "origin": origin, "client_port": client_port, "headers": headers, "credentials": credentials,
                     "length": 0, "body_base64": "", "operation": None, "status": None, "error": None}
            self._entries.append(entry)
            if len(self._entries) > self._limit:
                del self._entries[0]
            return entry

    @staticmethod
    def set_body(entry, body):
        entry["length"] = len(body)
        entry["body_base64"] = base64.b64encode(body[:BODY_KEPT]).decode()
        entry["body_truncated"] = len(body) > BODY_KEPT

    def entries(self, clear=False):
        with self._lock:
            out = [dict(e) for e in self._entries]
            if clear:
                self._entries.clear()
            return out

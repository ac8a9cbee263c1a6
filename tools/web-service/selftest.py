#!/usr/bin/env python3
"""Self-test of the HTTPS test service: the request-shape checks, the XML reader's refusals, the
login cipher, and a running service on loopback (Login, session codes, bad input, control path)."""
import base64
import hashlib
import random
import re
import time
import http.client
import json
import os
import socket
import ssl
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from webservice import legacycipher, registry  # noqa: E402
from webservice.certs import make_test_certificates  # noqa: E402
from webservice.model import Model  # noqa: E402
from webservice.reply import ServiceError  # noqa: E402
from webservice.reply import Reply  # noqa: E402
from webservice.server import Config, Service  # noqa: E402
from webservice.shapes import DEMO_ID_TOKEN, Cdata, Float, Group, Int, Int64, Shape, check_request, envelope  # noqa: E402
from webservice.xmlreader import RequestError, parse_request  # noqa: E402

HEAD = ('<?xml version="1.0" encoding="utf-8"?>\n<%s xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:xsdi="http://www.w3.org/2001/XMLSchema">\n')


def document(root, body, end=None):
    return (HEAD % root + body + "</%s>\n" % (end or root)).encode()


LOGIN_FIELDS = [
    ("TidewellReactorVersion", "1.10.33"), ("Demo", "false"), ("ID", "app-1"), ("TitleID", "42"),
    ("LoginID", "alice"), ("Password", "<![CDATA[secret]]>"), ("Client", "Ballotrix"),
    ("SecurityMode", "0"), ("Version", "1.0"), ("InstalledVersion", "1.0.3"),
    ("AutoCreateDefaultPlayer", "true"), ("DirectConnectListenerPort", "0"),
]


def login_body(fields=LOGIN_FIELDS, **replace):
    out = []
    for name, value in fields:
        value = replace.get(name, value)
        if value is not None:
            out.append("\t<%s>%s</%s>\n" % (name, value, name))
    return document("QPLLoginRequest", "".join(out))


# A shape that exercises every value kind and nesting, and a root with a trailing blank.
PROBE = Shape("SelfTestProbe", 99, envelope(*DEMO_ID_TOKEN) + [
    Int64("GameHashID"), Float("MinimumGameTime"),
    Group("Players", [Group("Player", [Int("PlayerID"), Cdata("PlayerData")], repeated=True)]),
], root_blank=True)


@registry.operation(PROBE)
def _probe(context, request):
    session = context.session(request)
    return Reply([("AccountID", session.account.account_id)])


PROBE_BODY = ("\t<TidewellReactorVersion>1.10.33</TidewellReactorVersion>\n\t<Demo>true</Demo>\n%s"
              "\t<GameHashID>5000000000</GameHashID>\n\t<MinimumGameTime>2.5000</MinimumGameTime>\n"
              "\t<Players>\n\t\t<Player>\n\t\t\t<PlayerID>-1</PlayerID>\n"
              "\t\t\t<PlayerData><![CDATA[a<b]]></PlayerData>\n\t\t</Player>\n\t</Players>\n")


def probe_document(token="", body=None):
    token_el = "\t<Token>%s</Token>\n" % token if token else ""
    return document("QPLSelfTestProbeRequest", body or PROBE_BODY % token_el, end="QPLSelfTestProbeRequest ")


class ShapeChecks(unittest.TestCase):
    def problems(self, raw, shape=None):
        registry.load_all()
        return check_request(shape or registry.find("Login").shape, parse_request(raw), raw)

    def test_a_correct_login_has_no_problems(self):
        self.assertEqual(self.problems(login_body()), [])
        # Texts may be left out; numbers and truth values may not.
        self.assertEqual(self.problems(login_body(ID=None, Client=None)), [])

    def test_broken_logins_name_the_difference(self):
        swapped = [f for f in LOGIN_FIELDS]
        swapped[1], swapped[2] = swapped[2], swapped[1]
        cases = [
            (login_body(Demo="1"), "'1' is not \"true\" or \"false\""),
            (login_body(TitleID="4.0"), "'4.0' is not a signed 32-bit decimal"),
            (login_body(TitleID="4294967295"), "is not a signed 32-bit decimal"),
            (login_body(Password="secret"), "Password: must be one CDATA section"),
            (login_body(Password="<![CDATA[a]]]]>x<![CDATA[>b]]>"), "Password: must be one CDATA section"),
            (login_body(LoginID="<![CDATA[alice]]>"), "LoginID: must be a text node"),
            (login_body(Client=""), "Client: empty element"),
            (login_body(SecurityMode=None), "SecurityMode is missing"),
            (login_body(TidewellReactorVersion="1.10.34"), "'1.10.34' where '1.10.33' is expected"),
            (login_body(swapped), "Demo comes after ID, it belongs before it"),
            (login_body(swapped), "expected [TidewellReactorVersion, Demo, ID?, TitleID, Token?"),
            (login_body(LOGIN_FIELDS + [("Extra", "1")]), "unexpected Extra at position 13"),
            (login_body(Version="<Major>1</Major>"), "holds elements ['Major']"),
            (login_body().replace(b'xmlns:xsdi', b'xmlns:xsd'), "attributes"),
            (login_body().replace(b'encoding="utf-8"', b'encoding="iso-8859-1"'), "declaration"),
        ]
        for raw, expected in cases:
            with self.subTest(expected=expected):
                found = self.problems(raw)
                self.assertTrue(any(expected in p for p in found), found)

    def test_a_cdata_text_holding_its_end_travels_split(self):
        split = login_body(Password="<![CDATA[a]]]]><![CDATA[>b]]>")
        self.assertEqual(self.problems(split), [])
        mixed = login_body(Password="<![CDATA[a]]>b")
        self.assertTrue(any("Password: must be one CDATA section" in p for p in self.problems(mixed)))

    def test_nesting_numbers_and_the_trailing_blank(self):
        self.assertEqual(self.problems(probe_document("t"), PROBE), [])
        without_blank = probe_document("t").replace(b"</QPLSelfTestProbeRequest >", b"</QPLSelfTestProbeRequest>")
        self.assertTrue(any("does not end its root as" in p for p in self.problems(without_blank, PROBE)))
        bad = probe_document("t").replace(b"2.5000", b"2.5").replace(b"<![CDATA[a<b]]>", b"a&lt;b")
        found = self.problems(bad, PROBE)
        self.assertTrue(any("'2.5' is not a number with four decimals" in p for p in found), found)
        self.assertTrue(any("Players/Player/PlayerData: must be one CDATA section" in p for p in found), found)


def shaped_body(fields, depth=1):
    """A request body with every field of a shape once, in the shape's order, with a value of
    its kind."""
    values = {"text": "t", "cdata": "<![CDATA[c]]>", "int": "1", "int64": "1", "float": "1.0000",
              "bool": "true", "empty": ""}
    out = ""
    for field in fields:
        pad = "\t" * depth
        if field.kind == "group":
            out += "%s<%s>\n%s%s</%s>\n" % (pad, field.name, shaped_body(field.children, depth + 1), pad, field.name)
        else:
            out += "%s<%s>%s</%s>\n" % (pad, field.name, field.const or values[field.kind], field.name)
    return out


class EveryOperationChecksItsOrder(unittest.TestCase):
    """Each operation's request is read in the order of its shape, as the platform's service
    reads it: the elements in that order pass, and any two neighbours swapped are refused."""

    def test_every_operation(self):
        registry.load_all()
        for name in registry.names():
            shape = registry.find(name).shape
            if name == "SelfTestProbe" or len(shape.fields) < 2:
                continue
            root = shape.request_root
            with self.subTest(operation=name):
                raw = document(root.rstrip(" "), shaped_body(shape.fields), end=root)
                self.assertEqual(check_request(shape, parse_request(raw), raw), [])
                for i in range(len(shape.fields) - 1):
                    first, second = shape.fields[i], shape.fields[i + 1]
                    if first.name == second.name:
                        continue
                    swapped = shape.fields[:i] + [second, first] + shape.fields[i + 2:]
                    raw = document(root.rstrip(" "), shaped_body(swapped), end=root)
                    found = check_request(shape, parse_request(raw), raw)
                    self.assertTrue(any("belongs before" in p for p in found), (second.name, first.name, found))

    def test_the_session_fields_of_uploads_and_friend_rejections(self):
        registry.load_all()
        for name in ("InitUpload", "CompleteUpload", "CancelFileUpload", "RejectFriend", "GetProtectedURL"):
            fields = [f.name for f in registry.find(name).shape.fields]
            self.assertEqual(fields[1:5], ["InstalledVersion", "Demo", "ID", "Token"], name)


class ReaderRefusals(unittest.TestCase):
    def test_refused_documents(self):
        cases = [
            b'<!DOCTYPE a [<!ENTITY x "yyyy">]><a>&x;</a>',
            b"<a><b></a>",
            b"",
            b"<?xml-stylesheet href='x'?><a/>",
            b"<a>" * 40 + b"</a>" * 40,
            bytes(range(256)),
        ]
        for raw in cases:
            with self.subTest(raw=raw[:30]):
                with self.assertRaises(RequestError):
                    parse_request(raw)


class MutatedRequests(unittest.TestCase):
    """Random damage to valid requests: the reader and the checks either take a document or
    refuse it with RequestError, and never fail otherwise. BX_FUZZ_SECONDS runs it longer."""

    def test_mutations_never_break_the_reader(self):
        registry.load_all()
        seeds = [login_body(), probe_document("t"), login_body(Password="x", Demo="2")]
        rng = random.Random(4711)
        until = time.monotonic() + float(os.environ.get("BX_FUZZ_SECONDS", "2"))
        runs = 0
        while time.monotonic() < until:
            data = bytearray(rng.choice(seeds))
            for _ in range(rng.randint(1, 8)):
                at = rng.randrange(len(data) + 1)
                choice = rng.random()
                if choice < 0.3 and data:
                    del data[at:at + rng.randint(1, 16)]
                elif choice < 0.6:
                    data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 8)))
                elif choice < 0.8:
                    data[at:at] = rng.choice([b"<", b">", b"]]>", b"<![CDATA[", b"&amp;", b"&#0;", b"</a>",
                                              b"<QPLLoginRequest>", b"\xff\xfe", b"<!DOCTYPE x>", b"&x;"])
                elif data:
                    piece = data[rng.randrange(len(data)):][:64]
                    data[at:at] = piece
            runs += 1
            try:
                document = parse_request(bytes(data))
            except RequestError:
                continue
            op = registry.find_by_root(document.root.name)
            if op is not None:
                check_request(op.shape, document, bytes(data))
        self.assertGreater(runs, 100)


class ModelChecks(unittest.TestCase):
    def test_the_checks_the_client_makes_only_for_show(self):
        model = Model()
        model.add_account("host", "pw", players=[{"PlayerID": 11}])
        open_game = model.add_game(HostPlayerID=11, GameName="open")
        private = model.add_game(HostPlayerID=11, GameName="closed", Private=True, Password="key", PlayerIDs=[13])
        cases = [
            (lambda: model.game(999), 5002),
            (lambda: model.require_host(open_game, 12), 5009),
            (lambda: model.require_host(open_game, 11), None),
            (lambda: model.require_access(private, 12), 5010),
            (lambda: model.require_access(private, 12, "wrong"), 5010),
            (lambda: model.require_access(private, 12, "key"), None),
            (lambda: model.require_access(private, 11), None),
            (lambda: model.require_access(private, 13), None),
            (lambda: model.require_access(open_game, 12), None),
            (lambda: model.player_of(model.find_account("HOST"), 12), 5006),
            (lambda: model.session(""), 5004),
        ]
        for index, (call, code) in enumerate(cases):
            with self.subTest(case=index):
                if code is None:
                    call()
                else:
                    with self.assertRaises(ServiceError) as caught:
                        call()
                    self.assertEqual(caught.exception.code, code)


class LoginCipher(unittest.TestCase):
    def test_round_trip_and_client_form(self):
        text = legacycipher.encipher("Zoë the user")
        self.assertTrue(text.endswith("\r\n"))
        self.assertEqual(legacycipher.decipher(text), "Zoë the user")
        with self.assertRaises(legacycipher.CipherError):
            legacycipher.decipher("not base64 !!")
        with self.assertRaises(legacycipher.CipherError):
            legacycipher.decipher(base64.b64encode(b"12345").decode())


class RunningService(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        files = make_test_certificates(cls.folder.name)
        cls.service = Service(Config(cert=files["server.pem"], key=files["server.key"], control_key="k",
                                     io_timeout=2.0, max_request_bytes=1 << 20))
        cls.thread = cls.service.start_in_thread()
        cls.tls = ssl.create_default_context(cafile=files["ca.pem"])
        cls.control("seed", {"accounts": [{"login": "alice", "password": "secret", "email": "a@example.org",
                                           "players": [{"PlayerName": "Al"}, {"PlayerName": "Bo", "DefaultPlayer": True}]}]})

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        cls.folder.cleanup()

    def tearDown(self):
        report = self.control("problems", {"take": True})
        self.assertEqual(report, getattr(self, "expected_problems", {"violations": [], "errors": []}))

    @classmethod
    def connection(cls):
        return http.client.HTTPSConnection("127.0.0.1", cls.service.port, context=cls.tls, timeout=10)

    @classmethod
    def control(cls, name, value):
        conn = cls.connection()
        conn.request("POST", "/control/" + name, json.dumps(value), {"X-Control-Key": "k"})
        reply = conn.getresponse()
        body = reply.read()
        conn.close()
        if reply.status != 200:
            raise AssertionError("control %s: %d %s" % (name, reply.status, body))
        return json.loads(body)

    def post(self, body, path="/production/2011-11-09/service.ashx?1234=1", conn=None):
        own = conn is None
        conn = conn or self.connection()
        conn.request("POST", path, body, {"Content-Type": "text/xml"})
        reply = conn.getresponse()
        data = reply.read()
        if own:
            conn.close()
        return reply.status, data.decode("utf-8", "replace")

    def field(self, text, name):
        start = text.find("<%s>" % name)
        return None if start < 0 else text[start + len(name) + 2:text.index("</%s>" % name)]

    def login(self, **replace):
        status, text = self.post(login_body(**replace))
        self.assertEqual(status, 200)
        return text

    def test_login_gives_a_session_and_the_account(self):
        text = self.login()
        self.assertEqual(self.field(text, "ResponseCode"), "0")
        self.assertEqual(len(self.field(text, "Token")), 32)
        self.assertEqual(self.field(text, "Email"), "a@example.org")
        self.assertEqual(text.count("<Player>"), 2)
        self.assertIn("<TitleID>42</TitleID>", text)
        self.assertIn("<RefreshLoginFrequency>45</RefreshLoginFrequency>", text)
        self.assertTrue(text.startswith('<?xml version="1.0" encoding="utf-8"?>\n<QPLLoginResponse '))

    def test_login_refusals(self):
        for replace in ({"Password": "<![CDATA[wrong]]>"}, {"LoginID": "nobody"}, {"LoginID": None}):
            with self.subTest(replace=replace):
                self.assertEqual(self.field(self.login(**replace), "ResponseCode"), "5001")

    def test_enciphered_login(self):
        login = legacycipher.encipher("ALICE")
        password = legacycipher.encipher("secret")
        text = self.login(LoginID=login, Password="<![CDATA[%s]]>" % password, SecurityMode="1")
        self.assertEqual(self.field(text, "ResponseCode"), "0")
        text = self.login(LoginID="garbage", Password="<![CDATA[x]]>", SecurityMode="1")
        self.assertEqual(self.field(text, "ResponseCode"), "5001")
        self.expected_problems = {"violations": [], "errors": [
            "Login with SecurityMode 1: the login cannot be deciphered (not Base64 text)"]}

    def test_session_codes(self):
        token = self.field(self.login(), "Token")
        self.assertEqual(self.field(self.post(probe_document(token))[1], "ResponseCode"), "0")
        self.assertEqual(self.field(self.post(probe_document("f" * 32))[1], "ResponseCode"), "5004")
        self.assertEqual(self.field(self.post(probe_document())[1], "ResponseCode"), "5004")
        self.assertEqual(self.control("expire", {"token": token}), {"expired": 1})
        self.assertEqual(self.field(self.post(probe_document(token))[1], "ResponseCode"), "5003")

    def test_unknown_root_and_wrong_path(self):
        status, text = self.post(document("QPLNoSuchThingRequest", ""))
        self.assertEqual((status, self.field(text, "ResponseCode")), (200, "-1"))
        self.assertIn("<QPLNoSuchThingResponse ", text)
        self.assertEqual(self.post(login_body(), path="/production/2011-11-09/Service.ashx")[0], 404)
        errors = self.control("problems", {"take": True})["errors"]
        self.assertEqual(len(errors), 2)
        self.assertIn("unknown request root 'QPLNoSuchThingRequest'", errors[0])
        self.assertIn("no such path", errors[1])

    def test_bad_input_is_answered_400_and_the_service_goes_on(self):
        def raw_exchange(data, shut=False):
            with socket.create_connection(("127.0.0.1", self.service.port)) as plain:
                with self.tls.wrap_socket(plain, server_hostname="127.0.0.1") as s:
                    s.sendall(data)
                    if shut:
                        # Half-closes the TCP connection without ending TLS, so the answer can
                        # still be read.
                        socket.socket.shutdown(s, socket.SHUT_WR)
                    chunks = []
                    try:
                        while True:
                            piece = s.recv(65536)
                            if not piece:
                                break
                            chunks.append(piece)
                    except (ssl.SSLError, OSError):
                        pass
                    return b"".join(chunks)
        head = b"POST /test/2011-11-09/service.ashx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        cases = [
            (head + b"Content-Length: 500\r\n\r\n" + login_body()[:100], True, "the body ended after 100 of 500"),
            (head + b"Content-Length: 500\r\n\r\n" + login_body()[:100], False, "time-out"),
            (head + b"Content-Length: 9999999999\r\n\r\n", True, "over the limit"),
            (head + b"Content-Length: 12\r\n\r\n<a><b></a>xx", True, "not a request document"),
            (head + b"Content-Length: x\r\n\r\n", True, "is not a number"),
            (head + b"\r\n", True, "no Content-Length"),
            (head + b"Transfer-Encoding: chunked\r\n\r\nzz\r\n", True, "bad chunk size"),
            (head + b"X-Long: " + b"y" * 70000 + b"\r\n\r\n", True, "refused before routing: 431"),
            (b"FROB / HTTP/1.1\r\n\r\n", True, "refused before routing: 501"),
            (b"GET / HTTP/1.1 extra\r\n\r\n", True, "refused before routing: 400"),
        ]
        for data, shut, reason in cases:
            with self.subTest(reason=reason):
                answer = raw_exchange(data, shut)
                # A request line without a usable version is answered the HTTP/0.9 way: the page alone.
                self.assertTrue(re.match(rb"HTTP/1\.[01] (400|431|501) ", answer) or b"Error code: 400" in answer,
                                answer[:80])
                errors = self.control("problems", {"take": True})["errors"]
                self.assertEqual(len(errors), 1)
                self.assertIn(reason, errors[0])
        self.assertEqual(self.field(self.login(), "ResponseCode"), "0")

    def test_scripted_replies(self):
        self.control("script", {"operation": "Login", "code": 5003, "message": "Expired & gone"})
        self.control("script", {"operation": "Login", "omit": ["Token", "Email"], "set": {"UserName": "Zed"}})
        self.control("script", {"operation": "Login", "body": "raw <not closed", "status": 200})
        text = self.login()
        self.assertEqual((self.field(text, "ResponseCode"), self.field(text, "ResponseMessage")),
                         ("5003", "Expired &amp; gone"))
        text = self.login()
        self.assertEqual((self.field(text, "Token"), self.field(text, "Email"), self.field(text, "UserName")),
                         (None, None, "Zed"))
        self.assertEqual(self.login(), "raw <not closed")
        self.assertEqual(self.field(self.login(), "ResponseCode"), "0")

    def test_faults_on_a_kept_alive_connection(self):
        conn = self.connection()
        self.assertEqual(self.post(login_body(), conn=conn)[0], 200)
        self.control("fault", {"operation": "Login", "kind": "status", "status": 503})
        status, text = self.post(login_body(), conn=conn)
        self.assertEqual(status, 503)
        self.assertIn("<html>", text)
        self.control("fault", {"operation": "*", "kind": "close_before_reply"})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.post(login_body(), conn=conn)
        conn.close()
        self.control("fault", {"operation": "Login", "kind": "trickle", "chunk": 200, "interval": 0.001})
        self.assertEqual(self.field(self.login(), "ResponseCode"), "0")
        # "after" lets that many matching requests pass before the fault takes one.
        self.control("fault", {"operation": "Login", "kind": "status", "status": 503, "after": 2})
        self.assertEqual([self.post(login_body())[0] for _ in range(4)], [200, 200, 503, 200])

    def test_upload_chunks_and_download(self):
        data = os.urandom(2500)
        opened = self.control("upload", {"name": "save.bin", "size": len(data), "buffer_size": 1000})
        self.assertTrue(opened["url"].startswith("https://127.0.0.1:"))
        path = "/upload/%d" % opened["upload_id"]

        def chunk(first, piece, **override):
            headers = {"Content-Range": "bytes %d-%d/%d" % (first, first + len(piece) - 1, len(data)),
                       "Method": "NCISUpload", "Token": opened["token"],
                       "MD5": hashlib.md5(piece).hexdigest().upper(),
                       "Content-Type": "application/octet-stream"}
            headers.update(override)
            conn = self.connection()
            conn.request("POST", path, piece, headers)
            text = conn.getresponse().read().decode()
            conn.close()
            return self.field(text, "Code")
        self.assertEqual(chunk(0, data[:1000]), "0")
        self.assertEqual(chunk(1000, data[1000:2000], MD5=hashlib.md5(data[1000:2000]).hexdigest()), "1")
        self.assertEqual(chunk(1000, data[1000:2000], Token="wrong"), "1")
        self.assertEqual(chunk(2000, data[2000:]), "1")
        self.assertEqual(chunk(1000, data[1000:2000]), "0")
        self.assertEqual(chunk(2000, data[2000:]), "0")
        violations = self.control("problems", {"take": True})["violations"]
        self.assertEqual(len(violations), 3, violations)
        self.assertIn("32 upper-case digits", violations[0])
        done = self.control("complete", {"upload_id": opened["upload_id"]})
        conn = self.connection()
        conn.request("GET", done["url"].split(":%d" % self.service.port)[1])
        self.assertEqual(conn.getresponse().read(), data)
        conn.close()

    def test_basic_challenge_and_credentials_in_the_log(self):
        self.control("auth", {"user": "web", "password": "pw", "scopes": ["service"]})
        try:
            self.control("log", {"clear": True})
            self.assertEqual(self.post(login_body())[0], 401)
            conn = self.connection()
            for password in ("bad", "pw"):
                conn.request("POST", "/production/2011-11-09/service.ashx", login_body(), {
                    "Authorization": "Basic " + base64.b64encode(b"web:" + password.encode()).decode()})
                reply = conn.getresponse()
                reply.read()
                self.assertEqual(reply.status, 401 if password == "bad" else 200)
            conn.close()
        finally:
            self.control("auth", {"scheme": "none"})
        log = self.control("log", {})["requests"]
        self.assertEqual([e["credentials"] for e in log],
                         [None, {"scheme": "Basic", "user": "web", "valid": False},
                          {"scheme": "Basic", "user": "web", "valid": True}])
        self.assertEqual([e["status"] for e in log], [401, 401, 200])
        self.assertNotIn("pw", json.dumps(log[2]["headers"]))


if __name__ == "__main__":
    unittest.main()

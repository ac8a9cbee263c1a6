"""The request-shape table: for each operation, the elements its request document must hold, in
order, with their value forms. check_request compares a parsed request with its entry and gives
the differences as readable lines."""
import re

XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSD = "http://www.w3.org/2001/XMLSchema"
REACTOR_VERSION = "1.10.33"

# Value kinds of an element.
TEXT = "text"          # a text node; left out when empty
CDATA = "cdata"        # one CDATA section; left out when empty
INT = "int"            # signed 32-bit decimal ("%ld"), always written
INT64 = "int64"        # signed 64-bit decimal, always written
FLOAT = "float"        # four decimals ("%0.4f"), always written
BOOL = "bool"          # "true" or "false", always written
GROUP = "group"        # an element holding further elements
EMPTY = "empty"        # an element that must be there and hold nothing

ENDPOINT_MAIN = "main"
ENDPOINT_FRIENDS = "friends"
ENDPOINT_IP = "ip"


class Field:
    def __init__(self, name, kind, optional=False, repeated=False, const=None, children=None):
        self.name = name
        self.kind = kind
        # Texts may always be left out (the omission rule); other kinds only when marked so.
        self.optional = optional or (kind in (TEXT, CDATA) and const is None)
        self.repeated = repeated
        self.const = const
        self.children = children or []


def Text(name, **kw):
    return Field(name, TEXT, **kw)


def Cdata(name, **kw):
    return Field(name, CDATA, **kw)


def Int(name, **kw):
    return Field(name, INT, **kw)


def Int64(name, **kw):
    return Field(name, INT64, **kw)


def Float(name, **kw):
    return Field(name, FLOAT, **kw)


def Bool(name, **kw):
    return Field(name, BOOL, **kw)


def Empty(name, **kw):
    return Field(name, EMPTY, **kw)


def Group(name, children, **kw):
    return Field(name, GROUP, children=children, **kw)


# The session fields, by the names the operations list them with.
_SESSION = {
    "Demo": lambda: Bool("Demo"),
    "InstalledVersion": lambda: Text("InstalledVersion"),
    "Version": lambda: Text("Version"),
    "ID": lambda: Text("ID"),
    "Token": lambda: Text("Token"),
    "TitleID": lambda: Int("TitleID"),
    "PlayerID": lambda: Int("PlayerID"),
    "LoginID": lambda: Text("LoginID"),
    "Password": lambda: Cdata("Password"),
    "Client": lambda: Text("Client"),
}


# The orders of session fields that the operations share, for envelope(*ORDER).
DEMO_INSTALLED_ID_TOKEN = ("Demo", "InstalledVersion", "ID", "Token")
DEMO_ID_VERSION_INSTALLED_TOKEN = ("Demo", "ID", "Version", "InstalledVersion", "Token")
DEMO_ID_TOKEN_VERSION_INSTALLED = ("Demo", "ID", "Token", "Version", "InstalledVersion")
DEMO_ID_TOKEN = ("Demo", "ID", "Token")
ID_VERSION_INSTALLED_TOKEN = ("ID", "Version", "InstalledVersion", "Token")
INSTALLED_DEMO_ID_TOKEN = ("InstalledVersion", "Demo", "ID", "Token")


def envelope(*session_fields):
    """TidewellReactorVersion followed by the named session fields, in the given order."""
    return [Text("TidewellReactorVersion", const=REACTOR_VERSION)] + [_SESSION[n]() for n in session_fields]


class Shape:
    """One operation's request: root "QPL<operation>Request" (with a trailing blank where
    `root_blank` says so), the elements under it, the operation id and the endpoint."""

    def __init__(self, operation, op_id, fields, endpoint=ENDPOINT_MAIN, root_blank=False):
        self.operation = operation
        self.op_id = op_id
        self.fields = fields
        self.endpoint = endpoint
        self.root_blank = root_blank

    @property
    def request_root(self):
        return "QPL%sRequest%s" % (self.operation, " " if self.root_blank else "")

    @property
    def response_root(self):
        return "QPL%sResponse" % self.operation


_INT_FORM = re.compile(r"-?[0-9]+\Z")
_FLOAT_FORM = re.compile(r"-?[0-9]+\.[0-9]{4}\Z")


def _check_value(field, node, path, problems):
    where = "%s/%s" % (path, node.name)
    if node.attributes:
        problems.append("%s: carries attributes %s" % (where, [a for a, _ in node.attributes]))
    if field.kind == GROUP:
        if node.significant_parts():
            problems.append("%s: holds text beside its elements" % where)
        _check_children(field.children, node.children, where, problems)
        return
    if node.children:
        problems.append("%s: holds elements %s where a value is expected"
                        % (where, [c.name for c in node.children]))
        return
    parts = node.parts
    if field.kind == EMPTY:
        if node.significant_parts():
            problems.append("%s: must be empty, got %s" % (where, _describe(parts)))
        return
    if field.kind == CDATA:
        # A text holding "]]>" can only travel as adjacent CDATA sections, split inside it.
        if not parts or not all(cdata for _, cdata in parts):
            problems.append("%s: must be one CDATA section (or adjacent ones), got %s" % (where, _describe(parts)))
            return
    elif any(cdata for _, cdata in parts):
        problems.append("%s: must be a text node, got a CDATA section" % where)
        return
    text = node.text()
    if text == "":
        problems.append("%s: empty element (an empty value must be left out)" % where)
        return
    if field.kind in (INT, INT64):
        bits = 31 if field.kind == INT else 63
        if not _INT_FORM.match(text) or not -(1 << bits) <= int(text) < (1 << bits):
            problems.append("%s: %r is not a signed %d-bit decimal" % (where, text, bits + 1))
    elif field.kind == FLOAT:
        if not _FLOAT_FORM.match(text):
            problems.append("%s: %r is not a number with four decimals" % (where, text))
    elif field.kind == BOOL:
        if text not in ("true", "false"):
            problems.append("%s: %r is not \"true\" or \"false\"" % (where, text))
    if field.const is not None and text != field.const:
        problems.append("%s: %r where %r is expected" % (where, text, field.const))


def _describe(parts):
    if not parts:
        return "no text"
    return " + ".join(("CDATA" if c else "text") + " %r" % t[:40] for t, c in parts)


def _check_children(fields, children, path, problems):
    # Fields match in order; a name may stand more than once in a shape (Disconnect's
    # InstalledVersion), each occurrence matching one element.
    before = len(problems)
    matched = [False] * len(fields)
    last = 0
    for index, child in enumerate(children):
        at = next((i for i in range(last, len(fields))
                   if fields[i].name == child.name and (not matched[i] or fields[i].repeated)), None)
        if at is None:
            same = [i for i, f in enumerate(fields) if f.name == child.name]
            if not same:
                problems.append("%s: unexpected %s at position %d" % (path, child.name, index + 1))
            elif all(matched[i] for i in same):
                problems.append("%s: %s appears more than once" % (path, child.name))
            else:
                problems.append("%s: %s comes after %s, it belongs before it"
                                % (path, child.name, fields[last].name))
            continue
        matched[at] = True
        last = at
        _check_value(fields[at], child, path, problems)
    for i, field in enumerate(fields):
        if not matched[i] and not field.optional:
            problems.append("%s: %s is missing" % (path, field.name))
    if any(word in p for p in problems[before:] for word in ("missing", "unexpected", "belongs before", "more than once")):
        expected = ", ".join(f.name + ("?" if f.optional else "") + ("*" if f.repeated else "") for f in fields)
        got = ", ".join(c.name for c in children)
        problems.append("%s: expected [%s] (? may be left out, * may repeat), got [%s]" % (path, expected, got))


def check_request(shape, document, raw):
    """Differences between a parsed request and its shape; empty when the request is right."""
    problems = []
    if document.version != "1.0" or (document.encoding or "").lower() != "utf-8":
        problems.append("declaration: version %r encoding %r, expected \"1.0\" and \"utf-8\""
                        % (document.version, document.encoding))
    root = document.root
    expected_attributes = [("xmlns:xsi", XSI), ("xmlns:xsdi", XSD)]
    if root.attributes != expected_attributes:
        problems.append("%s: attributes %s, expected %s" % (root.name, root.attributes, expected_attributes))
    if root.significant_parts():
        problems.append("%s: holds text beside its elements" % root.name)
    end_tag = ("</%s>" % shape.request_root).encode()
    # A request without elements (GetIPLocation) may close its root in the start tag.
    empty_root = not shape.fields and not shape.root_blank and raw.rstrip().endswith(b"/>")
    if end_tag not in raw and not empty_root:
        problems.append("%s: the document does not end its root as %r" % (root.name, end_tag.decode()))
    _check_children(shape.fields, root.children, root.name, problems)
    return problems

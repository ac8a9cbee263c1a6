"""Replies of operations and their XML form: the envelope (ResponseCode, ResponseMessage,
WebServer) followed by the operation's fields."""
from xml.sax.saxutils import escape

WEB_SERVER = "bx-test-service"


class ServiceError(Exception):
    """A handler's refusal: answered as its ResponseCode and ResponseMessage."""

    def __init__(self, code, message):
        super().__init__("%d %s" % (code, message))
        self.code = code
        self.message = message


class Reply:
    """An operation's answer. `fields` is a list of (name, value): a value is a text, a number,
    a truth value, None (left out) or a list of further (name, value) pairs."""

    def __init__(self, fields=None, code=0, message=""):
        self.code = code
        self.message = message
        self.fields = list(fields or [])


def format_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return "%0.4f" % value
    return str(value)


def _write_fields(out, fields, depth):
    indent = "\t" * depth
    for name, value in fields:
        if value is None:
            continue
        if isinstance(value, list):
            out.append("%s<%s>\n" % (indent, name))
            _write_fields(out, value, depth + 1)
            out.append("%s</%s>\n" % (indent, name))
        else:
            out.append("%s<%s>%s</%s>\n" % (indent, name, escape(format_value(value)), name))


def omit_fields(fields, names):
    """The fields without any element of the given names, at any depth."""
    kept = []
    for name, value in fields:
        if name in names:
            continue
        if isinstance(value, list):
            value = omit_fields(value, names)
        kept.append((name, value))
    return kept


def set_fields(fields, values):
    """Replaces top-level fields by name (appending those not present)."""
    fields = list(fields)
    for name, value in values.items():
        for i, (existing, _) in enumerate(fields):
            if existing == name:
                fields[i] = (name, value)
                break
        else:
            fields.append((name, value))
    return fields


def render(root, reply):
    """The reply document as UTF-8 bytes."""
    envelope = [("ResponseCode", reply.code)]
    if reply.message:
        envelope.append(("ResponseMessage", reply.message))
    envelope.append(("WebServer", WEB_SERVER))
    out = ['<?xml version="1.0" encoding="utf-8"?>\n',
           '<%s xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
           'xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n' % root]
    _write_fields(out, envelope + reply.fields, 1)
    out.append("</%s>\n" % root)
    return "".join(out).encode("utf-8")


def json_fields(value):
    """Fields given as JSON by the control path: an object or a list of [name, value] pairs."""
    if isinstance(value, dict):
        items = list(value.items())
    else:
        items = [tuple(pair) for pair in value]
    out = []
    for name, v in items:
        if isinstance(v, (dict, list)) and not (isinstance(v, list) and v and not isinstance(v[0], (list, tuple))):
            v = json_fields(v)
        out.append((str(name), v))
    return out

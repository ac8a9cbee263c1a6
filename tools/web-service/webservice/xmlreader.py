"""Reads a request document into a small tree that keeps what ElementTree drops: the order of the
root's namespace declarations and whether a text came as a CDATA section."""
import pyexpat


class RequestError(Exception):
    """The request body cannot be read as a request document."""


class Node:
    __slots__ = ("name", "attributes", "children", "parts", "line")

    def __init__(self, name, attributes, line):
        self.name = name
        self.attributes = attributes      # [(name, value)] in document order, xmlns ones included
        self.children = []
        self.parts = []                   # [(text, is_cdata)], adjacent parts of one kind merged
        self.line = line

    def text(self):
        return "".join(text for text, _ in self.parts)

    def significant_parts(self):
        """The parts that are not whitespace between child elements."""
        return [(t, c) for t, c in self.parts if c or t.strip()]

    def find(self, name):
        """First element of that name below this one, depth first in document order."""
        for child in self.children:
            if child.name == name:
                return child
            found = child.find(name)
            if found is not None:
                return found
        return None

    def find_all(self, name):
        out = []
        for child in self.children:
            if child.name == name:
                out.append(child)
            out.extend(child.find_all(name))
        return out


class Document:
    def __init__(self, root, version, encoding):
        self.root = root
        self.version = version            # of the XML declaration; None without one
        self.encoding = encoding


MAX_DEPTH = 32
MAX_ELEMENTS = 20000


def parse_request(body):
    """Parses bytes into a Document; raises RequestError with a readable reason. Document type
    declarations and entity declarations are refused outright, so no entity is ever expanded."""
    parser = pyexpat.ParserCreate()
    parser.ordered_attributes = True
    parser.buffer_text = False
    state = {"stack": [], "root": None, "cdata": False, "count": 0,
             "version": None, "encoding": None}

    def refuse(reason):
        def handler(*_):
            raise RequestError(reason)
        return handler

    def start(name, attrs):
        state["count"] += 1
        if state["count"] > MAX_ELEMENTS:
            raise RequestError("more than %d elements" % MAX_ELEMENTS)
        stack = state["stack"]
        if len(stack) >= MAX_DEPTH:
            raise RequestError("elements nested deeper than %d" % MAX_DEPTH)
        node = Node(name, list(zip(attrs[0::2], attrs[1::2])), parser.CurrentLineNumber)
        if stack:
            stack[-1].children.append(node)
        else:
            state["root"] = node
        stack.append(node)

    def end(_name):
        state["stack"].pop()

    def chars(data):
        stack = state["stack"]
        if not stack:
            return
        parts = stack[-1].parts
        if state["cdata"]:
            # start_cdata opened this section's part; expat may hand its text in pieces.
            parts[-1] = (parts[-1][0] + data, True)
        elif parts and not parts[-1][1]:
            parts[-1] = (parts[-1][0] + data, False)
        else:
            parts.append((data, False))

    def start_cdata():
        stack = state["stack"]
        if stack:
            stack[-1].parts.append(("", True))
            state["cdata"] = True

    def end_cdata():
        state["cdata"] = False

    def xml_decl(version, encoding, _standalone):
        state["version"] = version
        state["encoding"] = encoding

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = chars
    parser.StartCdataSectionHandler = start_cdata
    parser.EndCdataSectionHandler = end_cdata
    parser.XmlDeclHandler = xml_decl
    parser.StartDoctypeDeclHandler = refuse("document type declarations are not accepted")
    parser.EntityDeclHandler = refuse("entity declarations are not accepted")
    parser.ProcessingInstructionHandler = refuse("processing instructions are not accepted")
    try:
        parser.Parse(body, True)
    except pyexpat.ExpatError as e:
        raise RequestError("not well-formed XML: %s" % e) from None
    except RecursionError:
        raise RequestError("elements nested too deeply") from None
    except (LookupError, ValueError, UnicodeError) as e:
        raise RequestError("unreadable text: %s" % e) from None
    if state["root"] is None:
        raise RequestError("no root element")
    return Document(state["root"], state["version"], state["encoding"])

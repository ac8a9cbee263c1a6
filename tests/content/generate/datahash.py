# The game's data checksum of an XML text, for sealing generated candidate files: the canonical
# name=value text of the document, then SHA-256's compression function over the zero-prefixed
# text (standard initial value, no padding block) and the first 30 digest bytes in Base64.
# The content test recomputes every seal with the game's own code.
import base64
import struct
import xml.etree.ElementTree as ET

_K = [
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
]
_IV = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]
_FIXED = ["NoParse", "Ignore", "Translate", "DataChecksum", "FileHash"]


def _rotr(x, n):
    return ((x >> n) | (x << (32 - n))) & 0xFFFFFFFF


def _compress(state, block):
    w = list(struct.unpack(">16I", block))
    for i in range(16, 64):
        s0 = _rotr(w[i - 15], 7) ^ _rotr(w[i - 15], 18) ^ (w[i - 15] >> 3)
        s1 = _rotr(w[i - 2], 17) ^ _rotr(w[i - 2], 19) ^ (w[i - 2] >> 10)
        w.append((w[i - 16] + s0 + w[i - 7] + s1) & 0xFFFFFFFF)
    a, b, c, d, e, f, g, h = state
    for i in range(64):
        t1 = (h + (_rotr(e, 6) ^ _rotr(e, 11) ^ _rotr(e, 25)) + ((e & f) ^ (~e & g)) + _K[i] + w[i]) & 0xFFFFFFFF
        t2 = ((_rotr(a, 2) ^ _rotr(a, 13) ^ _rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) & 0xFFFFFFFF
        h, g, f, e, d, c, b, a = g, f, e, (d + t1) & 0xFFFFFFFF, c, b, a, (t1 + t2) & 0xFFFFFFFF
    return [(x + y) & 0xFFFFFFFF for x, y in zip(state, [a, b, c, d, e, f, g, h])]


def digest_text(data: bytes) -> str:
    if not data:
        return ""
    data = bytes((64 - len(data) % 64) % 64) + data
    state = list(_IV)
    for off in range(0, len(data), 64):
        state = _compress(state, data[off:off + 64])
    digest = struct.pack(">8I", *state)
    return base64.b64encode(digest[:30]).decode("ascii")


def canonical_text(root: ET.Element) -> str:
    exclusions = []
    checksum = root.find(".//DataChecksum")
    if checksum is not None:
        ignore = checksum.find(".//Ignore")
        if ignore is not None and ignore.text and ignore.text.strip():
            exclusions = [p.strip() for p in ignore.text.split(",")]
    for name in _FIXED:
        if name not in exclusions:
            exclusions.append(name)
    out = []

    def visit(el):
        has_children = len(el) > 0 or (el.text is not None and el.text.strip() != "")
        if has_children:
            text = el.text.strip() if el.text else ""
            if text and el.tag not in exclusions:
                out.append(f"{el.tag}={text}")
            for name, value in el.attrib.items():
                if name not in exclusions:
                    out.append(f"{name}={value}")
        for child in el:
            visit(child)

    visit(root)
    return "".join(out)


def document_hash(xml_text: str) -> str:
    return digest_text(canonical_text(ET.fromstring(xml_text.encode("latin-1"))).encode("utf-8"))

"""The client's remembered-login cipher (DES in CBC mode, PKCS #5 padding, Base64 text), through
the openssl command with its legacy provider: an implementation independent of the library's."""
import base64
import binascii
import subprocess

# The client's key and initialisation vector; the service takes others from its command line.
DEFAULT_KEY = "pK47rTbNcWe="
DEFAULT_IV = "m3Q/8vRTjHs="


class CipherError(Exception):
    pass


def _hex(base64_text):
    raw = base64.b64decode(base64_text, validate=True)
    if len(raw) != 8:
        raise CipherError("key material must be 8 bytes")
    return raw.hex()


def _openssl(args, data):
    try:
        done = subprocess.run(["openssl", "enc"] + args + ["-provider", "legacy", "-provider", "default"],
                              input=data, capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise CipherError("openssl enc could not run: %s" % e) from None
    if done.returncode != 0:
        raise CipherError("openssl enc failed: %s" % done.stderr.decode(errors="replace").strip())
    return done.stdout


def decipher(text, key=DEFAULT_KEY, iv=DEFAULT_IV):
    """Base64 cipher text (line breaks allowed) to the deciphered text."""
    compact = "".join(text.split())
    try:
        raw = base64.b64decode(compact, validate=True)
    except (binascii.Error, ValueError):
        raise CipherError("not Base64 text") from None
    if not raw or len(raw) % 8:
        raise CipherError("cipher text of %d bytes is not whole DES blocks" % len(raw))
    plain = _openssl(["-d", "-des-cbc", "-K", _hex(key), "-iv", _hex(iv)], raw)
    try:
        return plain.split(b"\0", 1)[0].decode("utf-8")
    except UnicodeDecodeError:
        raise CipherError("deciphered bytes are not UTF-8") from None


def encipher(text, key=DEFAULT_KEY, iv=DEFAULT_IV):
    """Text to Base64 cipher text in the client's form: lines of 64 characters ending in CR LF."""
    raw = _openssl(["-e", "-des-cbc", "-K", _hex(key), "-iv", _hex(iv)], text.encode("utf-8"))
    b64 = base64.b64encode(raw).decode()
    return "".join(b64[i:i + 64] + "\r\n" for i in range(0, len(b64), 64))


def available():
    """True when openssl can run DES through its legacy provider here."""
    try:
        return decipher(encipher("x")) == "x"
    except CipherError:
        return False

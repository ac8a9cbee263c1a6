"""Throwaway test certificates through the openssl command: a CA (EC key, CA:TRUE), a server
certificate for 127.0.0.1 and localhost, and one for another name, both signed by the CA."""
import os
import subprocess

FILES = ("ca.pem", "server.pem", "server.key", "other.pem", "other.key")
OTHER_NAME = "other-name.invalid"
_NEW_EC_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-sha256", "-days", "3"]


def _run(args, cwd):
    done = subprocess.run(["openssl"] + args, cwd=cwd, capture_output=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("openssl %s failed: %s" % (args[0], done.stderr.decode(errors="replace")))


def _leaf(folder, name, subject, alt_names):
    _run(["req", "-x509", "-CA", "ca.pem", "-CAkey", "ca.key"] + _NEW_EC_KEY +
         ["-keyout", name + ".key", "-subj", subject,
          "-addext", "basicConstraints=critical,CA:FALSE",
          "-addext", "keyUsage=critical,digitalSignature",
          "-addext", "extendedKeyUsage=serverAuth",
          "-addext", "subjectAltName=" + alt_names,
          "-out", name + ".pem"], folder)


def make_test_certificates(folder):
    """Writes ca.pem (and ca.key), server.pem/.key and other.pem/.key into the folder; returns
    their paths."""
    os.makedirs(folder, exist_ok=True)
    _run(["req", "-x509"] + _NEW_EC_KEY +
         ["-keyout", "ca.key", "-subj", "/CN=Ballotrix throwaway test CA",
          "-addext", "basicConstraints=critical,CA:TRUE",
          "-addext", "keyUsage=critical,keyCertSign,cRLSign",
          "-out", "ca.pem"], folder)
    _leaf(folder, "server", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost")
    _leaf(folder, "other", "/CN=" + OTHER_NAME, "DNS:" + OTHER_NAME)
    return {name: os.path.join(folder, name) for name in FILES}

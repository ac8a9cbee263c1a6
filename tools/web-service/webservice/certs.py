"""Throwaway test certificates through the openssl command: a CA (EC key, CA:TRUE), a server
certificate for 127.0.0.1 and localhost, and one for another name, all signed by the CA."""
import os
import subprocess

FILES = ("ca.pem", "server.pem", "server.key", "other.pem", "other.key")
OTHER_NAME = "other-name.invalid"


def _run(args, cwd):
    done = subprocess.run(["openssl"] + args, cwd=cwd, capture_output=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("openssl %s failed: %s" % (args[0], done.stderr.decode(errors="replace")))


def _leaf(folder, name, subject, alt_names):
    _run(["genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", name + ".key"], folder)
    _run(["req", "-new", "-key", name + ".key", "-subj", subject, "-out", name + ".csr"], folder)
    with open(os.path.join(folder, name + ".ext"), "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=%s\n" % alt_names)
    _run(["x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
          "-days", "3", "-sha256", "-extfile", name + ".ext", "-out", name + ".pem"], folder)
    for leftover in (name + ".csr", name + ".ext"):
        os.remove(os.path.join(folder, leftover))


def make_test_certificates(folder):
    """Writes ca.pem, server.pem/.key and other.pem/.key into the folder; returns their paths."""
    os.makedirs(folder, exist_ok=True)
    _run(["genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "ca.key"], folder)
    _run(["req", "-x509", "-new", "-key", "ca.key", "-sha256", "-days", "3",
          "-subj", "/CN=Ballotrix throwaway test CA",
          "-addext", "basicConstraints=critical,CA:TRUE",
          "-addext", "keyUsage=critical,keyCertSign,cRLSign",
          "-out", "ca.pem"], folder)
    _leaf(folder, "server", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost")
    _leaf(folder, "other", "/CN=" + OTHER_NAME, "DNS:" + OTHER_NAME)
    return {name: os.path.join(folder, name) for name in FILES}

#!/usr/bin/env python3
"""Runs the HTTPS test service: `service.py serve --cert C --key K [--port 0]` prints
"port N" on standard output once it listens; `service.py certs DIR` makes throwaway test
certificates. SIGTERM or SIGINT stop it."""
import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from webservice.legacycipher import DEFAULT_IV, DEFAULT_KEY  # noqa: E402


def serve(args):
    from webservice.server import Config, Service
    control_key = args.control_key or os.environ.get("BX_WEB_SERVICE_CONTROL_KEY", "")
    service = Service(Config(host=args.host, port=args.port, cert=args.cert, key=args.key,
                             control_key=control_key, max_request_bytes=args.max_request_bytes,
                             io_timeout=args.io_timeout, session_seconds=args.session_seconds,
                             cipher_key=args.cipher_key, cipher_iv=args.cipher_iv))

    def stop(_signum, _frame):
        threading.Thread(target=service.httpd.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("port %d" % service.port, flush=True)
    service.serve_forever()
    service.httpd.server_close()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve", help="run the service")
    s.add_argument("--cert", required=True, help="server certificate (PEM)")
    s.add_argument("--key", required=True, help="its private key (PEM)")
    s.add_argument("--host", default="127.0.0.1")
    s.add_argument("--port", type=int, default=0, help="0 lets the system choose")
    s.add_argument("--control-key", default="",
                   help="secret the control path asks for in X-Control-Key (else $BX_WEB_SERVICE_CONTROL_KEY)")
    s.add_argument("--max-request-bytes", type=int, default=16 << 20)
    s.add_argument("--io-timeout", type=float, default=20.0, help="seconds a connection may stall")
    s.add_argument("--session-seconds", type=float, default=3600.0, help="lifetime of a session token")
    s.add_argument("--cipher-key", default=DEFAULT_KEY, help="Base64 DES key of the login cipher")
    s.add_argument("--cipher-iv", default=DEFAULT_IV, help="Base64 DES vector of the login cipher")
    c = sub.add_parser("certs", help="make a throwaway CA and server certificates")
    c.add_argument("folder")
    args = parser.parse_args()
    if args.command == "certs":
        from webservice.certs import make_test_certificates
        make_test_certificates(args.folder)
        return 0
    return serve(args)


if __name__ == "__main__":
    sys.exit(main())

"""A pyftpdlib server for tests: one account on a root folder, on 127.0.0.1 at a free port.

Usage: pyftpd_server.py ROOT USER PASSWORD
Prints the port on the first line of stdout, then serves until stdin closes or it is terminated.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # tests of a wrong password need no delay
    Handler.timeout = 30
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)

    def stop_when_parent_goes():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()

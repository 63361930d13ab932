"""A real FTP server (pyftpdlib) on 127.0.0.1 for the upload tests and the
benchmark: one user with write rights in the given folder. Prints the port it
listens on, then serves until it is terminated.

usage: URealFtpServer.py FOLDER USER PASSWORD
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    folder, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    # Active mode: the server connects back to the address in PORT, which is
    # the client's own 127.0.0.1 and an unprivileged port the system chose.
    handler.permit_foreign_addresses = False
    handler.permit_privileged_ports = False
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The web page's file server, for scripts/run-web.sh.

Usage: web_server.py --port N --directory SITE

Serves the files of SITE (no directory listings) on 127.0.0.1:N, N = 0 for
any free port, until interrupted. Prints "painter: http://127.0.0.1:N/"
once it is listening. A request whose path holds a control character
(%00 ...) is answered 400, one for no such file 404, each logged as one
line; nothing a request sends makes a traceback. The Server header names
this server alone, not the Python under it. A busy port is one line on
standard error saying how to choose another, exit status 1.

Limits: a connection's request line and headers must all arrive within
headLimitS of its opening, and a connection that neither sends nor takes a
byte for idleLimitS is closed, each logged as one line; a request line or
a header line over 64 KiB, or more than 100 headers, is answered 414 or 431
(Python's own limits). A request that stops short (`GET /` and nothing
more) so holds its thread for headLimitS at most; a client that stops
taking its answer, for idleLimitS.
"""
import argparse
import errno
import http.server
import socket
import sys
import threading
import urllib.parse

serverName = 'painter-web'
host = '127.0.0.1'
headLimitS = 10  # from a connection's opening to the end of its request's headers
idleLimitS = 30  # no byte sent or taken for this long ends a connection, once its
                 # head is in: longer than headLimitS, which ends a late head first
contentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '': 'application/octet-stream',
}


def has_control_character(text):
    return any(ord(c) < 0x20 or ord(c) == 0x7f for c in text)


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    server_version = serverName
    sys_version = ''
    extensions_map = contentTypes
    timeout = idleLimitS  # on every read and write of the connection

    def version_string(self):
        return serverName

    def setup(self):
        super().setup()
        self.headLate = False
        self.headTimer = threading.Timer(headLimitS, self.end_late_head)
        self.headTimer.daemon = True
        self.headTimer.start()

    def finish(self):
        self.headTimer.cancel()
        super().finish()

    # The head has not arrived in time: the connection is shut, which ends
    # the read that waits for it.
    def end_late_head(self):
        self.headLate = True
        self.log_message('closed: no whole request within %d s', headLimitS)
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def send_error(self, code, message=None, explain=None):
        if not self.headLate:
            super().send_error(code, message, explain)

    def parse_request(self):
        parsed = super().parse_request()
        self.headTimer.cancel()
        if self.headLate:
            self.close_connection = True
            return False
        return parsed

    # send_error's own line; the request's line that follows says it all.
    # A read or write that waited idleLimitS has a line of its own.
    def log_error(self, format, *args):
        if format.startswith('Request timed out'):
            self.log_message('closed: idle for %d s', idleLimitS)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def send_head(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if has_control_character(path):
            self.send_error(400, 'Bad request path')
            return None
        try:
            return super().send_head()
        except (OSError, ValueError):
            self.send_error(404, 'File not found')
            return None

    def list_directory(self, path):
        self.send_error(404, 'File not found')
        return None


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # What escapes a request (the browser hung up): one line, no traceback.
    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        sys.stderr.write('%s: %s\n' % (client_address[0], error))


def main():
    parser = argparse.ArgumentParser(prog='web_server.py', description='Serves the web page.')
    parser.add_argument('--port', type=int, required=True)
    parser.add_argument('--directory', required=True)
    args = parser.parse_args()

    def handler(*handler_args, **keywords):
        return SiteHandler(*handler_args, directory=args.directory, **keywords)

    try:
        server = SiteServer((host, args.port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            sys.stderr.write('run-web.sh: port %d is busy: choose another with --port N or PORT=N'
                             ' (0 for any free port)\n'
                             % args.port)
        else:
            sys.stderr.write('run-web.sh: cannot serve on %s:%d: %s\n'
                             % (host, args.port, error.strerror))
        return 1
    print('painter: http://%s:%d/' % (host, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())

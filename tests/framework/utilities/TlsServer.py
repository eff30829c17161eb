# A small HTTPS server for the reachability tests: serves 204 on 127.0.0.1
# with the certificate and key given, prints its port, and stops by itself
# after 30 seconds or when terminated.
import http.server
import ssl
import sys
import time


class NoContent(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), NoContent)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 0.2
print(server.server_address[1], flush=True)
end = time.time() + 30
while time.time() < end:
    server.handle_request()

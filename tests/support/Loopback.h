#pragma once
// A TCP socket bound to a free port on 127.0.0.1, for tests and benchmarks
// that run servers of their own: the kernel picks the port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

// Returns the socket (listening when asked) and writes its port.
inline int BindLoopback(int& port, bool listening = true) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  if (listening) listen(fd, 16);
  return fd;
}

}  // namespace TestSupport

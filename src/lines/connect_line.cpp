/*
 * Opens the caller's TCP connection from an address text. Opening the line splits the text into
 * host and port, resolves them and tries the results in turn with non-blocking connects; the first
 * socket that connects is kept in fd_ and serves both directions. A later open finds fd_ set and
 * skips all of this. Failures go through noteOpenFailure, which stores the reason and returns
 * false.
 */
#include "lines/connect_line.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

namespace qz::platform {

namespace {

// A host that neither answers nor refuses is given this long.
constexpr int kConnectTimeoutMillis = 5000;

bool isPort(std::string_view text) {
  // At most five digits keeps std::stoi in range: "99999" converts and is then refused by the
  // range check, while "123456" never gets that far.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
    return false;
  }
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

// 0, or the errno of a failed connect of `fd` to `address`.
int connectWithin(int fd, const addrinfo& address) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
  // On a non-blocking socket the attempt is usually still under way here. The socket turns
  // writable when it ends, well or badly, and SO_ERROR then tells which.
  if (errno != EINPROGRESS) return errno;
  pollfd p{fd, POLLOUT, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, kConnectTimeoutMillis);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

}  // namespace

bool parseConnectAddress(std::string_view text, std::string& host, std::string& port,
                         std::string& why) {
  std::string_view portText = text;
  host.clear();
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == text.npos || close + 1 >= text.size() || text[close + 1] != ':') {
      why = "an IPv6 address is written [address]:port";
      return false;
    }
    // For "[::1]:5000" the bracket closes at index 4, so the host is the three characters from
    // index 1 and the port starts at index 6.
    host = std::string(text.substr(1, close - 1));
    portText = text.substr(close + 2);
  } else if (const std::size_t colon = text.find(':'); colon != text.npos) {
    // With a second colon and no brackets, nothing tells where the address ends and the port
    // begins.
    if (text.find(':', colon + 1) != text.npos) {
      why = "an IPv6 address is written [address]:port";
      return false;
    }
    host = std::string(text.substr(0, colon));
    portText = text.substr(colon + 1);
  }
  if (!isPort(portText)) {
    why = "no port number from 1 to 65535";
    return false;
  }
  port = std::string(portText);
  return true;
}

// Closed here because close() calls virtual functions, which from the base destructor would no
// longer reach this class.
ConnectLine::~ConnectLine() {
  close();
}

bool ConnectLine::openDescriptors(int& inFd, int& outFd) {
  if (!fd_ && !connectOnce()) return false;
  inFd = fd_.get();
  outFd = fd_.get();
  return true;
}

// Tries each address the name gives (without one, the loopback addresses) until one answers.
bool ConnectLine::connectOnce() {
  std::string host;
  std::string port;
  std::string why;
  if (!parseConnectAddress(address_, host, port, why)) return noteOpenFailure(why);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int lookup =
      ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) return noteOpenFailure(::gai_strerror(lookup));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  // Each failed attempt overwrites this, so the reason noted is that of the last address tried.
  int error = ECONNREFUSED;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    UniqueFd fd(
        ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (!fd) {
      error = errno;
      continue;
    }
    error = connectWithin(fd.get(), *a);
    if (error == 0) {
      const int on = 1;
      ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // keys echo at once
      fd_ = std::move(fd);
      return true;
    }
  }
  return noteOpenFailure(error);
}

}  // namespace qz::platform

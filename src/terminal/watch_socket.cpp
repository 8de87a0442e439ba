#include "terminal/watch_socket.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qz::platform {

namespace {

constexpr char kSocketPrefix[] = "node";
constexpr char kSocketSuffix[] = ".sock";

// The node of a name node<digits>.sock; 0 for any other name.
int nodeOfName(const std::string& name) {
  const std::size_t prefix = sizeof kSocketPrefix - 1;
  const std::size_t suffix = sizeof kSocketSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kSocketPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSocketSuffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
  if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
  return std::stoi(digits);
}

}  // namespace

std::string watchSocketPath(int node) {
  return std::string(kWatchFolder) + "/" + kSocketPrefix + std::to_string(node) + kSocketSuffix;
}

std::string watchLockPath(int node) {
  return std::string(kWatchFolder) + "/" + kSocketPrefix + std::to_string(node) + ".lck";
}

std::vector<int> offeredNodes() {
  std::vector<int> nodes;
  DIR* dir = ::opendir(kWatchFolder);
  if (dir == nullptr) return nodes;
  while (const dirent* entry = ::readdir(dir)) {
    if (const int node = nodeOfName(entry->d_name); node > 0) nodes.push_back(node);
  }
  ::closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

UniqueFd connectToNode(int node, std::string& why) {
  const std::string path = watchSocketPath(node);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) {
    why = std::strerror(errno);
    return {};
  }
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
  const int err = errno;
  switch (err) {
    case ENOENT:
    case ECONNREFUSED:
      why = "node " + std::to_string(node) + " is not active in this game directory";
      break;
    case EACCES:
    case EPERM:
      why = "node " + std::to_string(node) +
            " can be watched only by the account that runs its door (or root)";
      break;
    default:
      why = "node " + std::to_string(node) + ": " + std::strerror(err);
  }
  return {};
}

bool peerIsOwnerOrRoot(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == 0 || cred.uid == ::geteuid();
}

}  // namespace qz::platform

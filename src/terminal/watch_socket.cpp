/*
 * Builds and parses the names of visits' sockets, checks the folder that holds them, and connects
 * clients to the doors behind them. The door goes through openWatchFolder first and makes its
 * files by the names built here; a client lists the folder with offeredVisits, which turns names
 * back into visits, and then connects. Building and parsing must therefore change together.
 * Nothing is remembered between calls, and failure travels as an empty descriptor with its reason
 * in `why`.
 */
#include "terminal/watch_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qz::platform {

namespace {

constexpr char kSocketPrefix[] = "node";
constexpr char kSocketSuffix[] = ".sock";
constexpr std::size_t kMaxNodeDigits = 5;
// Ten digits hold the largest process id accepted below, 2147483647; larger ten-digit numbers are
// turned away by the range check in visitOfSocketName.
constexpr std::size_t kMaxPidDigits = 10;

// Digits alone, at most `most` of them, as a number; -1 for anything else.
long digitsValue(const std::string& text, std::size_t most) {
  if (text.empty() || text.size() > most ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::stol(text);
}

std::string stem(const OfferedVisit& visit) {
  return kSocketPrefix + std::to_string(visit.node) + "-" + std::to_string(visit.pid);
}

std::string nodeText(int node) {
  return "node " + std::to_string(node);
}

}  // namespace

std::string watchSocketName(const OfferedVisit& visit) {
  return stem(visit) + kSocketSuffix;
}

std::string watchLockName(const OfferedVisit& visit) {
  return stem(visit) + ".lck";
}

std::string watchSocketPath(const OfferedVisit& visit) {
  return std::string(kWatchFolder) + "/" + watchSocketName(visit);
}

OfferedVisit visitOfSocketName(const std::string& name) {
  // The sizes leave out the terminating NUL: 4 for the prefix, 5 for the suffix.
  const std::size_t prefix = sizeof kSocketPrefix - 1;
  const std::size_t suffix = sizeof kSocketSuffix - 1;
  // At least one character must lie between prefix and suffix, which also keeps the substr length
  // below from wrapping.
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kSocketPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSocketSuffix) != 0) {
    return {};
  }
  // For "node3-4711.sock" the middle is "3-4711" and the dash is at 1, giving node 3 and process
  // 4711. A second dash ends up in the process part, where digitsValue refuses it.
  const std::string middle = name.substr(prefix, name.size() - prefix - suffix);
  const std::size_t dash = middle.find('-');
  if (dash == std::string::npos) return {};
  const long node = digitsValue(middle.substr(0, dash), kMaxNodeDigits);
  const long pid = digitsValue(middle.substr(dash + 1), kMaxPidDigits);
  if (node <= 0 || pid <= 0 || pid > 0x7fffffffL) return {};
  return {static_cast<int>(node), static_cast<pid_t>(pid)};
}

UniqueFd openWatchFolder(std::string& why) {
  const std::string name = kWatchFolder;
  // A name that already exists is accepted here whatever it is; the checks that follow decide
  // whether it will do.
  if (::mkdir(kWatchFolder, 0700) != 0 && errno != EEXIST) {
    why = name + " cannot be made: " + std::strerror(errno);
    return {};
  }
  UniqueFd folder(::open(kWatchFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    // Kept because lstat may overwrite errno. The link is tested first, since opening one with
    // these flags may also fail with ENOTDIR.
    const int err = errno;
    struct stat st {};
    if (::lstat(kWatchFolder, &st) == 0 && S_ISLNK(st.st_mode)) {
      why = name + " is a symbolic link";
    } else if (err == ENOTDIR) {
      why = name + " is not a folder";
    } else {
      why = name + ": " + std::strerror(err);
    }
    return {};
  }
  // Asked of the open descriptor, so the answers concern the very folder that is returned, even if
  // the name is replaced meanwhile.
  struct stat st {};
  if (::fstat(folder.get(), &st) != 0) {
    why = name + ": " + std::strerror(errno);
    return {};
  }
  if (st.st_uid != ::geteuid()) {
    why = name + " belongs to another account";
    return {};
  }
  // Any group or other permission bit refuses the folder: 0750 & 077 leaves 050, and the message
  // shows 0750.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    why = name + " is open to other accounts (mode " + mode + ")";
    return {};
  }
  return folder;
}

std::vector<OfferedVisit> offeredVisits(int folder) {
  std::vector<OfferedVisit> visits;
  DIR* dir = nullptr;
  if (folder < 0) {
    dir = ::opendir(kWatchFolder);
  } else if (const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             listed >= 0) {
    dir = ::fdopendir(listed);  // a descriptor of its own, which closedir closes
    if (dir == nullptr) ::close(listed);
  }
  if (dir == nullptr) return visits;
  while (const dirent* entry = ::readdir(dir)) {
    if (const OfferedVisit visit = visitOfSocketName(entry->d_name); visit.node > 0) {
      visits.push_back(visit);
    }
  }
  ::closedir(dir);
  std::sort(visits.begin(), visits.end());
  return visits;
}

std::vector<int> offeredNodes() {
  std::vector<int> nodes;
  for (const OfferedVisit& visit : offeredVisits()) {
    // Comparing with the last node is enough because the visits come sorted: nodes 1, 1, 3 give 1,
    // 3.
    if (nodes.empty() || nodes.back() != visit.node) nodes.push_back(visit.node);
  }
  return nodes;
}

std::string unlistedReason(int node) {
  // Only EACCES yields a reason; a missing folder gives "", leaving the caller to find no visits.
  if (::access(kWatchFolder, R_OK | X_OK) == 0 || errno != EACCES) return {};
  return (node != 0 ? nodeText(node) : std::string("a node")) +
         " can be watched only by the account that runs its door (or root)";
}

UniqueFd connectToVisit(const OfferedVisit& visit, std::string& why) {
  const std::string path = watchSocketPath(visit);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address was zeroed and its last byte is never written, so the path stays NUL-terminated.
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
    // The socket file is gone, or no process listens on it any more. connectToNode and the watch
    // client search for "not active" to tell this from a refusal, so that wording must stay in
    // step with them.
    case ECONNREFUSED:
      why = nodeText(visit.node) + " is not active in this game directory";
      break;
    case EACCES:
    case EPERM:
      why =
          nodeText(visit.node) + " can be watched only by the account that runs its door (or root)";
      break;
    default:
      why = nodeText(visit.node) + ": " + std::strerror(err);
  }
  return {};
}

UniqueFd connectToNode(int node, std::string& why) {
  why = unlistedReason(node);
  if (!why.empty()) return {};
  // Stands unless a refusal or a count of several visits replaces it. It is also left in place on
  // success, so callers must judge by the descriptor.
  why = nodeText(node) + " is not active in this game directory";
  UniqueFd live;
  std::vector<OfferedVisit> running;
  for (const OfferedVisit& visit : offeredVisits()) {
    if (visit.node != node) continue;
    std::string reason;
    UniqueFd fd = connectToVisit(visit, reason);
    if (!fd) {
      // A socket a killed door left says nothing; a refusal is the reason unless a visit runs.
      if (running.empty() && reason.find("not active") == std::string::npos) why = reason;
      continue;
    }
    running.push_back(visit);
    live = std::move(fd);
  }
  if (running.size() == 1) return live;
  if (running.size() > 1) {
    why = nodeText(node) + " has " + std::to_string(running.size()) + " visits (processes";
    for (std::size_t i = 0; i < running.size(); ++i) {
      // Processes 40, 52 and 61 read " 40, 52 and 61".
      why += (i == 0                    ? " "
              : i + 1 == running.size() ? " and "
                                        : ", ") +
             std::to_string(running[i].pid);
    }
    why += ")";
  }
  return {};
}

bool peerIsOwnerOrRoot(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  // The kernel supplies these credentials, not the peer's own words; if they cannot be had, the
  // answer is no.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == 0 || cred.uid == ::geteuid();
}

}  // namespace qz::platform

// Where a visit's console is offered to watchers, and the two ends of the connection: a
// Unix-domain stream socket per visit in the game directory's folder .qzwatch, named by the
// node and the door's process id (two visits that claim one node number each have their own),
// and reached by its relative path (so the socket address's 108-byte limit never depends on
// where the game directory is). The door uses the folder only when it is a real folder of its
// own account that no other account may enter, and makes everything in it through the folder's
// descriptor, following no link; the socket is the account's alone (0600), and the door checks
// every connection's credentials besides.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "system/unique_fd.h"

namespace qz::platform {

inline constexpr char kWatchFolder[] = ".qzwatch";

// One visit's socket: node<N>-<pid>.sock, and the lock file its door holds while it runs,
// node<N>-<pid>.lck (a socket whose lock nobody holds is one a killed door left).
struct OfferedVisit {
  int node = 0;
  pid_t pid = 0;
  auto operator<=>(const OfferedVisit&) const = default;
};
std::string watchSocketName(const OfferedVisit& visit);
std::string watchLockName(const OfferedVisit& visit);
// The socket's path from the game directory: .qzwatch/node<N>-<pid>.sock.
std::string watchSocketPath(const OfferedVisit& visit);
// The visit a name in the folder is the socket of; node 0 for any other name.
OfferedVisit visitOfSocketName(const std::string& name);

// The door's side: the folder, made when missing (0700), open as a descriptor; none, with the
// reason in `why` (one line, no newline), when the name is a symbolic link or no folder, or the
// folder belongs to another account or lets another account in.
UniqueFd openWatchFolder(std::string& why);

// The visits that have a socket in the folder, by node and then process id (sockets left by
// doors that were killed among them: connecting to one is refused); in the folder open as
// `folder` when one is given.
std::vector<OfferedVisit> offeredVisits(int folder = -1);
// Their nodes, each once, in order.
std::vector<int> offeredNodes();

// Why the folder's sockets cannot be listed by this account (the folder is another account's
// alone), naming node `node` (0: any node); "" when they can, or there is no folder.
std::string unlistedReason(int node);

// A connection to a visit's door, or none with the reason in `why` (one line, no newline).
UniqueFd connectToVisit(const OfferedVisit& visit, std::string& why);
// A connection to the one visit running on node `node`; none with the reason in `why` when
// none runs there, or when several do (the reason names them).
UniqueFd connectToNode(int node, std::string& why);

// Whether the process at the other end of a connected Unix socket runs as this process's
// effective user or as root.
bool peerIsOwnerOrRoot(int fd);

// The requests a client opens its connection with (one line each) and the door's first line of
// an accepted watch; a refusal is one line of its own instead, and the connection is closed.
inline constexpr char kWatchRequest[] = "WATCH\n";
inline constexpr char kStatusRequest[] = "STATUS\n";
inline constexpr char kWatchAccepted[] = "QZWATCH 1\n";

}  // namespace qz::platform

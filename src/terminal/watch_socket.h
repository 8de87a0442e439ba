// Where a node's console is offered to watchers, and the two ends of the connection: a
// Unix-domain stream socket per node in the game directory's folder .qzwatch, named by its
// relative path (so the socket address's 108-byte limit never depends on where the game
// directory is). The folder is the account's alone (0700), the socket too (0600), and the door
// checks every connection's credentials besides.
#pragma once

#include <string>
#include <vector>

#include "system/unique_fd.h"

namespace qz::platform {

inline constexpr char kWatchFolder[] = ".qzwatch";

// .qzwatch/node<N>.sock, and the lock file the door of node N holds while it runs.
std::string watchSocketPath(int node);
std::string watchLockPath(int node);

// The nodes that have a socket in the folder, in order (a socket left by a door that was killed
// among them: connecting to it is refused).
std::vector<int> offeredNodes();

// A connection to node `node`'s door, or none with the reason in `why` (one line, no newline).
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

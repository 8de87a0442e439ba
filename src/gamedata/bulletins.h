// lbull.txt and the two BBS bulletins built from it: the colour one (lottoc.dat + lbull.txt)
// and the monochrome one (lottom.dat + lbull.txt), at the paths sysop.cfg gives.
#pragma once

#include "gamedata/file_commands.h"
#include "gamedata/sysop_config.h"

namespace qz::gamedata {

// Rewrites lbull.txt with the winners text, or with the no-winners text.
void saveBulletinText(bool prizeWinners, platform::Journal& journal);

// Rebuilds both bulletins. A bulletin path is only ever a file path, taken without the blanks
// around it; an empty or blank one skips that bulletin and says so. A symbolic link is followed;
// a bulletin whose folder cannot be written is rewritten in place; anything but a regular file
// is refused and skipped, with a line saying so (the journal's commit names it again).
Problems rebuildBulletins(const SysopConfig& config, platform::Journal& journal);

}  // namespace qz::gamedata

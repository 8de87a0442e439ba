/*
 * Writes the nightly text to lbull.txt and joins it behind a header file into each BBS bulletin,
 * all through the caller's journal. rebuildBulletins uses whatever lbull.txt holds, so a new text
 * has to be saved first. A bulletin that fails adds to the returned problems and does not keep the
 * other from being tried.
 */
#include "gamedata/bulletins.h"

#include "gamedata/text_record.h"
#include "storage/files.h"
#include "system/dos_text.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "lbull.txt";

void rebuild(const std::string& header, const std::string& path, const char* which,
             platform::Journal& journal, Problems& problems) {
  std::string destination = platform::stripBlanks(path);
  if (destination.empty()) {
    problems.push_back(std::string("No ") + which +
                       " bulletin path in sysop.cfg: bulletin skipped");
    return;
  }
  auto joined = joinedText({header, kFile}, journal, problems);
  if (!joined) return;
  const std::string refused = journal.replaceBulletin(destination, *joined);
  if (!refused.empty()) {
    std::string line = std::string(which) + " bulletin " + destination + " not written: " + refused;
    // Capitalises the first letter by ASCII arithmetic ("colour" becomes "Colour"), so `which`
    // must begin with a lower-case letter.
    line[0] = static_cast<char>(line[0] - 'a' + 'A');
    problems.push_back(line);
  }
}

}  // namespace

void saveBulletinText(bool prizeWinners, platform::Journal& journal) {
  // Two empty lines set the text off from the header that precedes it in the joined bulletins.
  std::string text = plainLine("") + plainLine("");
  if (prizeWinners) {
    text += plainLine("There were some PRIZE WINNERS last night! Check the LOTTO");
    text += plainLine("door and see if you were one of them!");
  } else {
    text += plainLine("There were no PRIZE WINNINGS tickets drawn last night. Pick");
    text += plainLine("your ticket numbers again today and maybe you'll be a winner");
    text += plainLine("in tonight's drawing!");
  }
  journal.replace(kFile, text);
}

Problems rebuildBulletins(const SysopConfig& config, platform::Journal& journal) {
  Problems problems;
  rebuild("lottoc.dat", config.colorBulletinPath, "colour", journal, problems);
  rebuild("lottom.dat", config.monoBulletinPath, "mono", journal, problems);
  return problems;
}

}  // namespace qz::gamedata

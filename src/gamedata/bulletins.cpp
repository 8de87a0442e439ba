#include "gamedata/bulletins.h"

#include "gamedata/text_record.h"
#include "platform/dos_text.h"
#include "platform/files.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "lbull.txt";

void rebuild(const std::string& header, const std::string& path, const char* which,
             Problems& problems) {
  std::string destination = platform::stripBlanks(path);
  if (destination.empty()) {
    problems.push_back(std::string("No ") + which +
                       " bulletin path in sysop.cfg: bulletin skipped");
    return;
  }
  for (auto& problem : joinCommand({header, kFile}, destination)) {
    problems.push_back(std::move(problem));
  }
}

}  // namespace

void saveBulletinText(bool prizeWinners) {
  std::string text = plainLine("") + plainLine("");
  if (prizeWinners) {
    text += plainLine("There were some PRIZE WINNERS last night! Check the LOTTO");
    text += plainLine("door and see if you were one of them!");
  } else {
    text += plainLine("There were no PRIZE WINNINGS tickets drawn last night. Pick");
    text += plainLine("your ticket numbers again today and maybe you'll be a winner");
    text += plainLine("in tonight's drawing!");
  }
  platform::writeFileAtomic(kFile, text);
}

Problems rebuildBulletins(const SysopConfig& config) {
  Problems problems;
  rebuild("lottoc.dat", config.colorBulletinPath, "colour", problems);
  rebuild("lottom.dat", config.monoBulletinPath, "mono", problems);
  return problems;
}

}  // namespace qz::gamedata

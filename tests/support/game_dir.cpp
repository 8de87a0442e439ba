/*
 * Fills a temporary game folder with the shared .dat files and fixed settings and results, and
 * builds the text of a drop file for a given caller. The two are separate: the folder gets no drop
 * file here.
 */
#include "support/game_dir.h"

#include <filesystem>
#include <vector>

#include "storage/files.h"

namespace qz::test {

void writeGameDirectory(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(QZ_SHARE)) {
    if (entry.path().extension() == ".dat") {
      // copy_file() throws if the target exists, so the folder must not yet hold these names.
      std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    }
  }
  dir.write("sysop.cfg",
            platform::crlfLines({"A free week of downloads", "for four numbers",
                                 "A month of extra time", "for five numbers", "Lifetime access",
                                 "for all six!", "lotto.ans", "lotto.asc", "49", "5"}));
  dir.write("special.usr", "");
  dir.write("lptoday.dat", "JOHN NOBODY\r\n");
  dir.write("lstats.dat", "41\r\n100\r\n3\r\n");
  dir.write("lnum.dat", "3,14,15,22,35,41\r\n");
  dir.write("lnumw.dat", "5\r\n4\r\n3\r\n2\r\n1\r\n0\r\n0\r\n");
  dir.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nJane\r\nSysop\r\n");
}

std::string doorSysFor(const std::string& name, const std::string& line1) {
  // Indexes count from 0, so the name at lines[9] is the tenth of 52 lines; those not set stay
  // empty.
  std::vector<std::string> lines(52, "");
  lines[0] = line1;
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = "1";
  lines[4] = "38400";
  lines[5] = "Y";
  lines[9] = name;
  lines[14] = "30";
  lines[15] = "12";
  lines[16] = "12/19/26";
  lines[17] = "3600";
  lines[18] = "60";
  lines[19] = "GR";
  lines[20] = "24";
  return platform::crlfLines(lines);
}

}  // namespace qz::test

// USERINFO.DAT: its 19 lines, most of them carried back as they came.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 19;

// Fields without an entry here are not touched, so they keep the values that the DOOR.SYS read
// gave them.
const std::vector<LineField>& userinfoTable() {
  static const std::vector<LineField> table = {
      nameLine(1, &R::userName),
      textLine(2, &R::connectSpeed),
      carriedTextLine(3),
      textLine(4, &R::ansiNgText),
      yesNoLine(5, &R::errorCorrected),
      {6,
       [](R& r, const std::string& s) {
         // The whole line is kept for writing back, as the logon time uses only its first five
         // characters: "09:15:30" gives 09:15, and " 9:15" gives 9:15 once stripped.
         r.carriedLines[6] = s;
         setLogonTime(r, stripBlanks(leftPart(s, 5)));
       },
       [](const R& r) { return carriedText(r, 6); }},
      carriedTextLine(7),
      numberLine(8, &R::minutesLeft, &R::minutesLeftNow),
      carriedTextLine(9),
      carriedTextLine(10),
      carriedTextLine(11),
      carriedTextLine(12),
      carriedTextLine(13),
      carriedTextLine(14),
      nameLine(15, &R::aliasName),
      carriedTextLine(16),
      carriedTextLine(17),
      carriedTextLine(18),
      textLine(19, &R::lastNewFilesScanDate),
  };
  return table;
}

}  // namespace

constinit const LineFormat kUserinfoDatLines{.lineCount = kLineCount, .table = userinfoTable};

}  // namespace qz::dropfile

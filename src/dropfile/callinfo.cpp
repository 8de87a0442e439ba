// CALLINFO.BBS: its lines, the speed codes of line 2, and the lines only newer hosts write.
#include <string_view>
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 36;

// One pair serves both directions: the reader looks up the code, the writer the speed. Both
// columns must stay free of duplicates for a line to come back as it was read.
struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};

constexpr SpeedCode kSpeedCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

void makeLocal(R& r) {
  r.connectSpeed = "LOCAL";
  r.localMode = true;
}

// The text is stored first and replaced only on a match, so "3" becomes "9600" while "38400" stays
// as it is. The test is on the line itself, not on the field being changed. Code "5" and the plain
// word LOCAL both set localMode; no other speed clears it, because the lines for the connection
// and the port can set it too.
void readSpeedCode(R& r, const std::string& s) {
  r.connectSpeed = s;
  for (const auto& entry : kSpeedCodes) {
    if (s == entry.code) r.connectSpeed = entry.speed;
  }
  if (r.connectSpeed == "LOCAL") r.localMode = true;
}

// A speed with no code (the reader took an unknown code over unchanged) goes back as it came.
std::string speedCode(const R& r) {
  for (const auto& entry : kSpeedCodes) {
    if (r.connectSpeed == entry.speed) return std::string(entry.code);
  }
  return r.connectSpeed;
}

// Accepts COM1 to COM4 in capitals, with or without a colon: "COM2:" gives port 2. Anything else,
// an empty line or "COM5" included, gives port 0 and a local caller, whose speed is then written
// as code "5". The text is kept so that the line is written back unchanged.
void readPort(R& r, const std::string& s) {
  r.comPortText = s;
  for (i16 n = 1; n <= 4; ++n) {
    std::string name = "COM" + std::to_string(n);
    if (s == name || s == name + ":") {
      r.comPort = n;
      return;
    }
  }
  r.comPort = 0;
  makeLocal(r);
}

// Lines 31 to 36 come only from newer hosts: an empty or missing one leaves the field alone.
FromLine whenNotEmpty(FromLine read) {
  // The reader is captured by value because the returned function outlives this call's parameter.
  return [read](R& r, const std::string& s) {
    if (!s.empty()) read(r, s);
  };
}

LineField carriedWhenNotEmpty(int line) {
  // Only the reading half is wrapped; the line is written just as carriedTextLine does it.
  LineField field = carriedTextLine(line);
  field.read = whenNotEmpty(field.read);
  return field;
}

// Each row joins a line number to the way it is read and written. Where the record keeps only an
// interpreted form, the row also stores the raw text and writes that back. The table is built on
// the first call and lives on, so the reference stays valid.
const std::vector<LineField>& callinfoTable() {
  static const std::vector<LineField> table = {
      nameLine(1, &R::userName),
      {2, readSpeedCode, speedCode},
      textLine(3, &R::city),
      numberLine(4, &R::securityLevel),
      numberLine(5, &R::minutesLeft, &R::minutesLeftNow),
      {6,
       [](R& r, const std::string& s) {
         r.graphicsModeText = s;
         r.colorGraphics = s == "COLOR";
       },
       [](const R& r) { return r.graphicsModeText; }},
      textLine(7, &R::password),
      keptNumberLine(8, &R::userRecordNumber),
      numberLine(9, &R::minutesUsed),
      carriedTextLine(10),
      {11,
       [](R& r, const std::string& s) {
         r.carriedLines[11] = s;
         setLogonTime(r, stripBlanks(leftPart(s, 5)));
       },
       [](const R& r) { return carriedText(r, 11); }},
      textLine(12, &R::conferencesJoined),
      keptNumberLine(13, &R::filesDownloadedToday),
      keptNumberLine(14, &R::downloadKLimit),
      keptNumberLine(15, &R::downloadKToday),
      carriedTextLine(16),
      textLine(17, &R::homePhone),
      {18,
       [](R& r, const std::string& s) {
         // The raw line keeps its slashes for writing, while the record gets the first 8
         // characters with dashes: "01/02/94" becomes "01-02-94".
         r.carriedLines[18] = s;
         r.lastDateOn = leftPart(s, 8);
         for (char& c : r.lastDateOn) {
           if (c == '/') c = '-';
         }
       },
       [](const R& r) { return carriedText(r, 18); }},
      textLine(19, &R::expertMode),
      textLine(20, &R::defaultProtocol),
      textLine(21, &R::lastNewFilesScanDate),
      numberLine(22, &R::timesOn),
      keptNumberLine(23, &R::pageLength),
      carriedTextLine(24),
      numberLine(25, &R::totalUploads),
      numberLine(26, &R::totalDownloads),
      carriedTextLine(27),
      {28,
       [](R& r, const std::string& s) {
         r.carriedLines[28] = s;
         if (upperCase(s) == "LOCAL") makeLocal(r);
       },
       [](const R& r) { return carriedText(r, 28); }},
      {29, readPort, [](const R& r) { return r.comPortText; }},
      textLine(30, &R::birthDate),
      {31, whenNotEmpty([](R& r, const std::string& s) { r.portSpeed = s; }),
       [](const R& r) { return r.portSpeed; }},
      carriedWhenNotEmpty(32),
      {33, whenNotEmpty([](R& r, const std::string& s) {
         r.carriedLines[33] = s;
         // The flag is only ever raised here; a line without "MNP" in capitals leaves it as it
         // was.
         if (s.find("MNP") != std::string::npos) r.errorCorrected = true;
       }),
       [](const R& r) { return carriedText(r, 33); }},
      carriedWhenNotEmpty(34),
      {35, whenNotEmpty([](R& r, const std::string& s) {
         r.nodeNumber = numberIn<i16>(35, s);
         // Node numbers start at 1, so zero and negative values become 1.
         if (r.nodeNumber <= 0) r.nodeNumber = 1;
       }),
       [](const R& r) { return numberText(r.nodeNumber); }},
      carriedWhenNotEmpty(36),
  };
  return table;
}

// Lines 31 to 36 may be missing; the node is then 1.
void defaultNode(R& r, platform::Clock&) {
  r.nodeNumber = 1;
}

void showScreen(R& r, const DropLines&, platform::Clock&) {
  r.screenDisplay = true;
}

}  // namespace

constinit const LineFormat kCallinfoBbsLines{
    .lineCount = kLineCount, .table = callinfoTable, .before = defaultNode, .after = showScreen};

}  // namespace qz::dropfile

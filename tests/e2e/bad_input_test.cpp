// Bad input for every file the program reads: each file, spoiled in each way, in the mode that
// reads it (a door visit, the nightly run, the utility's reset). A run must end within its time
// bound, never by a signal or a sanitizer report, with the outcome the game's rules give for it,
// and change no file the mode does not write. Rows with the same rule are grouped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bad_input_runs.h"
#include "nightly_process.h"
#include "storage/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

enum class Defect {
  None,
  Missing,
  Empty,
  Truncated,
  LineShort,
  Garbage,
  LfOnly,
  CtrlZ,
  MegaLine,
  // The text drop files' own: what hosts and sysops put where a drop file is expected.
  CrOnly,
  OverSize,
  UsedOutOfRange,
  UnusedOutOfRange,
  Folder,
  Fifo,
  Link,
};

constexpr Defect kDefects[] = {Defect::Missing,   Defect::Empty,   Defect::Truncated,
                               Defect::LineShort, Defect::Garbage, Defect::LfOnly,
                               Defect::CtrlZ,     Defect::MegaLine};
constexpr Defect kDropFileDefects[] = {Defect::CrOnly,
                                       Defect::OverSize,
                                       Defect::UsedOutOfRange,
                                       Defect::UnusedOutOfRange,
                                       Defect::Folder,
                                       Defect::Fifo,
                                       Defect::Link};

const char* defectName(Defect d) {
  switch (d) {
    case Defect::None:
      return "good";
    case Defect::Missing:
      return "missing";
    case Defect::Empty:
      return "empty";
    case Defect::Truncated:
      return "truncated mid-line";
    case Defect::LineShort:
      return "one line short";
    case Defect::Garbage:
      return "garbage bytes";
    case Defect::LfOnly:
      return "LF-only lines";
    case Defect::CtrlZ:
      return "Ctrl-Z in the middle";
    case Defect::MegaLine:
      return "1 MB line first";
    case Defect::CrOnly:
      return "CR-only lines";
    case Defect::OverSize:
      return "one byte over the size";
    case Defect::UsedOutOfRange:
      return "a number it uses out of range";
    case Defect::UnusedOutOfRange:
      return "a number it does not use out of range";
    case Defect::Folder:
      return "a folder";
    case Defect::Fifo:
      return "a FIFO";
    case Defect::Link:
      return "a link to the host's file";
  }
  return "?";
}

// Where a case starts from, and so the mode that reads its file.
enum class Scene { DoorSys, Callinfo, Dorinfo, Door32, Pcboard, Returning, Nightly, Reset };

const char* sceneName(Scene s) {
  switch (s) {
    case Scene::DoorSys:
      return "visit";
    case Scene::Callinfo:
      return "visit (CALLINFO.BBS)";
    case Scene::Dorinfo:
      return "visit (DORINFO1.DEF)";
    case Scene::Door32:
      return "visit (DOOR32.SYS)";
    case Scene::Pcboard:
      return "visit (PCBOARD.SYS)";
    case Scene::Returning:
      return "visit, already played";
    case Scene::Nightly:
      return "LOTTO";
    case Scene::Reset:
      return "UTILITY reset";
  }
  return "?";
}

enum class Outcome {
  Same,           // ends 0 and every other file is as after the same run on good files
  Shown,          // as Same; the caller got the text up to a Ctrl-Z, a 1 MB line whole
  NotFound,       // as Same, and the caller was shown "File not found!"
  GoesOn,         // ends 0 without an error; only files the mode writes have changed
  Noted,          // as GoesOn, and the local screen named the file that could not be used
  Fatal,          // status 1 and one line "qzlotto: <text>" on standard error; no file changed
  Handler,        // status 1, the error handler's report with <texts> on the console and one new
                  // PORTCO.ERR line; no other file changed
  Stops,          // status 1, <texts> on the console; no file changed
  NotApplicable,  // a binary record has no lines
};

struct Row {
  Scene setup;
  std::vector<std::string> files;
  std::vector<Defect> defects;
  Outcome outcome;
  std::vector<std::string> texts = {};  // "{}" stands for the file's name
};

using D = Defect;
using O = Outcome;
using S = Scene;

const std::vector<std::string> kShownFiles = {"lot1.dat",  "lot3.dat",  "lot4.dat",  "lot5.dat",
                                              "lot6.dat",  "lot7.dat",  "lot8.dat",  "lot9.dat",
                                              "lot10.dat", "lnumw.txt", "lotto7.dat"};
const std::vector<Defect> kAllButMissing = {D::Empty,  D::Truncated, D::LineShort, D::Garbage,
                                            D::LfOnly, D::CtrlZ,     D::MegaLine};
const std::vector<std::string> kCopiedDays = {"1day.dat", "2day.dat", "3day.dat",
                                              "4day.dat", "5day.dat", "6day.dat"};

// What the console and standard error say of a refused drop file.
const std::vector<std::string> kNoName = {"Error reading System File!!", "Input Past End",
                                          "qzlotto: drop file ", ": no caller's name in it\r\n"};
const std::vector<std::string> kBinary = {"Error reading System File!!", "Path/File access error",
                                          "qzlotto: drop file ",
                                          ": holds NUL bytes, not a text file\r\n"};
const std::vector<std::string> kTooLarge = {"Error reading System File!!", "Path/File access error",
                                            "qzlotto: drop file ",
                                            ": larger than 64 KiB, no drop file is\r\n"};
const std::vector<std::string> kOutOfRange = {"Error reading System File!!", "Overflow",
                                              "is out of the range"};
const std::vector<std::string> kFolder = {"Error reading System File!!", "Path/File access error",
                                          "qzlotto: drop file ", ": a folder, not a file\r\n"};
const std::vector<std::string> kFifo = {"Error reading System File!!", "Path/File access error",
                                        "qzlotto: drop file ", ": a FIFO, not a file\r\n"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Row> kRows = {
    // Screens and lists shown to the caller: a missing one is reported and the visit goes on;
    // whatever bytes one holds are sent as they are, up to a Ctrl-Z.
    {S::DoorSys, kShownFiles, {D::Missing}, O::NotFound},
    {S::DoorSys, kShownFiles, kAllButMissing, O::Shown},
    {S::Returning, {"lot2.dat"}, {D::Missing}, O::NotFound},
    {S::Returning, {"lot2.dat"}, kAllButMissing, O::Shown},

    // The door configuration file is read by the framework's start-up: its errors go to the
    // error handler; a first line that names no drop file is the configuration error.
    {S::DoorSys, {"qzlotto.cfg"}, {D::Missing}, O::Handler, {"File not found"}},
    {S::DoorSys,
     {"qzlotto.cfg"},
     {D::Empty, D::Truncated, D::LineShort, D::CtrlZ},
     O::Handler,
     {"Input Past End"}},
    {S::DoorSys, {"qzlotto.cfg"}, {D::LfOnly}, O::Same},
    {S::DoorSys, {"qzlotto.cfg"}, {D::Garbage, D::MegaLine}, O::Stops, {"Configuration error!"}},

    // Text drop files: a missing one is reported, then the error handler; missing lines read as
    // empty text or 0 and the visit goes on.
    {S::DoorSys, {"DOOR.SYS"}, {D::Missing}, O::Handler, {"Error reading System File!!"}},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Missing}, O::Handler, {"Error reading System File!!"}},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::Missing}, O::Handler, {"Error reading System File!!"}},
    {S::Door32,
     {"DOOR32.SYS"},
     {D::Missing},
     O::Handler,
     {"Error reading System File!!", "qzlotto: drop file DOOR32.SYS: not found\r\n"}},
    // Lines that end in LF or a lone CR are lines; a link is followed to the host's file, a
    // number the door does not use goes back as it came (both checked on the file too).
    {S::DoorSys, {"DOOR.SYS"}, {D::LfOnly, D::CrOnly, D::UnusedOutOfRange, D::Link}, O::Same},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::LfOnly, D::CrOnly, D::UnusedOutOfRange, D::Link}, O::Same},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::LfOnly, D::CrOnly, D::UnusedOutOfRange, D::Link}, O::Same},
    {S::Door32, {"DOOR32.SYS"}, {D::LfOnly, D::CrOnly, D::UnusedOutOfRange, D::Link}, O::Same},
    {S::DoorSys, {"DOOR.SYS"}, {D::Truncated, D::LineShort, D::CtrlZ}, O::GoesOn},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Truncated, D::LineShort, D::CtrlZ}, O::GoesOn},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::LineShort}, O::GoesOn},
    // A comm type spoiled to no number is a local caller: the visit goes on at the console.
    {S::Door32, {"DOOR32.SYS"}, {D::Truncated, D::LineShort, D::CtrlZ}, O::GoesOn},
    // A file that names no caller is nobody's visit: refused, before anything is written. So is
    // one that is no text, larger than any drop file, or not a file at all, and a number the
    // door uses that its field cannot hold.
    {S::DoorSys, {"DOOR.SYS"}, {D::Empty}, O::Handler, kNoName},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Empty}, O::Handler, kNoName},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::Empty, D::Truncated, D::CtrlZ}, O::Handler, kNoName},
    {S::Door32, {"DOOR32.SYS"}, {D::Empty}, O::Handler, kNoName},
    {S::DoorSys, {"DOOR.SYS"}, {D::Garbage}, O::Handler, kBinary},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Garbage}, O::Handler, kBinary},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::Garbage}, O::Handler, kBinary},
    {S::Door32, {"DOOR32.SYS"}, {D::Garbage}, O::Handler, kBinary},
    {S::DoorSys, {"DOOR.SYS"}, {D::MegaLine, D::OverSize}, O::Handler, kTooLarge},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::MegaLine, D::OverSize}, O::Handler, kTooLarge},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::MegaLine, D::OverSize}, O::Handler, kTooLarge},
    {S::Door32, {"DOOR32.SYS"}, {D::MegaLine, D::OverSize}, O::Handler, kTooLarge},
    {S::DoorSys, {"DOOR.SYS"}, {D::UsedOutOfRange}, O::Handler, kOutOfRange},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::UsedOutOfRange}, O::Handler, kOutOfRange},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::UsedOutOfRange}, O::Handler, kOutOfRange},
    {S::Door32, {"DOOR32.SYS"}, {D::UsedOutOfRange}, O::Handler, kOutOfRange},
    {S::DoorSys, {"DOOR.SYS"}, {D::Folder}, O::Handler, kFolder},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Folder}, O::Handler, kFolder},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::Folder}, O::Handler, kFolder},
    {S::Door32, {"DOOR32.SYS"}, {D::Folder}, O::Handler, kFolder},
    {S::DoorSys, {"DOOR.SYS"}, {D::Fifo}, O::Handler, kFifo},
    {S::Callinfo, {"CALLINFO.BBS"}, {D::Fifo}, O::Handler, kFifo},
    {S::Dorinfo, {"DORINFO1.DEF"}, {D::Fifo}, O::Handler, kFifo},
    {S::Door32, {"DOOR32.SYS"}, {D::Fifo}, O::Handler, kFifo},

    // PCBOARD.SYS is one binary record of 128 bytes: a short one cannot be read.
    {S::Pcboard, {"PCBOARD.SYS"}, {D::Missing}, O::Handler, {"Error reading System File!!"}},
    // Other bytes at its start name a user record that the user file does not hold.
    {S::Pcboard,
     {"PCBOARD.SYS"},
     {D::Empty, D::Truncated, D::Garbage, D::MegaLine},
     O::Handler,
     {"Input Past End"}},
    {S::Pcboard, {"PCBOARD.SYS"}, {D::LineShort, D::LfOnly}, O::NotApplicable},
    {S::Pcboard, {"PCBOARD.SYS"}, {D::CtrlZ}, O::GoesOn},

    // The game's own reads at the start of a visit have no error handler: the program stops
    // with the error and the file's name, before anything is written.
    {S::DoorSys,
     {"sysop.cfg", "special.usr", "lptoday.dat", "lstats.dat", "lnum.dat", "lnumw.dat"},
     {D::Missing},
     O::Fatal,
     {"File not found: {}"}},
    {S::DoorSys,
     {"sysop.cfg", "lstats.dat", "lnum.dat", "lnumw.dat"},
     {D::Empty, D::Truncated, D::LineShort, D::CtrlZ},
     O::Fatal,
     {"Input Past End: {}"}},
    {S::DoorSys, {"sysop.cfg"}, {D::Garbage}, O::Fatal, {"Input Past End: sysop.cfg"}},
    {S::DoorSys,
     {"sysop.cfg", "special.usr", "lptoday.dat", "lstats.dat", "lnum.dat", "lnumw.dat"},
     {D::LfOnly},
     O::Same},
    // A field that is not a number reads as 0; after a line of letters the following values
    // move up one place.
    {S::DoorSys, {"sysop.cfg", "lstats.dat", "lnum.dat", "lnumw.dat"}, {D::MegaLine}, O::GoesOn},
    {S::DoorSys, {"lstats.dat", "lnum.dat", "lnumw.dat"}, {D::Garbage}, O::GoesOn},
    // special.usr is read as name and number fields across line ends: a name without its number
    // reads past the end.
    {S::DoorSys,
     {"special.usr"},
     {D::Truncated, D::CtrlZ, D::MegaLine, D::Garbage},
     O::Fatal,
     {"Input Past End: special.usr"}},
    {S::DoorSys, {"special.usr"}, {D::Empty, D::LineShort}, O::GoesOn},
    {S::DoorSys,
     {"lptoday.dat"},
     {D::Empty, D::Truncated, D::LineShort, D::Garbage, D::CtrlZ, D::MegaLine},
     O::GoesOn},

    // The nightly run checks what it needs before its first change.
    {S::Nightly, {"lstats.dat", "7day.dat"}, {D::Missing}, O::Fatal, {"File not found: {}"}},
    {S::Nightly,
     {"sysop.cfg"},
     {D::Missing},
     O::Fatal,
     {"File not found: sysop.cfg (this folder is not a game directory)"}},
    {S::Nightly,
     {"sysop.cfg", "lstats.dat"},
     {D::Empty, D::Truncated, D::LineShort, D::CtrlZ},
     O::Fatal,
     {"Input Past End: {}"}},
    {S::Nightly, {"sysop.cfg"}, {D::Garbage}, O::Fatal, {"Input Past End: sysop.cfg"}},
    {S::Nightly,
     {"sysop.cfg"},
     {D::MegaLine},
     O::Fatal,
     {"sysop.cfg: highNumber 0 is not a whole number of at least 6"}},
    {S::Nightly, {"lstats.dat"}, {D::MegaLine, D::Garbage}, O::GoesOn},
    {S::Nightly, {"sysop.cfg", "lstats.dat", "tickets.dat"}, {D::LfOnly}, O::Same},
    // 7day.dat is only deleted, never read.
    {S::Nightly, {"7day.dat"}, kAllButMissing, O::Same},
    // The copies, joins and the type of the backdrop: a missing source is named on the local
    // screen and the run goes on; any bytes are copied as they are.
    {S::Nightly,
     plus(kCopiedDays, {"lottom1.dat", "lottoc.dat", "lottom.dat"}),
     {D::Missing},
     O::Noted,
     {"File not found: {}"}},
    {S::Nightly, plus(kCopiedDays, {"lottoc.dat", "lottom.dat"}), kAllButMissing, O::GoesOn},
    {S::Nightly, {"lottom1.dat"}, kAllButMissing, O::Same},
    // No tickets is a night without tickets; a line that is not a ticket is kept in tickets.bad.
    {S::Nightly,
     {"tickets.dat"},
     {D::Missing, D::Empty, D::Truncated, D::LineShort, D::Garbage, D::CtrlZ, D::MegaLine},
     O::GoesOn},

    // The reset needs sysop.cfg whole before it changes anything; the bulletin headers are
    // joined like the nightly run's.
    {S::Reset,
     {"sysop.cfg"},
     {D::Missing},
     O::Fatal,
     {"File not found: sysop.cfg (this folder is not a game directory)"}},
    {S::Reset,
     {"sysop.cfg"},
     {D::Empty, D::Truncated, D::LineShort, D::CtrlZ, D::Garbage},
     O::Fatal,
     {"Input Past End: sysop.cfg"}},
    {S::Reset, {"sysop.cfg"}, {D::LfOnly}, O::Same},
    {S::Reset, {"sysop.cfg"}, {D::MegaLine}, O::GoesOn},
    {S::Reset, {"lottoc.dat", "lottom.dat"}, {D::Missing}, O::Noted, {"File not found: {}"}},
    {S::Reset, {"lottoc.dat", "lottom.dat"}, kAllButMissing, O::GoesOn},
};

// Every file the program reads, by the setup whose mode reads it.
const std::map<Scene, std::vector<std::string>> kFilesRead = {
    {S::DoorSys, plus(kShownFiles, {"qzlotto.cfg", "DOOR.SYS", "sysop.cfg", "special.usr",
                                    "lptoday.dat", "lstats.dat", "lnum.dat", "lnumw.dat"})},
    {S::Callinfo, {"CALLINFO.BBS"}},
    {S::Dorinfo, {"DORINFO1.DEF"}},
    {S::Door32, {"DOOR32.SYS"}},
    {S::Pcboard, {"PCBOARD.SYS"}},
    {S::Returning, {"lot2.dat"}},
    {S::Nightly, plus(kCopiedDays, {"7day.dat", "sysop.cfg", "lstats.dat", "tickets.dat",
                                    "lottom1.dat", "lottoc.dat", "lottom.dat"})},
    {S::Reset, {"sysop.cfg", "lottoc.dat", "lottom.dat"}},
};

// ---- the defects ----

// Binary junk of a fixed sequence: every byte value but Ctrl-Z, which has a row of its own.
std::string garbage() {
  std::string bytes;
  std::uint32_t x = 20261220;
  while (bytes.size() < 1024) {
    x = x * 1103515245u + 12345u;
    const char c = static_cast<char>(x >> 16);
    if (c != platform::kCtrlZ) bytes += c;
  }
  return bytes;
}

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Inside the line that holds the middle byte, after at least its first character.
std::size_t midLine(const std::string& bytes) {
  std::size_t start = bytes.size() / 2;
  while (start > 0 && bytes[start - 1] != '\n') --start;
  while (start < bytes.size() && isLineEnd(bytes[start])) ++start;
  std::size_t end = start;
  while (end < bytes.size() && !isLineEnd(bytes[end])) ++end;
  return start + std::max<std::size_t>(1, (end - start) / 2);
}

std::string withoutLastLine(const std::string& bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && isLineEnd(bytes[end - 1])) --end;
  while (end > 0 && bytes[end - 1] != '\n') --end;
  return bytes.substr(0, end);
}

std::string lfOnly(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  }
  return out;
}

constexpr std::string_view kAfterCtrlZ = "SAUCE00 never shown";
constexpr std::size_t kMegaLine = 1 << 20;
constexpr std::size_t kMostADropFileHolds = 64 << 10;

// The line of each text drop file that a number is put in: one the door uses, whose field
// cannot hold it, and one it does not use, which goes back as it came.
struct NumberLine {
  int line;
  std::string text;
};
const std::map<std::string, NumberLine> kUsedNumber = {{"DOOR.SYS", {4, "99999"}},
                                                       {"CALLINFO.BBS", {5, "99999"}},
                                                       {"DORINFO1.DEF", {12, "99999"}},
                                                       {"DOOR32.SYS", {11, "99999"}}};
const std::map<std::string, NumberLine> kUnusedNumber = {{"DOOR.SYS", {26, "40000"}},
                                                         {"CALLINFO.BBS", {16, "99999999999"}},
                                                         {"DORINFO1.DEF", {13, "99999"}},
                                                         {"DOOR32.SYS", {5, "40000"}}};

// CR LF text with line n (from 1) replaced.
std::string withLine(const std::string& bytes, const NumberLine& number) {
  std::vector<std::string> lines = platform::splitTextLines(bytes);
  lines.resize(std::max(lines.size(), static_cast<std::size_t>(number.line)));
  lines[static_cast<std::size_t>(number.line - 1)] = number.text;
  return platform::crlfLines(lines);
}

// The spoiled bytes; false when the file is to be removed (or made something else).
bool spoil(Defect d, const std::string& file, const std::string& good, std::string& bytes) {
  switch (d) {
    case D::None:
      bytes = good;
      return true;
    case D::Missing:
      return false;
    case D::Empty:
      bytes.clear();
      return true;
    case D::Truncated:
      bytes = good.substr(0, midLine(good));
      return true;
    case D::LineShort:
      bytes = withoutLastLine(good);
      return true;
    case D::Garbage:
      bytes = garbage();
      return true;
    case D::LfOnly:
      bytes = lfOnly(good);
      return true;
    case D::CtrlZ:
      bytes = good;
      bytes.insert(midLine(good), std::string(1, platform::kCtrlZ) + std::string(kAfterCtrlZ));
      return true;
    case D::MegaLine:
      bytes = std::string(kMegaLine, 'X') + "\r\n" + good;
      return true;
    case D::CrOnly:
      bytes.clear();
      for (char c : good) {
        if (c != '\n') bytes += c;
      }
      return true;
    case D::OverSize:
      bytes = good + std::string(kMostADropFileHolds + 1 - good.size(), 'X');
      return true;
    case D::UsedOutOfRange:
      bytes = withLine(good, kUsedNumber.at(file));
      return true;
    case D::UnusedOutOfRange:
      bytes = withLine(good, kUnusedNumber.at(file));
      return true;
    case D::Folder:
    case D::Fifo:
    case D::Link:
      return false;
  }
  return false;
}

// Something else where the file was: a folder, a FIFO, or a link to the file moved into the
// host's folder.
void replaceFile(Defect d, const TempDir& dir, const std::string& file) {
  const std::string path = dir.file(file);
  switch (d) {
    case D::Folder:
      std::filesystem::remove(path);
      std::filesystem::create_directory(path);
      return;
    case D::Fifo:
      std::filesystem::remove(path);
      EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
      return;
    case D::Link:
      std::filesystem::create_directory(dir.file("host"));
      std::filesystem::rename(path, dir.file("host/" + file));
      std::filesystem::create_symlink("host/" + file, path);
      return;
    default:
      std::filesystem::remove(path);
      return;
  }
}

// ---- the game directories ----

const std::string kFixtures = QZ_FIXTURES;

std::string fixture(const std::string& name) {
  return readBytes(kFixtures + "/" + name);
}

void writeVisit(const TempDir& dir, const std::string& dropFile) {
  writeGameDirectory(dir);
  dir.write("qzlotto.cfg", dropFile + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
  dir.write("special.usr", "\"JANE ROE\",3\r\n\"JOHN DOE\",2\r\n");
  dir.write("lnumw.txt",
            "Results of lotto drawing for 12-19-2026\r\nMAX POWER had 2 numbers guessed "
            "correctly!\r\nJOHN DOE had 1 number guessed correctly!\r\n");
  dir.write("lotto7.dat",
            "--=== PRIZE WINNERS for 12-19-2026 ===--\r\nMAX POWER had 4 numbers guessed "
            "correctly!\r\n\r\n--=== Not Used Yet ===--\r\n");
}

void writeScene(Scene setup, const TempDir& dir) {
  switch (setup) {
    case S::DoorSys:
    case S::Returning:
      writeVisit(dir, "door.sys");
      dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
      if (setup == S::Returning) dir.write("lptoday.dat", "JOHN NOBODY\r\nJOHN DOE\r\n");
      return;
    case S::Callinfo:
      writeVisit(dir, "CALLINFO.BBS");
      dir.write("CALLINFO.BBS", fixture("dropfile/callinfo.bbs"));
      return;
    case S::Dorinfo:
      writeVisit(dir, "DORINFO1.DEF");
      dir.write("DORINFO1.DEF", fixture("dropfile/dorinfo1.def"));
      return;
    case S::Door32:
      writeVisit(dir, "DOOR32.SYS");
      dir.write("DOOR32.SYS", fixture("dropfile/door32/telnet.sys"));
      return;
    case S::Pcboard: {
      writeVisit(dir, "PCBOARD.SYS");
      dir.write("PCBOARD.SYS", fixture("dropfile/pcboard.sys"));
      auto dat = platform::splitTextLines(fixture("dropfile/pcboard.dat"));
      dat.at(29) = "USERS";
      dir.write("PCBOARD.DAT", platform::crlfLines(dat));
      dir.write("USERS", fixture("dropfile/users"));
      return;
    }
    case S::Nightly:
      copyFiles(kFixtures + "/nightly/winners/before", dir.path());
      return;
    case S::Reset:
      copyFiles(kFixtures + "/utility/fresh/before", dir.path());
      return;
  }
}

RunMode modeOf(Scene setup) {
  if (setup == S::Nightly) return RunMode::Nightly;
  if (setup == S::Reset) return RunMode::Reset;
  return RunMode::Visit;
}

// The keys at the door's key waits (Enter answers every pause): for a screen, the way to it and
// Q with Y; else every screen: V and Y (the winners list), W and Y (the week), S, H, Q and Y.
std::string_view tourFor(Scene setup, const std::string& file) {
  static const std::map<std::string, std::string_view> kWays = {
      {"lot3.dat", "vyqy"}, {"lnumw.txt", "vyqy"}, {"lot9.dat", "wyqy"}, {"lotto7.dat", "wyqy"},
      {"lot5.dat", "sqy"},  {"lot6.dat", "hqy"},   {"lot7.dat", "hqy"},  {"lot8.dat", "hqy"},
      {"lot1.dat", "qy"},   {"lot4.dat", "qy"},    {"lot10.dat", "qy"},
  };
  if (setup == S::Returning) return {};
  auto way = kWays.find(file);
  return way != kWays.end() ? way->second : "vywyshqy";
}

std::vector<std::string> bulletinPaths(const std::map<std::string, std::string>& files) {
  auto cfg = files.find("sysop.cfg");
  if (cfg == files.end()) return {};
  auto lines = platform::splitTextLines(cfg->second);
  std::vector<std::string> paths;
  for (std::size_t i : {6u, 7u}) {
    if (i < lines.size()) {
      std::string p = lines[i];
      p.erase(0, p.find_first_not_of(' '));
      p.erase(p.find_last_not_of(' ') + 1);
      if (!p.empty()) paths.push_back(p);
    }
  }
  return paths;
}

// The files each mode writes.
std::set<std::string> written(Scene setup, const std::map<std::string, std::string>& before) {
  switch (setup) {
    case S::DoorSys:
      return {"lptoday.dat", "lotto.log", "lstats.dat", "DOOR.SYS"};
    case S::Callinfo:
      return {"lptoday.dat", "lotto.log", "lstats.dat", "CALLINFO.BBS"};
    case S::Dorinfo:
      return {"lptoday.dat", "lotto.log", "lstats.dat", "DORINFO1.DEF"};
    case S::Door32:  // not written back
      return {"lptoday.dat", "lotto.log", "lstats.dat"};
    case S::Pcboard:
      return {"lptoday.dat", "lotto.log", "lstats.dat", "PCBOARD.SYS", "USERS"};
    case S::Returning:
      return {"DOOR.SYS"};
    case S::Nightly:
    case S::Reset: {
      std::set<std::string> files = {"lnum.dat",    "lnumw.dat", "lnumw.txt",  "sysop.log",
                                     "lstats.dat",  "lbull.txt", "lotto7.dat", "lptoday.dat",
                                     "tickets.dat", "lotto.log", "lotto.LOG",  "tickets.bad"};
      for (int day = 1; day <= 7; ++day) files.insert(std::to_string(day) + "day.dat");
      for (const auto& path : bulletinPaths(before)) files.insert(path);
      return files;
    }
  }
  return {};
}

// ---- the cases ----

struct Case {
  const Row* row = nullptr;  // null for a setup's run on good files
  Scene setup = S::DoorSys;
  std::string file;
  Defect defect = D::None;
  std::unique_ptr<TempDir> dir;
  ProgramRun run;
  std::map<std::string, std::string> before, after;
  const Case* good = nullptr;
  int order = 0;  // when its directory was made

  std::string name() const {
    return std::string(sceneName(setup)) + ", " + (file.empty() ? "all files" : file) + ", " +
           defectName(defect);
  }
};

// The game directory of the case, its file spoiled, and how the run is made.
void prepare(Case& c) {
  static int made = 0;
  c.order = made++;
  c.dir = std::make_unique<TempDir>();
  writeScene(c.setup, *c.dir);
  if (!c.file.empty()) {
    std::string bytes;
    if (spoil(c.defect, c.file, c.dir->read(c.file), bytes)) {
      c.dir->write(c.file, bytes);
    } else {
      replaceFile(c.defect, *c.dir, c.file);
    }
  }
  c.before = gameFiles(c.dir->path());
  ProgramRun& run = c.run;
  run.mode = modeOf(c.setup);
  run.dir = c.dir->path();
  if (run.mode == RunMode::Visit) {
    run.env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00 frozen"}, {"QZLOTTO_SEED", "7"}};
    run.keys = tourFor(c.setup, c.file);
  } else {
    run.env = {{"QZLOTTO_CLOCK", "2026-12-21 02:30:00 frozen"}, {"QZLOTTO_SEED", "2"}};
    run.input = run.mode == RunMode::Reset ? "1\n\n4\n" : "";
  }
}

std::string replaceName(std::string text, const std::string& file) {
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, file);
  return text;
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The line of `text` from `part` on, without its line end.
std::string lineFrom(const std::string& text, std::string_view part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find_first_of("\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<std::string> changedFiles(const Case& c) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : c.before) names.insert(name);
  for (const auto& [name, bytes] : c.after) names.insert(name);
  std::vector<std::string> changed;
  for (const auto& name : names) {
    auto b = c.before.find(name);
    auto a = c.after.find(name);
    if (b == c.before.end() || a == c.after.end() || b->second != a->second) {
      changed.push_back(name);
    }
  }
  return changed;
}

// What the run said, for the report.
std::string said(const Case& c) {
  const ProgramRun& r = c.run;
  std::vector<std::string> parts;
  if (r.hung) parts.push_back("HUNG");
  if (r.signal != 0) parts.push_back("signal " + std::to_string(r.signal));
  parts.push_back("status " + std::to_string(r.status));
  parts.push_back(
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(r.ended - r.started).count()) +
      " ms");
  for (const char* text :
       {"Error reading System File!!", "Error reading PCBOARD.SYS", "Configuration error!"}) {
    if (contains(r.console, text)) parts.push_back(text);
  }
  if (contains(r.console, "  Aborting")) {  // the name at row 20, column 20, in its colour
    const std::size_t at = r.console.find('m', r.console.rfind("\x1b[20;20H")) + 1;
    parts.push_back("ERROR! " + r.console.substr(at, r.console.find('\x1b', at) - at));
  }
  if (contains(r.received, "File not found!")) parts.push_back("caller: File not found!");
  const std::string err = lineFrom(r.mode == RunMode::Visit ? r.console : r.err, "qzlotto: ");
  if (!err.empty()) parts.push_back(err);
  if (r.mode != RunMode::Visit) {
    for (const auto& line : platform::splitTextLines(r.out)) {
      if (contains(line, ": ") && !contains(line, "--->")) parts.push_back("screen: " + line);
    }
  }
  std::string changed;
  for (const auto& name : changedFiles(c)) changed += (changed.empty() ? "" : " ") + name;
  parts.push_back("changed: " + (changed.empty() ? std::string("none") : changed));
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

void expectNoChange(const Case& c) {
  for (const auto& name : changedFiles(c)) ADD_FAILURE() << c.name() << ": changed " << name;
}

void expectOnlyWritten(const Case& c) {
  const auto allowed = written(c.setup, c.before);
  for (const auto& name : changedFiles(c)) {
    EXPECT_TRUE(allowed.count(name)) << c.name() << ": changed " << name;
  }
}

void expectLikeGoodRun(const Case& c) {
  const auto allowed = written(c.setup, c.before);
  std::set<std::string> names;
  for (const auto& [name, bytes] : c.good->after) names.insert(name);
  for (const auto& [name, bytes] : c.after) names.insert(name);
  for (const auto& name : names) {
    if (name == c.file) continue;
    auto g = c.good->after.find(name);
    auto a = c.after.find(name);
    const bool same = g != c.good->after.end() && a != c.after.end() && g->second == a->second;
    const bool bothMissing = g == c.good->after.end() && a == c.after.end();
    EXPECT_TRUE(same || bothMissing) << c.name() << ": " << name << " differs from the good run";
  }
  // The file itself, when the mode never writes it, is left as it was.
  if (!allowed.count(c.file)) {
    auto b = c.before.find(c.file);
    auto a = c.after.find(c.file);
    EXPECT_EQ(a != c.after.end(), b != c.before.end()) << c.name();
    if (a != c.after.end() && b != c.before.end()) {
      EXPECT_TRUE(a->second == b->second) << c.name();
    }
  }
}

// A drop file written back keeps what the host gave it: its lone-CR line ends, the line it does
// not use as it came, the link to the host's own file.
void expectDropFileKeptItsForm(const Case& c) {
  if (!kUsedNumber.count(c.file) || !written(c.setup, c.before).count(c.file)) return;
  auto a = c.after.find(c.file);
  ASSERT_NE(a, c.after.end()) << c.name();
  const std::string& back = a->second;
  switch (c.defect) {
    case D::CrOnly:
      EXPECT_FALSE(contains(back, "\n")) << c.name();
      EXPECT_GE(std::count(back.begin(), back.end(), '\r'), 12) << c.name();
      break;
    case D::UnusedOutOfRange: {
      const NumberLine& number = kUnusedNumber.at(c.file);
      const auto lines = platform::splitTextLines(back);
      ASSERT_GE(lines.size(), static_cast<std::size_t>(number.line)) << c.name();
      EXPECT_EQ(lines[static_cast<std::size_t>(number.line - 1)], number.text) << c.name();
      break;
    }
    case D::Link:
      EXPECT_TRUE(std::filesystem::is_symlink(c.dir->file(c.file))) << c.name();
      EXPECT_EQ(c.dir->read("host/" + c.file), back) << c.name();
      break;
    default:
      break;
  }
}

bool endedWithoutError(const Case& c) {
  const ProgramRun& r = c.run;
  EXPECT_EQ(r.status, 0) << c.name() << ": " << said(c);
  const std::string& err = r.mode == RunMode::Visit ? r.console : r.err;
  EXPECT_FALSE(contains(err, "qzlotto: ")) << c.name() << ": " << lineFrom(err, "qzlotto: ");
  EXPECT_FALSE(contains(r.console, "  Aborting")) << c.name() << ": the error handler ran";
  return r.status == 0;
}

void check(const Case& c) {
  const ProgramRun& r = c.run;
  SCOPED_TRACE(c.name());
  // Whatever the input, never a hang, a signal or a sanitizer report.
  ASSERT_FALSE(r.hung) << c.name() << ": still running after 30 s";
  ASSERT_EQ(r.signal, 0) << c.name() << ": ended by signal " << r.signal;
  for (const std::string* text : {&r.console, &r.err}) {
    EXPECT_FALSE(contains(*text, "Sanitizer") || contains(*text, "runtime error:"))
        << c.name() << ":\n"
        << *text;
  }
  if (c.row == nullptr) {  // the good run of a setup
    endedWithoutError(c);
    if (r.mode == RunMode::Visit) {
      EXPECT_TRUE(contains(r.received, "Thank you for using")) << c.name();
    }
    expectOnlyWritten(c);
    return;
  }
  std::vector<std::string> texts;
  for (const auto& t : c.row->texts) texts.push_back(replaceName(t, c.file));
  switch (c.row->outcome) {
    case O::Same:
    case O::Shown:
    case O::NotFound:
      endedWithoutError(c);
      expectOnlyWritten(c);
      expectLikeGoodRun(c);
      if (c.row->outcome == O::NotFound) {
        EXPECT_TRUE(contains(r.received, "File not found!")) << c.name();
      }
      if (c.row->outcome == O::Shown && c.defect == D::CtrlZ) {
        EXPECT_FALSE(contains(r.received, kAfterCtrlZ)) << c.name() << ": text after the Ctrl-Z";
      }
      if (c.row->outcome == O::Shown && c.defect == D::MegaLine) {
        EXPECT_TRUE(contains(r.received, std::string(kMegaLine, 'X'))) << c.name();
      }
      expectDropFileKeptItsForm(c);
      break;
    case O::GoesOn:
    case O::Noted:
      endedWithoutError(c);
      expectOnlyWritten(c);
      for (const auto& t : texts) EXPECT_TRUE(contains(r.out, t)) << c.name() << ": " << t;
      break;
    case O::Fatal:
      EXPECT_EQ(r.status, 1) << c.name() << ": " << said(c);
      if (r.mode == RunMode::Visit) {
        EXPECT_TRUE(contains(r.console, "qzlotto: " + texts.at(0) + "\r\n"))
            << c.name() << ": " << said(c);
      } else {
        EXPECT_EQ(r.err, "qzlotto: " + texts.at(0) + "\n") << c.name();
      }
      expectNoChange(c);
      break;
    case O::Handler: {
      EXPECT_EQ(r.status, 1) << c.name() << ": " << said(c);
      for (const auto& t : texts) EXPECT_TRUE(contains(r.console, t)) << c.name() << ": " << t;
      EXPECT_TRUE(contains(r.console, "  Aborting.......")) << c.name() << ": " << said(c);
      auto log = c.after.find("PORTCO.ERR");
      ASSERT_NE(log, c.after.end()) << c.name();
      auto lines = platform::splitTextLines(log->second);
      ASSERT_EQ(lines.size(), 1u) << c.name();
      EXPECT_EQ(lines[0].rfind("Portico: ERROR # ", 0), 0u) << c.name();
      for (const auto& name : changedFiles(c)) {
        EXPECT_EQ(name, "PORTCO.ERR") << c.name() << ": changed " << name;
      }
      break;
    }
    case O::Stops:
      EXPECT_EQ(r.status, 1) << c.name() << ": " << said(c);
      for (const auto& t : texts) EXPECT_TRUE(contains(r.console, t)) << c.name() << ": " << t;
      expectNoChange(c);
      break;
    case O::NotApplicable:
      break;
  }
}

TEST(BadInput, EveryFileReadHasEveryDefectInExactlyOneRow) {
  std::map<std::pair<Scene, std::string>, std::map<Defect, int>> seen;
  for (const auto& row : kRows) {
    for (const auto& file : row.files) {
      for (Defect d : row.defects) ++seen[{row.setup, file}][d];
    }
  }
  std::size_t files = 0;
  for (const auto& [setup, names] : kFilesRead) {
    for (const auto& name : names) {
      ++files;
      auto found = seen.find({setup, name});
      ASSERT_NE(found, seen.end()) << sceneName(setup) << " " << name;
      const bool dropFile = kUsedNumber.count(name) != 0;
      for (Defect d : kDefects) {
        EXPECT_EQ(found->second[d], 1) << sceneName(setup) << " " << name << " " << defectName(d);
      }
      for (Defect d : kDropFileDefects) {
        EXPECT_EQ(found->second[d], dropFile ? 1 : 0)
            << sceneName(setup) << " " << name << " " << defectName(d);
      }
    }
  }
  EXPECT_EQ(seen.size(), files);  // no row names a file outside the list
}

// The longest runs first (a missing screen pauses the visit for two seconds, every visit ends
// with the three-second goodbye), so that the quick ones finish in their shadow.
int lengthRank(const Case& c) {
  if (modeOf(c.setup) != RunMode::Visit) return 2;
  return c.defect == D::Missing && c.row != nullptr && c.row->outcome == O::NotFound ? 0 : 1;
}

TEST(BadInput, EachFileInEachWayInTheModeThatReadsIt) {
  // The cases, their game directories made as they start.
  std::vector<std::unique_ptr<Case>> cases;
  std::map<Scene, Case*> good;
  auto add = [&](Scene setup, const std::string& file, Defect d, const Row* row) {
    cases.push_back(std::make_unique<Case>());
    Case& c = *cases.back();
    c.setup = setup;
    c.file = file;
    c.defect = d;
    c.row = row;
  };
  for (const auto& [setup, names] : kFilesRead) {
    add(setup, "", D::None, nullptr);
    good[setup] = cases.back().get();
  }
  for (const auto& row : kRows) {
    if (row.outcome == O::NotApplicable) continue;
    for (const auto& file : row.files) {
      for (Defect d : row.defects) {
        add(row.setup, file, d, &row);
        cases.back()->good = good[row.setup];
      }
    }
  }
  // QZ_BAD_INPUT_ONLY=<part of a case's name> runs those alone and dumps what they said.
  const char* only = std::getenv("QZ_BAD_INPUT_ONLY");
  if (only != nullptr) {
    std::erase_if(cases, [&](const auto& c) { return !contains(c->name(), only) && c->row; });
  }
  std::stable_sort(cases.begin(), cases.end(),
                   [](const auto& a, const auto& b) { return lengthRank(*a) < lengthRank(*b); });
  runAll(cases.size(), [&](std::size_t i) {
    prepare(*cases[i]);
    return &cases[i]->run;
  });
  for (auto& c : cases) c->after = gameFiles(c->dir->path());
  const char* report = std::getenv("QZ_BAD_INPUT_REPORT");
  for (const auto& c : cases) {
    check(*c);
    if (report != nullptr) std::cout << c->name() << " -> " << said(*c) << "\n";
    if (only != nullptr && c->row != nullptr) {
      std::cout << "== console\n"
                << c->run.console << "\n== caller\n"
                << c->run.received.substr(0, 20000) << "\n== out\n"
                << c->run.out << "\n== err\n"
                << c->run.err << "\n";
    }
  }
  // Each directory was the current one in turn: given back newest first.
  std::sort(cases.begin(), cases.end(),
            [](const auto& a, const auto& b) { return a->order < b->order; });
  while (!cases.empty()) cases.pop_back();
}

}  // namespace
}  // namespace qz::test

/*
 * Reads and writes the fixed-layout binary records of a call: PCBOARD.SYS, the caller's record in
 * the user file and, for the second kind, USERS.SYS. Each layout is a table of fields, and
 * readFields and writeFields walk it using only the entries marked for the kind at hand. Reading
 * is a chain: PCBOARD.SYS gives the user record number, PCBOARD.DAT gives the user file's path,
 * and only then can the user record be found. The raw bytes of each record stay in the caller
 * record, and writing patches known fields into that copy, so reading must come first.
 */
#include "dropfile/pcboard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "dropfile/drop_file_io.h"
#include "dropfile/drop_lines.h"
#include "dropfile/require_drop_file.h"
#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz {

namespace {

using namespace dropfile;
using R = CallerRecord;

// Which kinds read or write a field.
enum Kinds : unsigned { kNone = 0, kKind1 = 1, kKind2 = 2, kBoth = 3 };

struct RecordField {
  std::size_t offset = 0;
  std::size_t width = 0;
  unsigned reads = kNone;
  unsigned writes = kNone;
  std::function<void(R&, std::string_view)> read;
  std::function<std::string(const R&)> write;  // padded with blanks or cut to the width
};

using TextField = std::string R::*;
using FlagField = bool R::*;

bool kindIn(unsigned kinds, i16 kind) {
  return (kinds & (kind == kDropUsersSys ? kKind2 : kKind1)) != 0;
}

i16 shortAt(std::string_view b) {
  // The bytes pass through an unsigned type first: a plain char may be signed, and a low byte such
  // as 0x90 would then fill the high half with ones. 0x2C 0x01 gives 44 + 256 = 300, and 0xFF 0xFF
  // gives -1.
  auto lo = static_cast<std::uint8_t>(b[0]);
  auto hi = static_cast<std::uint8_t>(b[1]);
  return static_cast<i16>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// The low 16 bits, little-endian.
std::string shortBytes(std::int64_t value) {
  auto v = static_cast<std::uint16_t>(value & 0xFFFF);
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A flag of PCBOARD.SYS: "-1" for yes, " 0" for no.
bool flagOf(std::string_view b) {
  return b == "-1";
}
std::string flagText(bool flag) {
  return flag ? "-1" : " 0";
}

// A byte field takes 0 to 255; anything else cannot be written into one byte.
std::string byteOf(std::int64_t value, const std::string& file) {
  if (value < 0 || value > 255) throw RuntimeError{kErrIllegalFunctionCall, kPcboardLocation, file};
  return std::string(1, static_cast<char>(value));
}

// A NUL becomes a blank and does not end the text: NULs at either end are stripped away, while one
// in the middle stays as a blank and what follows it is kept.
std::string withoutNuls(std::string_view b) {
  std::string s(b);
  std::replace(s.begin(), s.end(), '\0', ' ');
  return stripBlanks(s);
}

RecordField text(std::size_t at, std::size_t width, unsigned reads, unsigned writes, TextField f) {
  return {at,
          width,
          reads,
          writes,
          [f](R& r, std::string_view b) { r.*f = stripBlanks(b); },
          [f](const R& r) { return r.*f; }};
}

// Kept byte for byte: a field holding one blank stays one blank, where text() would make it empty,
// and leading blanks keep their column.
RecordField raw(std::size_t at, std::size_t width, unsigned reads, unsigned writes, TextField f) {
  return {at,
          width,
          reads,
          writes,
          [f](R& r, std::string_view b) { r.*f = std::string(b); },
          [f](const R& r) { return r.*f; }};
}

RecordField flag(std::size_t at, FlagField f) {
  return {at,
          2,
          kBoth,
          kBoth,
          [f](R& r, std::string_view b) { r.*f = flagOf(b); },
          [f](const R& r) { return flagText(r.*f); }};
}

template <class Field>
RecordField number(std::size_t at, unsigned reads, unsigned writes, Field f) {
  using Value = std::remove_reference_t<decltype(std::declval<R&>().*f)>;
  return {at,
          2,
          reads,
          writes,
          [f](R& r, std::string_view b) { r.*f = static_cast<Value>(shortAt(b)); },
          [f](const R& r) { return shortBytes(r.*f); }};
}

// The PCBOARD.SYS record.
const std::vector<RecordField>& pcboardSysTable() {
  // Built once, on first use. Bytes that no entry writes go back as they were read. The minutes
  // left at 109 are read into minutesLeft but written from minutesLeftNow, so writing needs the
  // second one up to date.
  static const std::vector<RecordField> table = {
      flag(0, &R::screenDisplay),
      flag(2, &R::printerOn),
      flag(4, &R::pageBell),
      flag(6, &R::callerAlarm),
      text(8, 1, kBoth, kBoth, &R::sysopFlagChar),
      {9, 2, kBoth, kNone, [](R& r, std::string_view b) { r.errorCorrected = flagOf(b); }, {}},
      {11, 1, kBoth, kBoth,
       [](R& r, std::string_view b) {
         bool yes = b == "Y";
         r.graphicsModeText = yes ? "Y" : "N";
         r.colorGraphics = yes;
       },
       [](const R& r) { return r.graphicsModeText; }},
      raw(12, 1, kBoth, kBoth, &R::nodeChatChar),
      text(13, 5, kBoth, kNone, &R::portSpeed),
      {18,
       5,
       kBoth,
       kNone,
       [](R& r, std::string_view b) { r.connectSpeed = upperCase(stripBlanks(b)); },
       {}},
      number(23, kBoth, kNone, &R::userRecordNumber),
      text(25, 15, kBoth, kNone, &R::firstName),
      text(40, 12, kKind1, kNone, &R::password),
      number(52, kBoth, kNone, &R::logonMinute),
      number(54, kKind1, kBoth, &R::minutesUsed),
      raw(56, 5, kBoth, kNone, &R::logonTimeText),
      number(61, kBoth, kNone, &R::timeAllowed),
      // PCBoard gives the allowance in kilobytes; the record holds bytes.
      {63, 2, kBoth, kBoth,
       [](R& r, std::string_view b) {
         // 100 in the file becomes 102400 bytes and is divided back to 100 on writing, where a
         // part of a kilobyte is dropped. The largest value, 32767, gives 33553408 and still fits
         // in 32 bits.
         r.downloadBytesAllowed = static_cast<i32>(shortAt(b)) * 1024;
       },
       [](const R& r) { return shortBytes(r.downloadBytesAllowed / 1024); }},
      raw(65, 1, kBoth, kNone, &R::currentConference),
      {80, 4, kKind1, kKind1, [](R& r, std::string_view b) { r.pcbLanguage = std::string(b); },
       [](const R& r) { return stripBlanks(r.pcbLanguage); }},
      text(84, 25, kKind1, kNone, &R::userName),
      {109, 2, kBoth, kBoth, [](R& r, std::string_view b) { r.minutesLeft = shortAt(b); },
       [](const R& r) { return shortBytes(r.minutesLeftNow); }},
      {111,
       1,
       kBoth,
       kNone,
       [](R& r, std::string_view b) { r.nodeNumber = static_cast<std::uint8_t>(b[0]); },
       {}},
      {125,
       1,
       kBoth,
       kNone,
       [](R& r, std::string_view b) { r.comPort = saturate<i16>(numericValue(b)); },
       {}},
  };
  return table;
}

// The caller's record of the user file.
const std::vector<RecordField>& pcbUserTable() {
  // Most entries are read for the first kind alone but written for both: with USERS.SYS those
  // values come from that file, yet the user file receives them as well. Only the last date on,
  // the new files scan date and the expiration date are read from here for both kinds.
  static const std::vector<RecordField> table = {
      text(25, 24, kKind1, kBoth, &R::city),
      text(61, 13, kKind1, kBoth, &R::dataPhone),
      text(74, 13, kKind1, kBoth, &R::homePhone),
      // YYMMDD in the file, MM-DD-YY in the record.
      {87, 6, kBoth, kBoth,
       [](R& r, std::string_view b) {
         // midPart counts from 1, so "960315" gives month "03", day "15" and year "96", joined as
         // "03-15-96".
         r.lastDateOn = midPart(b, 3, 2) + "-" + midPart(b, 5, 2) + "-" + midPart(b, 1, 2);
       },
       [](const R& r) {
         // "03-15-96" turns back into "960315". An empty date gives empty text, which writeFields
         // pads to six blanks.
         return rightPart(r.lastDateOn, 2) + leftPart(r.lastDateOn, 2) +
                midPart(r.lastDateOn, 4, 2);
       }},
      text(98, 1, kKind1, kBoth, &R::expertMode),
      text(99, 1, kKind1, kBoth, &R::defaultProtocol),
      raw(101, 6, kBoth, kBoth, &R::lastNewFilesScanDate),
      {107, 1, kKind1, kBoth,
       [](R& r, std::string_view b) { r.securityLevel = static_cast<std::uint8_t>(b[0]); },
       [](const R& r) { return byteOf(r.securityLevel, r.usersFilePath); }},
      number(108, kKind1, kBoth, &R::timesOn),
      {110, 1, kKind1, kBoth,
       [](R& r, std::string_view b) { r.pageLength = static_cast<std::uint8_t>(b[0]); },
       [](const R& r) { return byteOf(r.pageLength, r.usersFilePath); }},
      number(111, kKind1, kBoth, &R::totalUploads),
      number(113, kKind1, kBoth, &R::totalDownloads),
      raw(123, 30, kKind1, kBoth, &R::userComment),
      raw(185, 6, kBoth, kBoth, &R::expirationDate),
  };
  return table;
}

RecordField nulText(std::size_t at, std::size_t width, TextField f) {
  return {at, width, kKind2, kNone, [f](R& r, std::string_view b) { r.*f = withoutNuls(b); }, {}};
}

// The first 258 bytes of USERS.SYS.
const std::vector<RecordField>& usersSysTable() {
  // Used with the second kind alone, so no entry is marked for the first. The name, city,
  // password, phones, expert mode, times on and comment are only read; their bytes here go back
  // unchanged.
  static const std::vector<RecordField> table = {
      {39, 1, kNone, kKind2, {}, [](const R&) { return std::string(1, '\1'); }},  // updated
      nulText(40, 26, &R::userName),
      nulText(66, 25, &R::city),
      nulText(91, 13, &R::password),
      text(104, 14, kKind2, kNone, &R::dataPhone),
      text(118, 14, kKind2, kNone, &R::homePhone),
      {140,
       1,
       kKind2,
       kNone,
       [](R& r, std::string_view b) { r.expertMode = b[0] == '\1' ? "Y" : "N"; },
       {}},
      text(141, 1, kKind2, kKind2, &R::defaultProtocol),
      number(145, kKind2, kKind2, &R::securityLevel),
      number(147, kKind2, kNone, &R::timesOn),
      {149, 1, kKind2, kKind2,
       [](R& r, std::string_view b) { r.pageLength = static_cast<std::uint8_t>(b[0]); },
       [](const R& r) { return byteOf(r.pageLength, r.dropFilePath); }},
      number(150, kKind2, kKind2, &R::totalUploads),
      number(152, kKind2, kKind2, &R::totalDownloads),
      nulText(158, 31, &R::userComment),
      {220, 2, kKind2, kKind2, [](R& r, std::string_view b) { r.elapsedTimeOn = shortAt(b); },
       [](const R& r) {
         // The sum is formed in 64 bits and clamped before it is cut to two bytes: 32000 + 1000
         // gives 32767, where the bytes of 33000 would read back as -32536.
         return shortBytes(saturate<i16>(std::int64_t{r.elapsedTimeOn} + r.timeAdjustment));
       }},
  };
  return table;
}

// The full length lets the field readers take their part and index b[0] and b[1] without a check,
// as long as each table entry lies inside the record size. A short record is filled with NULs, a
// long one is cut.
std::string padded(std::string_view record, std::size_t size) {
  std::string out(record.substr(0, std::min(record.size(), size)));
  out.resize(size, '\0');
  return out;
}

void readFields(R& r, std::string_view record, const std::vector<RecordField>& table, i16 kind) {
  for (const auto& f : table) {
    if (f.read && kindIn(f.reads, kind)) f.read(r, record.substr(f.offset, f.width));
  }
}

std::string writeFields(const R& r, std::string record, const std::vector<RecordField>& table,
                        i16 kind) {
  for (const auto& f : table) {
    if (!f.write || !kindIn(f.writes, kind)) continue;
    std::string value = f.write(r);
    // Exactly the field's width, so that the replacement leaves the record's length and the later
    // offsets alone. "BOB" in a field of 5 becomes "BOB" and two blanks.
    value.resize(f.width, ' ');
    record.replace(f.offset, f.width, value);
  }
  return record;
}

// The directory of the drop file: its path without the nine characters of USERS.SYS.
std::string usersSysDirectory(const std::string& path) {
  // The separator before the name stays, so a file name can be added directly: "C:\PCB\USERS.SYS"
  // has 16 characters and keeps the first 7, "C:\PCB\". A path shorter than the name gives empty
  // text, not a wrapped length.
  return leftPart(path, path.size() >= 9 ? path.size() - 9 : 0);
}

std::string pcboardSysPathOf(const R& r) {
  return r.dropFileKind == kDropUsersSys ? usersSysDirectory(r.dropFilePath) + "PCBOARD.SYS"
                                         : r.dropFilePath;
}

// A record that must be there whole.
std::string readRecord(const std::string& path, std::uint64_t offset, std::size_t size) {
  std::string bytes = readDropBytes(path, offset, size, kPcboardLocation);
  if (bytes.size() < size) throw RuntimeError{kErrInputPastEnd, kPcboardLocation, path};
  return bytes;
}

std::uint64_t userRecordOffset(const R& r) {
  // Records are numbered from 1, so number 1 lies at offset 0. Zero or a negative number would
  // wrap into a huge unsigned offset and is refused first.
  if (r.userRecordNumber < 1) {
    throw RuntimeError{kErrBadRecordNumber, kPcboardLocation, r.usersFilePath};
  }
  return static_cast<std::uint64_t>(r.userRecordNumber - 1) * kPcbUserRecordSize;
}

void readPcboardDatAndUser(R& r, i16 kind) {
  std::string datPath = pcboardDatPath(r);
  // Kept in the caller record, since the write-back goes to the same file.
  r.usersFilePath = usersFileFromPcboardDat(readDropText(datPath, kPcboardLocation), datPath);
  parsePcbUserRecord(r, readRecord(r.usersFilePath, userRecordOffset(r), kPcbUserRecordSize), kind);
}

// Puts `record` over the start of the file, in place, keeping what follows.
void replaceLeadingRecord(const std::string& path, const std::string& record) {
  writeDropBytesAt(path, 0, record, kPcboardLocation);
}

void writeUserAndPcboardSys(const R& r) {
  // The new bytes are built before the write starts, so a security level or page length that does
  // not fit in a byte throws while both files are still untouched.
  writeDropBytesAt(r.usersFilePath, userRecordOffset(r), pcbUserRecordFor(r), kPcboardLocation);
  replaceLeadingRecord(pcboardSysPathOf(r), pcboardSysRecordFor(r));
}

}  // namespace

void parsePcboardSysRecord(CallerRecord& r, std::string_view record, i16 kind) {
  r.pcbSysRecord = padded(record, kPcboardSysSize);
  readFields(r, r.pcbSysRecord, pcboardSysTable(), kind);
}

void parsePcbUserRecord(CallerRecord& r, std::string_view record, i16 kind) {
  r.pcbUserRecord = padded(record, kPcbUserRecordSize);
  readFields(r, r.pcbUserRecord, pcbUserTable(), kind);
}

void parseUsersSysRecord(CallerRecord& r, std::string_view record) {
  r.usersSysRecord = padded(record, kUsersSysSize);
  readFields(r, r.usersSysRecord, usersSysTable(), kDropUsersSys);
}

std::string pcboardSysRecordFor(const CallerRecord& r) {
  return writeFields(r, padded(r.pcbSysRecord, kPcboardSysSize), pcboardSysTable(), r.dropFileKind);
}

std::string pcbUserRecordFor(const CallerRecord& r) {
  return writeFields(r, padded(r.pcbUserRecord, kPcbUserRecordSize), pcbUserTable(),
                     r.dropFileKind);
}

// The table's writers see only the caller record, so the time, which needs the clock, is laid in
// after them. Five characters of HH:MM and one blank fill the 6 bytes exactly and keep the
// record's length.
std::string usersSysRecordFor(const CallerRecord& r, platform::Clock& clock) {
  std::string record =
      writeFields(r, padded(r.usersSysRecord, kUsersSysSize), usersSysTable(), kDropUsersSys);
  // The time of the write, at 134 (6 bytes).
  record.replace(134, 6, currentHhMm(clock) + " ");
  return record;
}

std::string pcboardDatPath(const CallerRecord& r) {
  const char* env = std::getenv("PCBDAT");
  if (env != nullptr && *env != '\0') return env;
  if (r.dropFileKind == kDropUsersSys) return usersSysDirectory(r.dropFilePath) + "PCBOARD.DAT";
  // Blanks go first, as a trailing one would shift the cut: "PCBOARD.SYS" loses "SYS" and gains
  // "DAT".
  std::string path = stripBlanks(r.dropFilePath);
  return leftPart(path, path.size() >= 3 ? path.size() - 3 : 0) + "DAT";
}

std::string usersFileFromPcboardDat(std::string_view bytes, const std::string& path) {
  DropLines lines(bytes, kPcboardDatLines, false);
  if (lines.size() < kPcboardDatLines) throw RuntimeError{kErrInputPastEnd, kPcboardLocation, path};
  return lines[29];
}

void readPcboardSys(CallerRecord& r, const DropFileReading& reading) {
  r.dropFileKind = kDropPcboardSys;
  requireDropFile(r.dropFilePath, kPcboardLocation, reading.reporter);
  parsePcboardSysRecord(r, readRecord(r.dropFilePath, 0, kPcboardSysSize), kDropPcboardSys);
  // PCBoard leaves the speed empty when there is no caller to serve.
  if (r.connectSpeed.empty()) throw ProgramEnd{0};
  readPcboardDatAndUser(r, kDropPcboardSys);
}

// PCBOARD.SYS is read first although the drop file is USERS.SYS: it holds the connect speed that
// decides whether to go on, and the number of the user record. A PCBOARD.SYS that is too short
// gets the same report as a missing one.
void readUsersSys(CallerRecord& r, const DropFileReading& reading) {
  r.dropFileKind = kDropUsersSys;
  std::string sysPath = pcboardSysPathOf(r);
  if (!platform::fileExists(sysPath)) reportUnreadablePcboardSys(reading.reporter);
  std::string sys = readDropBytes(sysPath, 0, kPcboardSysSize, kPcboardLocation);
  if (sys.size() < kPcboardSysSize) reportUnreadablePcboardSys(reading.reporter);
  parsePcboardSysRecord(r, sys, kDropUsersSys);
  if (r.connectSpeed.empty()) throw ProgramEnd{0};
  readPcboardDatAndUser(r, kDropUsersSys);
  parseUsersSysRecord(r, readRecord(r.dropFilePath, 0, kUsersSysSize));
}

void writePcboardSys(const CallerRecord& r, platform::Clock&) {
  writeUserAndPcboardSys(r);
}

void writeUsersSys(const CallerRecord& r, platform::Clock& clock) {
  writeUserAndPcboardSys(r);
  // USERS.SYS, whose byte at 39 marks it as updated, is written after the other two; if one of
  // those throws, it stays as it was.
  replaceLeadingRecord(r.dropFilePath, usersSysRecordFor(r, clock));
}

}  // namespace qz

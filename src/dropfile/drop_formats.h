// The drop-file formats as one table: the name that chooses each, its kind, where its errors are
// logged from, and how it is read and written back. Each text format's file holds only its lines
// and its own rules (a LineFormat); PCBoard's fixed records are read and written by its own steps.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/line_fields.h"
#include "dropfile/require_drop_file.h"

namespace qz {

namespace dropfile {

// DOOR.SYS, the 52-line drop file of many BBS programs: 32 lines written back, 33 with a main
// directory, 52 with a general one as well. Line 1 names the caller's line.
extern const LineFormat kDoorSysLines;
// CALLINFO.BBS: 36 lines, always 36 written back; line 2 holds the speed as a one-digit code.
extern const LineFormat kCallinfoBbsLines;
// CHAIN.TXT: 29 lines, only read.
extern const LineFormat kChainTxtLines;
// DORINFOx.DEF: 13 lines; the x in the name is the node digit, read from r.dropFilePath.
extern const LineFormat kDorinfoDefLines;
// SFDOORS.DAT: 33 lines.
extern const LineFormat kSfdoorsDatLines;
// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory; only USERINFO.DAT is
// written back.
extern const LineFormat kUserinfoDatLines;
// GTUSER.BBS: one line of blank-separated parts, only read (start-up has already taken the port
// and node from the door configuration file). Too few blanks for its parts is error 5.
extern const LineFormat kGtuserBbsLines;
// TRIBBS.SYS: 18 lines, read without stripping blanks except where a line says so.
extern const LineFormat kTribbsSysLines;
// DOOR32.SYS, the eleven-line drop file of today's hosts: it names the caller's line itself
// (comm type and handle). Only read: the format has no way back to the host.
extern const LineFormat kDoor32SysLines;

}  // namespace dropfile

struct DropFormat {
  DropFileKind kind = kDropNone;
  std::string_view fileName{};  // what the upper-cased path ends with
  i16 location = 0;             // the reader's and writer's location in the error log
  // A text file read through its lines; written back when writtenBack, else left as the host
  // wrote it.
  const dropfile::LineFormat* lines = nullptr;
  bool writtenBack = false;
  // A file read and written by steps of its own instead.
  void (*read)(CallerRecord&, const DropFileReading&) = nullptr;
  void (*write)(const CallerRecord&, platform::Clock&) = nullptr;
  // The format of a file beside it, read first under that format's name.
  DropFileKind readFirst = kDropNone;
  // How the upper-cased path names it, when not by ending with fileName.
  bool (*named)(std::string_view upperPath) = nullptr;
};

// Every format, in the order the path tests run: the first that names the path wins.
std::span<const DropFormat> dropFormats();
// The format the upper-cased path names, and the format of a kind; nullptr for none.
const DropFormat* dropFormatNamedBy(std::string_view upperPath);
const DropFormat* dropFormatOfKind(i16 kind);

// A text format between bytes and the record, without the file: the parse takes the record's
// path as it stands (DORINFOx.DEF's node), the format gives the bytes the exit writes back. A
// kind that is not a text format is a std::logic_error.
void parseDropText(DropFileKind kind, CallerRecord& r, std::string_view bytes,
                   platform::Clock& clock);
std::string formatDropText(DropFileKind kind, const CallerRecord& r);

}  // namespace qz

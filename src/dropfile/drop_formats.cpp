/*
 * Finds a drop-file format by path or by kind in one constant table, and turns text formats into
 * record fields and back. Start-up looks up the upper-cased path, while the exit looks up the kind
 * kept in the record. Both get a pointer into the table, or nullptr when nothing matches. The
 * parse and format functions at the end take a kind, fetch its line description and touch no file.
 */
#include "dropfile/drop_formats.h"

#include <stdexcept>

#include "dropfile/pcboard.h"

namespace qz {

namespace {

using namespace dropfile;

// DORINFO1.DEF, DORINFO.DEF and every other node's name.
bool namesDorinfo(std::string_view path) {
  // Twelve is the length of "DORINFO1.DEF", so "/BBS/DORINFO3.DEF" is cut to "DORINFO3.DEF" and
  // matches, while a folder of that name further up the path does not. The size test keeps the
  // subtraction from wrapping below zero.
  std::string_view last = path.size() > 12 ? path.substr(path.size() - 12) : path;
  return last.find("DORINFO") != std::string_view::npos;
}

// In the order the path tests run, which is also the order of the kinds.
constexpr DropFormat kFormats[] = {
    {.kind = kDropPcboardSys,
     .fileName = "PCBOARD.SYS",
     .location = kPcboardLocation,
     .read = readPcboardSys,
     .write = writePcboardSys},
    {.kind = kDropUsersSys,
     .fileName = "USERS.SYS",
     .location = kPcboardLocation,
     .read = readUsersSys,
     .write = writeUsersSys},
    {.kind = kDropDoorSys,
     .fileName = "DOOR.SYS",
     .location = 30,
     .lines = &kDoorSysLines,
     .writtenBack = true},
    {.kind = kDropCallinfoBbs,
     .fileName = "CALLINFO.BBS",
     .location = 20,
     .lines = &kCallinfoBbsLines,
     .writtenBack = true},
    {.kind = kDropChainTxt, .fileName = "CHAIN.TXT", .location = 130, .lines = &kChainTxtLines},
    {.kind = kDropDorinfoDef,
     .fileName = "DORINFO1.DEF",
     .location = 40,
     .lines = &kDorinfoDefLines,
     .writtenBack = true,
     .named = namesDorinfo},
    {.kind = kDropSfdoorsDat,
     .fileName = "SFDOORS.DAT",
     .location = 120,
     .lines = &kSfdoorsDatLines,
     .writtenBack = true},
    // USERINFO.DAT's values replace those of the DOOR.SYS beside it.
    {.kind = kDropUserinfoDat,
     .fileName = "USERINFO.DAT",
     .location = 75,
     .lines = &kUserinfoDatLines,
     .writtenBack = true,
     .readFirst = kDropDoorSys},
    {.kind = kDropGtuserBbs, .fileName = "GTUSER.BBS", .location = 45, .lines = &kGtuserBbsLines},
    {.kind = kDropTribbsSys,
     .fileName = "TRIBBS.SYS",
     .location = 73,
     .lines = &kTribbsSysLines,
     .writtenBack = true},
    {.kind = kDropDoor32Sys, .fileName = "DOOR32.SYS", .location = 32, .lines = &kDoor32SysLines},
};

// A format's own test replaces the comparison with fileName altogether. Otherwise the path's tail
// must equal fileName exactly, letter case included, and a path shorter than the name is turned
// away before the unsigned subtraction.
bool names(const DropFormat& format, std::string_view path) {
  if (format.named != nullptr) return format.named(path);
  return path.size() >= format.fileName.size() &&
         path.substr(path.size() - format.fileName.size()) == format.fileName;
}

const LineFormat& linesOf(DropFileKind kind) {
  const DropFormat* format = dropFormatOfKind(kind);
  // The PCBoard entries have no lines, and kDropNone has no entry, so either one ends in the
  // exception instead of a null dereference.
  if (format == nullptr || format->lines == nullptr) {
    throw std::logic_error("not a text drop-file kind: " + std::to_string(kind));
  }
  return *format->lines;
}

}  // namespace

std::span<const DropFormat> dropFormats() {
  return kFormats;
}

const DropFormat* dropFormatNamedBy(std::string_view upperPath) {
  for (const auto& format : kFormats) {
    if (names(format, upperPath)) return &format;
  }
  return nullptr;
}

const DropFormat* dropFormatOfKind(i16 kind) {
  for (const auto& format : kFormats) {
    if (format.kind == kind) return &format;
  }
  return nullptr;
}

void parseDropText(DropFileKind kind, CallerRecord& r, std::string_view bytes,
                   platform::Clock& clock) {
  parseLines(linesOf(kind), r, bytes, clock);
}

std::string formatDropText(DropFileKind kind, const CallerRecord& r) {
  return formatLines(linesOf(kind), r);
}

}  // namespace qz

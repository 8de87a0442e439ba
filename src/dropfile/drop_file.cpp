#include "dropfile/drop_file.h"

#include <string_view>

#include "dropfile/callinfo.h"
#include "dropfile/chain_txt.h"
#include "dropfile/door32.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/drop_lines.h"
#include "dropfile/gtuser.h"
#include "dropfile/pcboard.h"
#include "dropfile/sfdoors.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"

namespace qz {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// DORINFO1.DEF, DORINFO.DEF and every other node's name.
bool namesDorinfo(std::string_view path) {
  std::string_view last = path.size() > 12 ? path.substr(path.size() - 12) : path;
  return last.find("DORINFO") != std::string_view::npos;
}

// USERINFO.DAT comes with a DOOR.SYS in its directory; that is read first, and what USERINFO.DAT
// gives replaces it.
void readUserinfoWithDoorSys(CallerRecord& r, const DropFileReading& reading) {
  const std::string path = r.dropFilePath;
  r.dropFilePath = path.substr(0, path.size() - 12) + "DOOR.SYS";
  try {
    readDoorSys(r, reading);
  } catch (...) {
    r.dropFilePath = path;
    throw;
  }
  r.dropFilePath = path;
  readUserinfoDat(r, reading);
}

struct Format {
  DropFileKind kind;
  bool (*matches)(std::string_view path);
  void (*read)(CallerRecord&, const DropFileReading&);
  void (*write)(const CallerRecord&, platform::Clock&);  // null: not written back
};

// In the order the tests run.
constexpr Format kFormats[] = {
    {kDropPcboardSys, [](std::string_view p) { return endsWith(p, "PCBOARD.SYS"); }, readPcboardSys,
     [](const CallerRecord& r, platform::Clock&) { writePcboardSys(r); }},
    {kDropUsersSys, [](std::string_view p) { return endsWith(p, "USERS.SYS"); }, readUsersSys,
     writeUsersSys},
    {kDropDoorSys, [](std::string_view p) { return endsWith(p, "DOOR.SYS"); }, readDoorSys,
     [](const CallerRecord& r, platform::Clock&) { writeDoorSys(r); }},
    {kDropCallinfoBbs, [](std::string_view p) { return endsWith(p, "CALLINFO.BBS"); },
     readCallinfoBbs, [](const CallerRecord& r, platform::Clock&) { writeCallinfoBbs(r); }},
    {kDropChainTxt, [](std::string_view p) { return endsWith(p, "CHAIN.TXT"); }, readChainTxt,
     nullptr},
    {kDropDorinfoDef, namesDorinfo, readDorinfoDef,
     [](const CallerRecord& r, platform::Clock&) { writeDorinfoDef(r); }},
    {kDropSfdoorsDat, [](std::string_view p) { return endsWith(p, "SFDOORS.DAT"); }, readSfdoorsDat,
     [](const CallerRecord& r, platform::Clock&) { writeSfdoorsDat(r); }},
    {kDropUserinfoDat, [](std::string_view p) { return endsWith(p, "USERINFO.DAT"); },
     readUserinfoWithDoorSys, [](const CallerRecord& r, platform::Clock&) { writeUserinfoDat(r); }},
    {kDropGtuserBbs, [](std::string_view p) { return endsWith(p, "GTUSER.BBS"); }, readGtuserBbs,
     nullptr},
    {kDropTribbsSys, [](std::string_view p) { return endsWith(p, "TRIBBS.SYS"); }, readTribbsSys,
     [](const CallerRecord& r, platform::Clock&) { writeTribbsSys(r); }},
    {kDropDoor32Sys, [](std::string_view p) { return endsWith(p, "DOOR32.SYS"); }, readDoor32Sys,
     nullptr},
};

const Format* formatNamedBy(const std::string& upperPath) {
  for (const auto& format : kFormats) {
    if (format.matches(upperPath)) return &format;
  }
  return nullptr;
}

const Format* formatOfKind(i16 kind) {
  for (const auto& format : kFormats) {
    if (format.kind == kind) return &format;
  }
  return nullptr;
}

}  // namespace

DropFileKind dropFileKindFor(const std::string& upperPath) {
  const Format* format = formatNamedBy(upperPath);
  return format != nullptr ? format->kind : kDropNone;
}

bool readDropFile(CallerRecord& r, const DropFileReading& reading) {
  const Format* format = formatNamedBy(dropfile::upperCase(r.dropFilePath));
  if (format == nullptr) return false;
  format->read(r, reading);
  return true;
}

bool writeDropFile(const CallerRecord& r, platform::Clock& clock) {
  const Format* format = formatOfKind(r.dropFileKind);
  if (format == nullptr) return false;
  if (format->write != nullptr) format->write(r, clock);
  return true;
}

}  // namespace qz

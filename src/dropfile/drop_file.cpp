#include "dropfile/drop_file.h"

#include "dropfile/drop_file_io.h"
#include "dropfile/drop_formats.h"
#include "dropfile/drop_lines.h"
#include "system/runtime_error.h"

namespace qz {

namespace {

void readFormat(CallerRecord& r, const DropFormat& format, const DropFileReading& reading);

bool hasCallersName(const CallerRecord& r) {
  return !dropfile::stripBlanks(r.userName).empty();
}

// The file of `first` in the drop file's directory, read under its own name; the record keeps
// the drop file's path whatever happens.
void readBeside(CallerRecord& r, const DropFormat& format, const DropFormat& first,
                const DropFileReading& reading) {
  const std::string path = r.dropFilePath;
  r.dropFilePath =
      path.substr(0, path.size() - format.fileName.size()) + std::string(first.fileName);
  try {
    readFormat(r, first, reading);
  } catch (...) {
    r.dropFilePath = path;
    throw;
  }
  r.dropFilePath = path;
}

void readFormat(CallerRecord& r, const DropFormat& format, const DropFileReading& reading) {
  if (format.readFirst != kDropNone) {
    readBeside(r, format, *dropFormatOfKind(format.readFirst), reading);
  }
  try {
    if (format.read != nullptr) {
      format.read(r, reading);
    } else {
      dropfile::parseLines(
          *format.lines, r,
          dropfile::openTextDropFile(r, format.kind, format.location, reading.reporter),
          reading.clock);
    }
  } catch (DropFileRefusal& refusal) {
    if (refusal.file.empty()) refusal.file = r.dropFilePath;
    reportRefusedDropFile(refusal.file, format.location, refusal, reading.reporter);
  }
  // Watchers find the visit by its node, WHO lists it so: no node below 1 goes on. (A file that
  // gives no name at all is refused for that, below.)
  if (r.nodeNumber < 1 && hasCallersName(r)) {
    reportRefusedDropFile(
        r.dropFilePath, format.location,
        {kErrOverflow, "node number " + std::to_string(r.nodeNumber) + ": a node is 1 or more", {}},
        reading.reporter);
  }
}

// A file without a caller's name is no caller's (an empty file, one cut short, a binary): it
// never becomes a nameless player. USERINFO.DAT may give the name its DOOR.SYS lacks.
void requireCallersName(const CallerRecord& r, const DropFormat& format,
                        const DropFileReading& reading) {
  if (!hasCallersName(r)) {
    reportRefusedDropFile(r.dropFilePath, format.location,
                          {kErrInputPastEnd, "no caller's name in it", {}}, reading.reporter);
  }
}

}  // namespace

DropFileKind dropFileKindFor(const std::string& upperPath) {
  const DropFormat* format = dropFormatNamedBy(upperPath);
  return format != nullptr ? format->kind : kDropNone;
}

bool readDropFile(CallerRecord& r, const DropFileReading& reading) {
  const DropFormat* format = dropFormatNamedBy(dropfile::upperCase(r.dropFilePath));
  if (format == nullptr) return false;
  readFormat(r, *format, reading);
  requireCallersName(r, *format, reading);
  return true;
}

bool writeDropFile(const CallerRecord& r, platform::Clock& clock) {
  const DropFormat* format = dropFormatOfKind(r.dropFileKind);
  if (format == nullptr) return false;
  if (format->write != nullptr) {
    format->write(r, clock);
  } else if (format->writtenBack) {
    dropfile::rewriteDropFile(r.dropFilePath, dropfile::formatLines(*format->lines, r),
                              format->location);
  }
  return true;
}

}  // namespace qz

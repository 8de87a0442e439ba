#include "dropfile/drop_file_io.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "dropfile/require_drop_file.h"
#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::dropfile {

namespace {

[[noreturn]] void fail(int err, const std::string& path, i16 location) {
  std::int16_t code = err != 0 ? errorCodeForErrno(err) : std::int16_t{kErrFileNotFound};
  throw RuntimeError{code, location, path};
}

}  // namespace

std::string readDropBytes(const std::string& path, std::uint64_t offset, std::size_t count,
                          i16 location) {
  errno = 0;
  std::ifstream in(platform::resolvePath(path), std::ios::binary);
  if (!in) fail(errno, path, location);
  in.seekg(static_cast<std::streamoff>(offset));
  // Read a piece at a time: a buffer of the whole limit, zeroed, would cost more than the file.
  std::string bytes;
  char piece[16384];
  while (in && bytes.size() < count) {
    in.read(piece, static_cast<std::streamsize>(std::min(sizeof piece, count - bytes.size())));
    bytes.append(piece, in.gcount() > 0 ? static_cast<std::size_t>(in.gcount()) : 0);
  }
  if (in.bad()) fail(errno == 0 ? EIO : errno, path, location);
  return bytes;
}

std::string readDropText(const std::string& path, i16 location) {
  return readDropBytes(path, 0, kMaxDropTextBytes, location);
}

std::string openTextDropFile(CallerRecord& r, DropFileKind kind, i16 location,
                             DropFileReporter* reporter) {
  r.dropFileKind = kind;
  requireDropFile(r.dropFilePath, location, reporter);
  return readDropText(r.dropFilePath, location);
}

void replaceDropFile(const std::string& path, std::string_view bytes, i16 location) {
  try {
    platform::writeFileAtomic(path, bytes);
  } catch (RuntimeError& e) {
    e.location = location;
    throw;
  }
}

void writeDropBytesAt(const std::string& path, std::uint64_t offset, std::string_view bytes,
                      i16 location) {
  errno = 0;
  std::fstream out(platform::resolvePath(path), std::ios::binary | std::ios::in | std::ios::out);
  if (!out) fail(errno, path, location);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) fail(errno == 0 ? EIO : errno, path, location);
}

}  // namespace qz::dropfile

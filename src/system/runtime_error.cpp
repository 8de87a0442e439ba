/*
 * Translates between failures and what is shown for them: a switch turns a system errno into an
 * error number, and a table turns that number into its name. throwFileError does the first step
 * and throws; describe() does the second when the error is reported.
 */
#include "system/runtime_error.h"

#include <cerrno>
#include <utility>

namespace qz {

namespace {

struct ErrorEntry {
  int code;
  std::string_view name;
};

// Searched from the start by number, so gaps and order don't matter. An ErrorCode added without a
// row here would be shown as "Undefined error".
constexpr ErrorEntry kErrorTable[] = {
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

// The view points at string literals, so it stays valid for the whole run.
std::string_view errorName(int code) {
  for (const auto& entry : kErrorTable) {
    if (entry.code == code) return entry.name;
  }
  return "Undefined error";
}

std::int16_t errorCodeForErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kErrPermissionDenied;
    case EISDIR:
    case EBUSY:
      return kErrPathFileAccess;
    case ENOTDIR:
    case ELOOP:
      return kErrPathNotFound;
    case ENAMETOOLONG:
      return kErrBadFileName;
    case ENOMEM:
      return kErrOutOfMemory;
    // Any other errno, EIO among them, is reported as 57.
    default:
      return kErrDeviceIoError;
  }
}

std::string RuntimeError::describe() const {
  std::string text(errorName(code));
  if (!file.empty()) text += ": " + file;
  return text;
}

// The caller passes the errno it saved, since a later call may overwrite the global one. ENOENT
// with "a.dat" throws code 53, described as "File not found: a.dat".
void throwFileError(int err, std::string file, std::int16_t location) {
  throw RuntimeError{errorCodeForErrno(err), location, std::move(file)};
}

}  // namespace qz

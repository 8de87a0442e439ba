/*
 * Reads a file through one fixed buffer, sliding the unread bytes to its front when more are
 * needed. The inline fast path gives lines already whole in the buffer; nextAfterFill() handles
 * refills, the Ctrl-Z, long lines and the end of the file. Views given out point into that buffer,
 * so a later call may overwrite them.
 */
#include "storage/bounded_line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

// Capping the bound at half the buffer, 32768 bytes, means a line still within it leaves room for
// fill() to read more.
BoundedLineReader::BoundedLineReader(const std::string& name, std::size_t longest)
    : name_(name), longest_(std::min(longest, kBufferSize / 2)), buffer_(kBufferSize) {
  fd_ = openRegularFile(resolvePath(name), name);
  if (!fd_) eof_ = true;
}

void BoundedLineReader::take(const End& end) {
  pos_ = end.next;
  if (end.ctrlZ) {
    afterCtrlZ_ = true;
    ctrlZAt_ = kNoCtrlZ;
    ctrlZLine_ = lineNumber_;
  }
}

bool BoundedLineReader::nextAfterFill(TextLine& line) {
  std::string_view rest;
  while (nextPiece(rest)) {
  }
  for (;;) {
    if (pos_ == end_ && !fill()) return false;
    const End end = findEnd();
    const std::string_view text(buffer_.data() + pos_, end.content - pos_);
    // Copied before take() can set the flag, so the line that the Ctrl-Z itself ends is not marked
    // as coming after it.
    line.afterCtrlZ = afterCtrlZ_;
    line.longLine = false;
    if (end.kind == End::Found && end.ctrlZ && text.empty()) {
      take(end);  // the text ended after a line end: no line of its own, though the Ctrl-Z is
      ctrlZLine_ = lineNumber_ + 1;  // in the line that starts there
      continue;
    }
    if (end.kind == End::Found || (eof_ && end.kind == End::None) || text.size() > longest_) {
      ++lineNumber_;
      line.text = text;
      if (text.size() > longest_) line.longLine = true;
      if (end.kind == End::Found) {
        take(end);
      } else {
        pos_ = end.content;
        // At the end of the file the whole remainder has just been given, so no pieces follow.
        inLongLine_ = !eof_ || pos_ != end_;
      }
      return true;
    }
    fill();
  }
}

bool BoundedLineReader::nextPiece(std::string_view& piece) {
  while (inLongLine_) {
    if (pos_ == end_ && !fill()) break;
    const End end = findEnd();
    piece = std::string_view(buffer_.data() + pos_, end.content - pos_);
    if (end.kind == End::Found || (eof_ && end.kind == End::None)) {
      inLongLine_ = false;
      if (end.kind == End::Found) {
        take(end);
      } else {
        pos_ = end_;
      }
      return !piece.empty();
    }
    pos_ = end.content;
    if (!piece.empty()) return true;
    fill();  // the buffer ends in a CR: its LF, if any, is still to be read
  }
  inLongLine_ = false;
  return false;
}

bool BoundedLineReader::fill() {
  if (eof_) return false;
  char* b = buffer_.data();
  if (pos_ > 0) {
    std::memmove(b, b + pos_, end_ - pos_);
    end_ -= pos_;
    // The Ctrl-Z position is an index into the buffer and must move with the bytes.
    if (ctrlZAt_ != kNoCtrlZ) ctrlZAt_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buffer_.size()) return true;  // a long line: given in pieces from here
  for (;;) {
    const ssize_t n = ::read(fd_.get(), b + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      throwFileError(err, name_);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    // Only the first Ctrl-Z is looked for; later ones stay in the text as ordinary bytes.
    if (!afterCtrlZ_ && ctrlZAt_ == kNoCtrlZ) {
      const auto* z =
          static_cast<const char*>(std::memchr(b + end_, kCtrlZ, static_cast<std::size_t>(n)));
      if (z != nullptr) ctrlZAt_ = static_cast<std::size_t>(z - b);
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

}  // namespace qz::platform

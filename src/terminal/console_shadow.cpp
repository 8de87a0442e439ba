#include "terminal/console_shadow.h"

#include <vterm.h>

#include "terminal/cp437.h"

namespace qz::platform {

namespace {

// ANSI colour number to PC colour number (and back: the table is its own inverse).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint16_t kBlankCell = 0x0720;

int pcForeground(const VTermColor& fg, bool bold) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&fg) || !VTERM_COLOR_IS_INDEXED(&fg)) return bold ? 15 : 7;
  int idx = fg.indexed.idx;
  if (idx >= 16) return bold ? 15 : 7;
  int pc = kAnsiToPc[idx & 7];
  return (idx >= 8 || bold) ? pc + 8 : pc;
}

int pcBackground(const VTermColor& bg) {
  if (VTERM_COLOR_IS_DEFAULT_BG(&bg) || !VTERM_COLOR_IS_INDEXED(&bg)) return 0;
  int idx = bg.indexed.idx;
  return idx >= 16 ? 0 : kAnsiToPc[idx & 7];
}

// The PC text attribute of libvterm's colours and flags.
std::uint8_t pcAttribute(const VTermColor& fgColor, const VTermColor& bgColor, bool bold,
                         bool blink, bool reverse) {
  int fg = pcForeground(fgColor, bold);
  int bg = pcBackground(bgColor);
  if (reverse) {
    int oldFg = fg;
    fg = bg;
    bg = oldFg & 7;
  }
  return static_cast<std::uint8_t>((bg << 4) | fg | (blink ? 0x80 : 0));
}

void discardOutput(const char*, size_t, void*) {}

constexpr char kEsc = 27;
constexpr char kCan = 24;
constexpr char kSub = 26;
// libvterm's limit of parameters in one control sequence, less one: the separators kept.
constexpr int kMaxSeparators = 15;
// The bytes kept for a model not made yet: past these it is made, whether read or not.
constexpr std::size_t kMostWaiting = 16384;

}  // namespace

ConsoleShadow::ConsoleShadow() {
  // libvterm's REP (ESC [ n b) repeats the last glyph and never ends when there has been none
  // yet; a blank at home, which the cell holds anyway, gives it one.
  feed(" \x1b[H");
}

ConsoleShadow::~ConsoleShadow() {
  if (vt_ != nullptr) vterm_free(vt_);
}

VTerm* ConsoleShadow::model() const {
  if (vt_ != nullptr) return vt_;
  vt_ = vterm_new(kConsoleRows, kConsoleCols);
  vterm_set_utf8(vt_, 1);
  // Answers to terminal queries found in screen files must go nowhere.
  vterm_output_set_callback(vt_, discardOutput, nullptr);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  std::string bytes;
  bytes.swap(waiting_);
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  return vt_;
}

void ConsoleShadow::feed(std::string_view utf8) {
  if (vt_ == nullptr) {
    keepWithinLimits(utf8, waiting_);
    if (waiting_.size() >= kMostWaiting) model();
    return;
  }
  std::string kept;
  kept.reserve(utf8.size());
  keepWithinLimits(utf8, kept);
  if (!kept.empty()) vterm_input_write(vt_, kept.data(), kept.size());
}

// The bytes as given, except the parameters of a control sequence past its 16th. Sequences may
// be split anywhere between feeds. Inside one, C0 controls act and the sequence goes on, while
// Esc starts a new one and CAN or SUB cancels it, as in libvterm; any other byte is taken as
// leaving it open, so that no sequence libvterm still parses escapes the count.
void ConsoleShadow::keepWithinLimits(std::string_view utf8, std::string& kept) {
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    bool keep = true;
    if (c == kEsc) {
      sequence_ = Sequence::Escape;
    } else if (c == kCan || c == kSub) {
      sequence_ = Sequence::None;
    } else if (sequence_ == Sequence::Escape) {
      // Only a final byte ends an escape; controls, intermediates and others leave libvterm
      // waiting for the rest of it.
      if (c == '[') {
        sequence_ = Sequence::Parameters;
        separators_ = 0;
        dropping_ = false;
      } else if (b >= 0x30 && b <= 0x7E) {
        sequence_ = Sequence::None;
      }
    } else if (sequence_ == Sequence::Parameters || sequence_ == Sequence::Tail) {
      if (b >= 0x40 && b <= 0x7E) {
        sequence_ = Sequence::None;  // the final byte
      } else if (sequence_ == Sequence::Tail || b < 0x20 || b >= 0x7F) {
        // Controls act inside a sequence; after an intermediate byte nothing is a parameter.
      } else if (b <= 0x2F) {
        sequence_ = Sequence::Tail;
      } else if (c == ';' || c == ':') {
        dropping_ = dropping_ || ++separators_ > kMaxSeparators;
        keep = !dropping_;
      } else if (c >= '0' && c <= '9') {
        keep = !dropping_;
      }
    }
    if (keep) kept.push_back(c);
  }
}

std::uint16_t ConsoleShadow::cell(int row, int col) const {
  if (row < 1 || row > kConsoleRows || col < 1 || col > kConsoleCols) return kBlankCell;
  model();
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell)) return kBlankCell;
  int attr = pcAttribute(cell.fg, cell.bg, cell.attrs.bold, cell.attrs.blink, cell.attrs.reverse);
  int ch = cell.chars[0] == 0 ? ' ' : cp437FromGlyph(cell.chars[0]);
  if (ch < 0) ch = '?';
  return static_cast<std::uint16_t>((attr << 8) | ch);
}

std::uint8_t ConsoleShadow::penAttribute() const {
  const VTermState* state = vterm_obtain_state(model());
  VTermValue fg{}, bg{}, bold{}, blink{}, reverse{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  return pcAttribute(fg.color, bg.color, bold.boolean != 0, blink.boolean != 0,
                     reverse.boolean != 0);
}

CursorPos ConsoleShadow::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(model()), &pos);
  return {pos.row + 1, pos.col + 1};
}

}  // namespace qz::platform

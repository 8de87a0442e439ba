// The sysop's chat with the caller (F10): both type into one line on both screens until the
// sysop presses Esc; the chat's minutes are given back to the caller.
#pragma once

namespace qz {

struct Visit;

void SysopChat(Visit& v);

}  // namespace qz

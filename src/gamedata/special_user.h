// special.usr: callers with a daily ticket allowance of their own, written by the sysop only.
#pragma once

#include <string>

namespace qz::gamedata {

// The caller's allowance: the number of the last record whose name equals userName exactly,
// else ticketsPerDay. The file must exist; an empty one gives nobody an allowance of their own.
float specialAllowance(const std::string& userName, float ticketsPerDay);

}  // namespace qz::gamedata

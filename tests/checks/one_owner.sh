#!/usr/bin/env bash
# Rules that must have one owner in the source tree: the game log's name is spelled in one place,
# and the high number's bounds are stated in one place and compared nowhere else.
set -u
src=${1:?usage: one_owner.sh SRC_DIR}
status=0
fail() {
  echo "one owner: $*"
  status=1
}

names=$(grep -rniE '"lotto\.log"' "$src" | grep -v '^\s*//')
[ "$(printf '%s\n' "$names" | grep -c .)" -eq 1 ] || fail "the game log's name is spelled in more than one place:
$names"

bounds=$(grep -rnE 'kLeastHighNumber(ToDraw|ForTickets) *= *[0-9]' "$src")
[ "$(printf '%s\n' "$bounds" | grep -c .)" -eq 2 ] || fail "the high number's bounds are not stated once each:
$bounds"

# A range guard against 0 or 1 is not the rule; a bound of 2 or more is.
bound='([2-9]|[1-9][0-9]+)\b'
compared=$(grep -rnE "[Hh]igh(Number)? *[<>]=? *$bound|\b$bound *[<>]=? *[a-zA-Z_.]*[Hh]igh(Number)?\b" "$src" |
           grep -v 'src/gamedata/sysop_config\.')
[ -z "$compared" ] || fail "the high number is compared with a bare number outside sysop_config:
$compared"

[ "$status" -eq 0 ] && echo "one owner: game log name and high-number bounds each stated once"
exit "$status"

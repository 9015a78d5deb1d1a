# SPDX-License-Identifier: GPL-2.0-or-later
# The commands that a program's --help lists, one a line, each once, in the
# order they first appear:
#   - the word after the program's name on a usage line: "Usage: vantrel-cli
#     read SOURCE", "  or:  vantrel-cli demux ...", "  vantrel-cli xpl ...";
#   - the first word of each line under a heading "Commands:", at the indent
#     of the first of them (deeper lines continue a description).
# A word is a command when it is lower case letters, digits and "-", and does
# not begin with "-".
#   awk -v program=vantrel-cli -f help-commands.awk HELP-TEXT
function add(command) {
  if (command ~ /^[a-z][a-z0-9-]*$/ && !(command in seen)) {
    seen[command] = 1
    print command
  }
}

{
  if (in_commands) {
    if ($0 ~ /^[ \t]*$/) { in_commands = 0; next }
    match($0, /^[ \t]*/)
    if (RLENGTH == 0) {
      in_commands = 0
    } else {
      if (indent == 0) indent = RLENGTH
      if (RLENGTH == indent) add($1)
      next
    }
  }
  if (tolower($0) ~ /^[a-z ]*commands:[ \t]*$/) {
    in_commands = 1
    indent = 0
    next
  }
  line = $0
  sub(/^[ \t]*([Uu]sage:|USAGE:|or:)?[ \t]*/, "", line)
  if (index(line, program " ") == 1) {
    split(substr(line, length(program) + 2), words, /[ \t]+/)
    add(words[1] == "" ? words[2] : words[1])
  }
}

# SPDX-License-Identifier: GPL-2.0-or-later
# A --help text made fit for one manual page, paragraph by paragraph (a
# paragraph ends at a blank line):
#   - the "Exit status:" paragraph is left out: the page has its own EXIT
#     STATUS section, with more to say;
#   - with -v seen=FILE, a paragraph that holds no option and was already
#     printed to another page part (listed in FILE) is left out, so notes that
#     every command's help repeats (what DISC is, where the log goes) stand
#     once on the page, under the first command; a paragraph of options is
#     always kept, as it says what this command takes.
#   awk [-v seen=FILE] -f help-paragraphs.awk HELP-TEXT
BEGIN {
  RS = ""
  ORS = "\n\n"
  if (seen != "") {
    while ((getline line < seen) > 0) known[line] = 1
    close(seen)
  }
}

{
  if ($0 ~ /^Exit status:/) next
  if (seen != "" && $0 !~ /(^|\n)[ \t]+-/) {
    key = $0
    gsub(/\n/, "\\n", key)
    if (key in known) next
    known[key] = 1
    print key >> seen
  }
  print
}

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The bash completion of vantrel-cli as the build writes it, sourced into
# this bash as the shell does, with COMP_WORDS and COMP_CWORD set:
#   1. a table of command lines and what Tab offers there;
#   2. typed text is never run.
# Its lists of commands and options come from the table that the parser and
# the help texts read (src/cli/Options.h), so they need no check against the
# program's --help.
#   completion_test.sh COMPLETION
set -uo pipefail

completion=$1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
complete -p vantrel-cli >/dev/null || fail "the completion does not register for vantrel-cli"

# What Tab offers for the words "$@" (the last one is being completed), one a
# line, sorted.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _vantrel_cli
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# 1. What Tab offers: "WORDS|OFFERS", words and offers separated by blanks,
# '' an empty word, "~" in an offer a blank; the last word is completed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p HVDVD_TS ADV_OBJ "My~Disc" out
mv "My~Disc" "My Disc"
touch HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo HVDVD_TS/FEATURE_1.MAP ADV_OBJ/VPLST000.XPL \
  clip.VOB notes.txt -- -x.EVO

audio_all=$(printf '%s\n' {0..15} none | LC_ALL=C sort | tr '\n' ' ')
audio_all=${audio_all% }
cases=(
  "vantrel-cli ''|chapters demux mkv read rebuild titles xpl"
  "vantrel-cli re|read rebuild"
  "vantrel-cli -|--help --version -h"
  # Sources: EVO and VOB files in any case, and the folders that lead to them.
  "vantrel-cli read ''|ADV_OBJ HVDVD_TS My~Disc clip.VOB out"
  "vantrel-cli demux HVDVD_TS/|HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo"
  "vantrel-cli rebuild HVDVD_TS/F|HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo"
  "vantrel-cli read My|My~Disc"
  "vantrel-cli read notes|"
  # Playlists, for xpl and after --xpl; sources after --source.
  "vantrel-cli xpl ''|ADV_OBJ HVDVD_TS My~Disc out"
  "vantrel-cli xpl ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli demux HVDVD_TS/FEATURE_1.EVO --xpl ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli xpl ADV_OBJ/VPLST000.XPL --source HVDVD_TS/|HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo"
  # An option's value is no source: the source is still to come.
  "vantrel-cli demux --xpl ADV_OBJ/VPLST000.XPL cl|clip.VOB"
  # Discs: folders and the playlist, for titles and chapters and where
  # --title makes the argument of read, demux or rebuild a DISC.
  "vantrel-cli titles ''|ADV_OBJ HVDVD_TS My~Disc out"
  "vantrel-cli chapters ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli read --title 2 ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli read ADV_OBJ/|"
  "vantrel-cli rebuild HVDVD_TS/|HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo"
  # A title number is free; the chapter formats.
  "vantrel-cli chapters . --title ''|"
  "vantrel-cli chapters . --title 1 --format ''|matroska ogm"
  "vantrel-cli chapters . --title 1 --format o|ogm"
  "vantrel-cli demux clip.VOB --sub-format ''|sup vobsub"
  "vantrel-cli mkv clip.VOB --s|--sub --sup"
  # Folders after -o, but the chapter file after chapters -o.
  "vantrel-cli demux clip.VOB -o ''|ADV_OBJ HVDVD_TS My~Disc out"
  "vantrel-cli rebuild clip.VOB --output o|out"
  "vantrel-cli chapters . --title 1 -o n|notes.txt"
  # mkv: a source, or a disc with --title or --all, and the Matroska file
  # after -o (with --all, the folder).
  "vantrel-cli mkv HVDVD_TS/F|HVDVD_TS/FEATURE_1.EVO HVDVD_TS/FEATURE_2.evo"
  "vantrel-cli mkv --title 4 ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli mkv clip.VOB -o n|notes.txt"
  "vantrel-cli mkv clip.VOB --a|--all --audio"
  "vantrel-cli mkv --all ADV_OBJ/|ADV_OBJ/VPLST000.XPL"
  "vantrel-cli mkv . --all -o o|out"
  # Slot lists.
  "vantrel-cli demux clip.VOB --audio ''|$audio_all"
  "vantrel-cli demux clip.VOB --sub n|none"
  "vantrel-cli rebuild clip.VOB --video ''|0 1 2 3 4 5 6 7 none"
  "vantrel-cli demux clip.VOB --audio 0,1|0,1 0,10 0,11 0,12 0,13 0,14 0,15"
  "vantrel-cli demux clip.VOB --sub 3,0,|3,0,1 3,0,10 3,0,11 3,0,12 3,0,13 3,0,14 3,0,15 3,0,2 3,0,4 3,0,5 3,0,6 3,0,7 3,0,8 3,0,9"
  "vantrel-cli demux clip.VOB --video-ext ''|"
  # Options, by command; after the source an empty word offers them too.
  "vantrel-cli read clip.VOB --no-c|--no-continue --no-count-frames"
  "vantrel-cli demux clip.VOB --a|--audio --audio-ext"
  "vantrel-cli rebuild clip.VOB --a|--audio"
  "vantrel-cli xpl ADV_OBJ/VPLST000.XPL --t|--tags --tree"
  "vantrel-cli xpl ADV_OBJ/VPLST000.XPL ''|--help --source --tags --tree -h"
  "vantrel-cli read clip.VOB --j|--json"
  "vantrel-cli read . --t|--title"
  "vantrel-cli titles . ''|--help --json -h"
  "vantrel-cli chapters . --|--format --help --output --title"
  "vantrel-cli demux --no-details -o out c|clip.VOB"
  # After "--" only names: one that begins with "-" is the source.
  "vantrel-cli read -- -|-x.EVO"
  "vantrel-cli read -- -x.EVO --no|"
)
for case in "${cases[@]}"; do
  words_text=${case%%|*}
  expected=${case#*|}
  read -r -a words <<<"$words_text"
  [[ ${words[-1]} == "''" ]] && words[-1]=''
  got=$(offers "${words[@]}" | tr ' ' '~' | tr '\n' ' ')
  got=${got% }
  [[ $got == "$expected" ]] || fail "$words_text: expected [$expected], got [$got]"
done

# 2. Typed text is never run: Tab with $(...) or backquotes in the word being
# completed or in a word before it, in every kind of slot, creates no file.
# "@" in a case stands for the hostile text.
hostile_cases=(
  "vantrel-cli @"
  "vantrel-cli read @"
  "vantrel-cli demux clip.VOB @"
  "vantrel-cli demux clip.VOB --audio @"
  "vantrel-cli demux clip.VOB --audio 0,@"
  "vantrel-cli demux clip.VOB --audio @,"
  "vantrel-cli rebuild clip.VOB --video @"
  "vantrel-cli demux clip.VOB --sub 1,@,"
  "vantrel-cli demux clip.VOB -o @"
  "vantrel-cli demux clip.VOB --video-ext @"
  "vantrel-cli mkv clip.VOB -o @"
  "vantrel-cli demux --xpl @"
  "vantrel-cli xpl ADV_OBJ/VPLST000.XPL --source @"
  "vantrel-cli chapters . --title @"
  "vantrel-cli chapters . --title 1 --format @"
  "vantrel-cli read -- @"
  "vantrel-cli @ ''"
  "vantrel-cli demux @ --audio ''"
  "vantrel-cli demux --audio @ ''"
  "vantrel-cli read --title @ ''"
)
ran=0
for case in "${hostile_cases[@]}"; do
  for text in '$(touch ran-by-tab)' '`touch ran-by-tab`' 'x$(touch ran-by-tab)' '0,`touch ran-by-tab`'; do
    read -r -a words <<<"$case"
    for k in "${!words[@]}"; do
      [[ ${words[k]} == "''" ]] && words[k]=''
      words[k]=${words[k]//@/$text}
    done
    offers "${words[@]}" >/dev/null
    if [[ -e ran-by-tab ]]; then
      fail "Tab ran typed text: ${words[*]}"
      rm -f ran-by-tab
    fi
    ran=$((ran + 1))
  done
done

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "completion: ${#cases[@]} command lines and $ran hostile ones checked"

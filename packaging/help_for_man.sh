#!/bin/sh
# help_for_man.sh PROGRAM OPTION: what help2man reads from PROGRAM.
#   --help     the program's --help text without its carriage returns, its
#              banner and its usage lines: the page's SYNOPSIS comes from
#              the program's include file (packaging/man/NAME.h2m)
#   --version  "NAME VERSION", the version as the program's --version says it
set -e
program=$1
name=$(basename "$program")
case $2 in
--version)
  version=$("$program" --version | tr -d '\r' | sed -n 's/.*[Vv ]\([0-9][0-9.]*\)$/\1/p' | head -n 1)
  echo "$name $version"
  ;;
*)
  # The usage line is the first that begins with "usage" and a colon; lines
  # indented by five spaces or more right after it continue it. What comes
  # before it (blank lines, kavrel's banner) is left out too.
  "$program" "$2" | tr -d '\r' | awk '
    !usage && tolower($0) ~ /^usage *:/ { usage = 1; continued = 1; next }
    !usage { next }
    continued && /^     / { next }
    { continued = 0; print }'
  ;;
esac

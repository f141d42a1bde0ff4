#!/bin/sh
# The man page renders without a single groff warning.
set -eu
warnings="$(groff -ww -man -z "$1" 2>&1)"
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
echo "man page: clean"

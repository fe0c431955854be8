#!/bin/sh
# Runs TOOL ARGS..., or answers 77 (skipped) when TOOL is not installed.
command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed"; exit 77; }
exec "$@"

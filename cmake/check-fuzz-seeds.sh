#!/usr/bin/env bash
# check-fuzz-seeds.sh CORPUS NAME: the fuzz target NAME has seed inputs where scripts/fuzz looks
# for them (CORPUS/NAME/), and CORPUS holds nothing but such folders, so no seed lies where no
# target finds it.
set -euo pipefail
corpus="$1"
name="$2"
status=0
if [ -z "$(find "$corpus/$name" -type f 2>/dev/null | head -n 1)" ]; then
    echo "$corpus/$name: the fuzz target $name has no seed inputs"
    status=1
fi
while IFS= read -r stray; do
    echo "$stray: a seed outside a target's folder is never used"
    status=1
done < <(find "$corpus" -mindepth 1 -maxdepth 1 ! -type d 2>/dev/null)
exit $status

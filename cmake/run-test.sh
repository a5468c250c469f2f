#!/usr/bin/env bash
# Runs one test executable (CTest runs one case at a time: the executable with --gtest_filter) in a
# fresh HOME, registry, runtime and temp folder, the registry seeded with the build tree's
# machine-wide hives (server registrations), headless. Media made by ffmpeg for the tests is kept
# in the build tree's media cache, so the many short runs do not make the same clips again.
set -u
build="$1"
shift
scratch="$(mktemp -d "${TMPDIR:-/tmp}/orbelle-test.XXXXXX")"
mkdir -p "$scratch/home" "$scratch/registry" "$scratch/runtime" "$scratch/tmp"
chmod 700 "$scratch/runtime"
for hive in HKEY_CLASSES_ROOT HKEY_LOCAL_MACHINE; do
    [ -f "$build/registry/$hive.reg" ] && cp "$build/registry/$hive.reg" "$scratch/registry/"
done
export HOME="$scratch/home"
export ORBELLE_REGISTRY_DIR="$scratch/registry"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/home/.config"
# The other base folders take their defaults under the fresh HOME, whatever the caller's are.
unset XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
export TMPDIR="$scratch/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ORBELLE_TEST_ARTIFACTS="${ORBELLE_TEST_ARTIFACTS:-$build/test-artifacts}"
mkdir -p "$ORBELLE_TEST_ARTIFACTS"
export ORBELLE_MEDIA_CACHE="${ORBELLE_MEDIA_CACHE:-$build/test-media-cache}"
"$@"
rc=$?
rm -rf "$scratch"
exit $rc

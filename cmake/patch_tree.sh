#!/usr/bin/env bash
# Brings an unpacked source tree to what a folder of patches makes of it: each PATCHES/*.patch in the order of its
# name, applied with -p1. The tree keeps a copy of every patch it was given in TREE/.zanfer-patches/, so that it is
# patched once, and a patch added, changed or taken away since reaches a tree patched before: what the tree was
# given is taken back out, the last first, and the patches are applied anew. Called by scripts/setup for the tree
# in third_party/, and by cmake/imgui.cmake for a copy of a tree that setup has not patched yet.
#
#   cmake/patch_tree.sh TREE PATCHES
set -euo pipefail
tree="$1"
patches="$2"
given="$tree/.zanfer-patches"

if [ -d "$given" ] && diff -r -q "$patches" "$given" >/dev/null 2>&1; then
    exit 0
fi
if [ -d "$given" ]; then
    for patch_file in $(find "$given" -maxdepth 1 -name '*.patch' | sort -r); do
        patch -p1 -R -s -d "$tree" --no-backup-if-mismatch --reject-file=- <"$patch_file" ||
            { echo "patch_tree: $patch_file does not come out of $tree again" >&2; exit 1; }
        rm "$patch_file"
    done
fi
mkdir -p "$given"
for patch_file in $(find "$patches" -maxdepth 1 -name '*.patch' | sort); do
    patch -p1 -N -s -d "$tree" --no-backup-if-mismatch --reject-file=- <"$patch_file" ||
        { echo "patch_tree: $patch_file does not apply to $tree" >&2; exit 1; }
    # One at a time: a patch that fails leaves the copies naming exactly what the tree has.
    cp "$patch_file" "$given/"
done

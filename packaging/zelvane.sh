#!/bin/sh
# zelvane: starts ZELVANE.EXE, installed beside its engine VURN.EXE in
# ../lib/zelvane from this script's own folder.
#
# The program keeps its journal list in ZELVANE.CFG beside its executable.
# Where the user cannot write to the installed folder (an installation for
# every user of the machine), the program runs from a copy of the two
# executables in the user's own data folder, so that the list is kept.
#
# On the first start, when there is no ZELVANE.CFG yet, one is written whose
# first line (the last pick of the Add dialog) names the sample journal
# january.jnl, so that Add opens in the sample books with it chosen. Posting writes the ledger beside the
# journal, so where the installed samples cannot be written the user gets a
# copy of them in the own data folder.
set -eu

self=$(readlink -f "$0")
here=$(dirname "$self")
installed=$(cd "$here/../lib/zelvane" && pwd)
samples=
if [ -d "$here/../share/zelvane/samples" ]; then
    samples=$(cd "$here/../share/zelvane/samples" && pwd)
fi
own="${XDG_DATA_HOME:-$HOME/.local/share}/zelvane"

# seed_config <folder of the executable>: the first start's ZELVANE.CFG.
seed_config() {
    config="$1/ZELVANE.CFG"
    [ -n "$samples" ] && [ ! -e "$config" ] || return 0
    offered=$samples
    if [ ! -w "$samples" ]; then
        offered="$own/samples"
        if [ ! -d "$offered" ]; then
            mkdir -p "$own"
            rm -rf "$offered.part"
            cp -R "$samples" "$offered.part" && mv "$offered.part" "$offered" || return 0
        fi
    fi
    # january.jnl, the sample that posts cleanly, as scripts/run offers
    # from a build.
    first="$offered/january.jnl"
    [ -f "$first" ] || return 0
    # A name with a line break in it cannot be a line of the file.
    case "$first" in *"
"* | *"$(printf '\r')"*) return 0 ;; esac
    # Never over a file that appeared meanwhile (noclobber).
    (set -C && printf '%s\r\n' "$first" >"$config") 2>/dev/null || true
}

if [ -w "$installed" ]; then
    seed_config "$installed"
    exec "$installed/ZELVANE.EXE" "$@"
fi

mkdir -p "$own"
for program in ZELVANE.EXE VURN.EXE; do
    if [ -f "$installed/$program" ] && ! cmp -s "$installed/$program" "$own/$program"; then
        # Copy then rename, so that a copy cut short never replaces a good one.
        cp "$installed/$program" "$own/$program.part"
        chmod 755 "$own/$program.part"
        mv -f "$own/$program.part" "$own/$program"
    fi
done
seed_config "$own"
exec "$own/ZELVANE.EXE" "$@"

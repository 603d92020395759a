#!/bin/sh
# zelvane: starts ZELVANE.EXE, installed beside its engine VURN.EXE in
# ../lib/zelvane from this script's own folder.
#
# The program keeps its journal list in ZELVANE.CFG beside its executable.
# Where the user cannot write to the installed folder (an installation for
# every user of the machine), the program runs from a copy of the two
# executables in the user's own data folder, so that the list is kept.
set -eu

self=$(readlink -f "$0")
installed=$(cd "$(dirname "$self")/../lib/zelvane" && pwd)

if [ -w "$installed" ]; then
    exec "$installed/ZELVANE.EXE" "$@"
fi

own="${XDG_DATA_HOME:-$HOME/.local/share}/zelvane"
mkdir -p "$own"
for program in ZELVANE.EXE VURN.EXE; do
    if [ -f "$installed/$program" ] && ! cmp -s "$installed/$program" "$own/$program"; then
        # Copy then rename, so that a copy cut short never replaces a good one.
        cp "$installed/$program" "$own/$program.part"
        chmod 755 "$own/$program.part"
        mv -f "$own/$program.part" "$own/$program"
    fi
done
exec "$own/ZELVANE.EXE" "$@"

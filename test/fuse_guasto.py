#!/usr/bin/python3
# A FUSE file system of read-only files that fail with EIO where a disk with
# bad sectors would: a read request whose bytes include one of the bad ones
# fails whole, the others are served, at most PER_REQUEST bytes each. Files
# are opened with direct_io, so that every read(2) of a program reaches here
# as requests of its own, never served from or around the page cache.
#   "f"          the content, with its size
#   "senza-dimensione"  the same bytes, of size 0 to stat(2)
# Usage: fuse_guasto.py CONTENT_FILE MOUNT_POINT [FROM-TO ...] [--per-request N]
# where FROM-TO (TO excluded) are the bad bytes.
import errno
import stat
import sys

import fusepy


class Guasto(fusepy.Operations):
    def __init__(self, contenuto, guasti, perRichiesta):
        self.contenuto = contenuto
        self.guasti = guasti
        self.perRichiesta = perRichiesta

    def getattr(self, percorso, fh=None):
        if percorso == "/":
            return {"st_mode": stat.S_IFDIR | 0o555, "st_nlink": 2}
        if percorso in ("/f", "/senza-dimensione"):
            dimensione = len(self.contenuto) if percorso == "/f" else 0
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": dimensione}
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, percorso, fh):
        return [".", "..", "f", "senza-dimensione"]

    def open(self, percorso, fi):
        fi.direct_io = 1
        return 0

    def read(self, percorso, quanti, dove, fi):
        fine = dove + min(quanti, self.perRichiesta)
        if any(da < fine and dove < a for da, a in self.guasti):
            raise fusepy.FuseOSError(errno.EIO)
        return self.contenuto[dove:fine]


if __name__ == "__main__":
    argomenti = sys.argv[3:]
    perRichiesta = 1 << 62
    if "--per-request" in argomenti:
        i = argomenti.index("--per-request")
        perRichiesta = int(argomenti[i + 1])
        del argomenti[i : i + 2]
    guasti = [tuple(int(x) for x in g.split("-")) for g in argomenti]
    with open(sys.argv[1], "rb") as f:
        contenuto = f.read()
    fusepy.FUSE(Guasto(contenuto, guasti, perRichiesta), sys.argv[2], foreground=True, ro=True, raw_fi=True)

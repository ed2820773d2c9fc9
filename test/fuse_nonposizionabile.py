#!/usr/bin/python3
# A FUSE file system of one read-only file, "f", that cannot seek (opened
# with FOPEN_NONSEEKABLE, as some FUSE file systems do): lseek on it fails
# with ESPIPE. Usage: fuse_nonposizionabile.py CONTENT_FILE MOUNT_POINT
import errno
import stat
import sys

import fusepy


class NonPosizionabile(fusepy.Operations):
    def __init__(self, contenuto):
        self.contenuto = contenuto

    def getattr(self, percorso, fh=None):
        if percorso == "/":
            return {"st_mode": stat.S_IFDIR | 0o555, "st_nlink": 2}
        if percorso == "/f":
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(self.contenuto)}
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, percorso, fh):
        return [".", "..", "f"]

    def open(self, percorso, fi):
        fi.nonseekable = 1
        fi.direct_io = 1
        return 0

    def read(self, percorso, quanti, dove, fi):
        return self.contenuto[dove : dove + quanti]


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        contenuto = f.read()
    fusepy.FUSE(NonPosizionabile(contenuto), sys.argv[2], foreground=True, ro=True, raw_fi=True)

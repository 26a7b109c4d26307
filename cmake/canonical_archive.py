#!/usr/bin/env python3
"""Writes a package's archive from the folder of its files, so that the same
files give the same bytes wherever, whenever and by whomever it is run:

    canonical_archive.py FOLDER ARCHIVE EPOCH [COMPONENT...]

ARCHIVE is a .tar.gz or a .zip; its members are the files below FOLDER,
under a top folder named as FOLDER is, in the order of their names. Where
COMPONENTs are named, as for a package that cpack makes of components,
which it stages each in a folder of its name below FOLDER, the members are
the files below those folders, merged. Each is owned by root, with mode
0755 where its owner may execute it and 0644 otherwise, and has the time
EPOCH (seconds since 1970, in UTC: a zip's DOS times too, which would
otherwise be local). The tarball holds no entries for folders, so that
unpacking it into /usr/local changes no folder that is there already; the
gzip header holds neither a name nor a time."""

import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def members(folder, components):
    """The files below `folder`, or below its folders `components`: (name in
    the archive, path, mode), by name."""
    top = os.path.basename(os.path.normpath(folder))
    found = {}
    for below in [os.path.join(folder, component) for component in components] or [folder]:
        for root, _, files in os.walk(below):
            for name in files:
                path = os.path.join(root, name)
                if not stat.S_ISREG(os.lstat(path).st_mode):
                    sys.exit(f"canonical_archive.py: {path} is not a regular file")
                mode = 0o755 if os.stat(path).st_mode & stat.S_IXUSR else 0o644
                member = f"{top}/{os.path.relpath(path, below)}"
                if member in found:
                    sys.exit(f"canonical_archive.py: two components hold {member}")
                found[member] = (member, path, mode)
    return sorted(found.values(), key=lambda member: member[0].encode())


def write_tarball(files, archive, epoch):
    tarball = io.BytesIO()
    with tarfile.open(fileobj=tarball, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, path, mode in files:
            info = tarfile.TarInfo(name)
            info.size = os.path.getsize(path)
            info.mode = mode
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            with open(path, "rb") as data:
                tar.addfile(info, data)
    with open(archive, "wb") as out, gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9,
                                                   mtime=0) as compressed:
        compressed.write(tarball.getvalue())


def write_zip(files, archive, epoch):
    with zipfile.ZipFile(archive, "w") as out:
        for name, path, mode in files:
            info = zipfile.ZipInfo(name, date_time=time.gmtime(epoch)[:6])
            info.create_system = 3  # Unix, whose mode the high half of the attributes holds
            info.external_attr = (stat.S_IFREG | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                out.writestr(info, data.read(), compresslevel=9)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    folder, archive, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    files = members(folder, sys.argv[4:])
    if archive.endswith(".tar.gz"):
        write_tarball(files, archive, epoch)
    elif archive.endswith(".zip"):
        write_zip(files, archive, epoch)
    else:
        sys.exit(f"canonical_archive.py: {archive} is neither a .tar.gz nor a .zip")


main()

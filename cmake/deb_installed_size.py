#!/usr/bin/env python3
"""Sets the Installed-Size of a Debian package from the files it installs,
as dpkg-gencontrol counts it, and not as the build's file system reports
the size of its folders (4 KiB each on ext4, next to nothing on tmpfs):

    deb_installed_size.py PACKAGE

Each regular file counts its size in KiB, rounded up, once however many
names it has; every other member of the data archive, a folder or a
symbolic link, counts 1 KiB, and so does the root that holds them. The package is written
again with only that line of its control file changed: the control archive
is written afresh, its members in their order with their owners, modes and
times, and compressed with no name and no time in its gzip header, so that
the same package gives the same bytes. Prints the Installed-Size."""

import gzip
import io
import math
import re
import sys
import tarfile

AR_MAGIC = b"!<arch>\n"
HEADER = 60


def ar_members(data):
    """The members of an ar archive: [(header, contents)], in their order."""
    if not data.startswith(AR_MAGIC):
        sys.exit("deb_installed_size.py: not a Debian package (no ar archive)")
    members, at = [], len(AR_MAGIC)
    while at < len(data):
        header = data[at:at + HEADER]
        size = int(header[48:58])
        members.append((header, data[at + HEADER:at + HEADER + size]))
        at += HEADER + size + size % 2
    return members


def ar_header(header, size):
    """`header` with its size field set to `size`."""
    return header[:48] + str(size).encode().ljust(10) + header[58:]


def installed_size(data_archive):
    total = 1  # the root of the files, a folder too
    with tarfile.open(fileobj=io.BytesIO(data_archive), mode="r:*") as tar:
        for member in tar:
            if member.name.rstrip("/") in (".", ""):
                continue
            if member.isreg():
                total += math.ceil(member.size / 1024)
            elif not member.islnk():  # a further name of a file counted already counts nothing
                total += 1
    return total


def with_installed_size(control_archive, size):
    """The control archive again, its control file's Installed-Size `size`."""
    out = io.BytesIO()
    with tarfile.open(fileobj=io.BytesIO(control_archive), mode="r:*") as tar, \
            tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as written:
        for member in tar:
            contents = tar.extractfile(member).read() if member.isreg() else None
            if member.isreg() and member.name.lstrip("./") == "control":
                text = contents.decode()
                text = re.sub(r"(?m)^Installed-Size: .*\n", "", text)
                contents = (text.rstrip("\n") + f"\nInstalled-Size: {size}\n").encode()
                member.size = len(contents)
            written.addfile(member, io.BytesIO(contents) if contents is not None else None)
    compressed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=compressed, compresslevel=9, mtime=0) as stream:
        stream.write(out.getvalue())
    return compressed.getvalue()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    package = sys.argv[1]
    with open(package, "rb") as data:
        members = ar_members(data.read())
    names = [header[:16].decode().strip().rstrip("/") for header, _ in members]
    control = next((i for i, name in enumerate(names) if name.startswith("control.tar")), None)
    data_member = next((i for i, name in enumerate(names) if name.startswith("data.tar")), None)
    if control is None or data_member is None or not names[control].endswith(".gz"):
        sys.exit(f"deb_installed_size.py: {package} holds {names}, not control.tar.gz and a data archive")
    size = installed_size(members[data_member][1])
    header, contents = members[control]
    contents = with_installed_size(contents, size)
    members[control] = (ar_header(header, len(contents)), contents)
    with open(package, "wb") as out:
        out.write(AR_MAGIC)
        for header, contents in members:
            out.write(header + contents + (b"\n" if len(contents) % 2 else b""))
    print(size)


main()

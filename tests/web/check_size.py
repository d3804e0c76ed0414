"""The page's files, everything it loads, stay small enough to open at once
on a slow line: 1.5 MB in all, 600 KB as a server sends them gzipped.
Prints each file's size; fails past either bound."""
import gzip
import sys

from harness import PAGE

LIMIT = 1_500_000
GZIP_LIMIT = 600_000


def main():
    files = sorted(p for p in PAGE.iterdir() if p.is_file()) if PAGE.is_dir() else []
    if not any(p.name == "index.html" for p in files):
        print("check_size: no page in %s (build the web preset)" % PAGE)
        return 1
    total = packed = 0
    for path in files:
        data = path.read_bytes()
        size, gzipped = len(data), len(gzip.compress(data, 9))
        total += size
        packed += gzipped
        print("%-24s %9d bytes %9d gzip" % (path.name, size, gzipped))
    print("%-24s %9d bytes %9d gzip (limits %d and %d)" % ("all", total, packed, LIMIT,
                                                           GZIP_LIMIT))
    return 1 if total > LIMIT or packed > GZIP_LIMIT else 0


if __name__ == "__main__":
    sys.exit(main())

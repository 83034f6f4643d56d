#!/usr/bin/env python3
"""Files made to be hard: headers that lie, bombs, forms that draw each other, counts beyond reason.

    hostile_files.py picture FILE   a small JPEG, for JPEG_OVL
    hostile_files.py named FOLDER BASE_OVL JPEG_OVL SMALL_PDF   the cases the driver's tests open by name
    hostile_files.py seeded FOLDER SEED COUNT BASE_OVL JPEG_OVL SMALL_PDF   COUNT files of every kind, by seed

BASE_OVL is a saved document of ours with a rectangle, JPEG_OVL one that holds a JPEG picture, SMALL_PDF a
published one-page PDF: the driver makes them, so that the hostile ones start from files of our own making.
Each file's name says its kind; a name that ends in "-deep" may take without end to draw, until the render
has a budget of its own.
"""
import random
import re
import struct
import sys
import zlib
from pathlib import Path


# ---------------------------------------------------------------------------------------------- zip

def read_zip(path):
    """The entries of a zip written by libzip, as (name, bytes), by its central directory."""
    data = Path(path).read_bytes()
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack("<HII", data[end + 10:end + 20])
    entries, at = [], offset
    for _ in range(count):
        (method, crc, packed, unpacked, name_len, extra_len, comment_len, local) = struct.unpack(
            "<10xH4xIIIHHH8xI", data[at:at + 46])
        name = data[at + 46:at + 46 + name_len].decode()
        at += 46 + name_len + extra_len + comment_len
        lname, lextra = struct.unpack("<HH", data[local + 26:local + 30])
        body = data[local + 30 + lname + lextra:local + 30 + lname + lextra + packed]
        entries.append((name, zlib.decompress(body, -15) if method == 8 else body))
    return entries


class Entry:
    """One entry: its packed bytes and what its directory says of them, which may lie."""

    def __init__(self, name, data=b"", packed=None, crc=None, size=None, stored=False):
        self.name = name.encode()
        if packed is None:
            packed = data if stored else deflate(data)
        self.packed = packed
        self.method = 0 if stored else 8
        self.crc = zlib.crc32(data) if crc is None else crc
        self.size = len(data) if size is None else size


def deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def deflate_repeated(piece, times):
    """The packed bytes and CRC of `piece` repeated `times` times, without holding them unpacked: after a
    full flush the packer starts afresh, so that each piece packs to the same bytes."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = c.compress(piece) + c.flush(zlib.Z_FULL_FLUSH)
    crc = 0
    for _ in range(times):
        crc = zlib.crc32(piece, crc)
    return packed * times + b"\x03\x00", crc


def zlib_stream(piece, times):
    """A zlib stream (header and check) of `piece` repeated `times` times."""
    packed, _ = deflate_repeated(piece, times)
    check = 1
    for _ in range(times):
        check = zlib.adler32(piece, check)
    return b"\x78\x9C" + packed + struct.pack(">I", check)


def write_zip(path, entries):
    out, directory = bytearray(), bytearray()
    for e in entries:
        local = len(out)
        out += struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 20, 0, e.method, 0, 0x21, e.crc & 0xFFFFFFFF,
                           len(e.packed), e.size & 0xFFFFFFFF, len(e.name), 0) + e.name + e.packed
        directory += struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", 20, 20, 0, e.method, 0, 0x21,
                                 e.crc & 0xFFFFFFFF, len(e.packed), e.size & 0xFFFFFFFF, len(e.name), 0, 0, 0,
                                 0, 0, local) + e.name
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(entries), len(entries), len(directory),
                      len(out), 0)
    Path(path).write_bytes(bytes(out + directory + end))


def with_entry(entries, name, entry):
    return [entry if n == name else Entry(n, d, stored=(n == "mimetype")) for n, d in entries]


# ---------------------------------------------------------------------------------------------- JPEG

def jpeg(width, height, components=3, blocks=None, dpi=72):
    """A baseline JPEG of flat grey: every block is a DC difference of 0 and an end of block, two bits.
    `blocks` is how many blocks of data it holds; all of them by default, fewer for a file cut short."""
    out = bytearray(b"\xFF\xD8")
    out += b"\xFF\xE0" + struct.pack(">H5sBBBHHBB", 16, b"JFIF\0", 1, 1, 1, dpi, dpi, 0, 0)
    out += b"\xFF\xDB" + struct.pack(">HB", 67, 0) + bytes([1] * 64)
    out += b"\xFF\xC0" + struct.pack(">HBHHB", 8 + 3 * components, 8, height, width, components)
    for c in range(components):
        out += bytes([c + 1, 0x11, 0])
    # One code of one bit in each table: category 0 for DC, end of block for AC.
    for table in (0x00, 0x10):
        out += b"\xFF\xC4" + struct.pack(">HB", 3 + 16 + 1, table) + bytes([1] + [0] * 15) + b"\x00"
    out += b"\xFF\xDA" + struct.pack(">HB", 6 + 2 * components, components)
    for c in range(components):
        out += bytes([c + 1, 0x00])
    out += bytes([0, 63, 0])
    total = ((width + 7) // 8) * ((height + 7) // 8) * components
    count = total if blocks is None else min(blocks, total)
    out += b"\x00" * (count * 2 // 8)  # two zero bits a block
    if count * 2 % 8:
        out += bytes([0xFF >> (count * 2 % 8)])
        out += b"\x00"  # a 0xFF byte of data is followed by a zero
    if blocks is None or blocks >= total:
        out += b"\xFF\xD9"
    return bytes(out)


def jpeg_claiming(jpeg_bytes, width, height):
    """The same file with its frame header saying another size."""
    at = jpeg_bytes.find(b"\xFF\xC0")
    return jpeg_bytes[:at + 5] + struct.pack(">HH", height, width) + jpeg_bytes[at + 9:]


# ---------------------------------------------------------------------------------------------- TIFF

def tiff(width, height, samples=4, photometric=5, compression=1, strip=b"\0" * 64, strips=1, rows=None):
    """A little-endian TIFF whose header says what is asked, with `strips` strips of `strip` each."""
    tags = []
    rows = rows if rows is not None else max(1, height // max(strips, 1))
    data_at = 8
    data = strip * strips
    ifd_at = data_at + len(data)
    ifd_at += ifd_at % 2
    extra = bytearray()
    extra_at = ifd_at + 2 + 12 * 12 + 4

    def long_list(values):
        nonlocal extra
        if len(values) == 1:
            return values[0]
        at = extra_at + len(extra)
        extra += struct.pack("<%dI" % len(values), *values)
        return at

    offsets = long_list([data_at + i * len(strip) for i in range(strips)])
    counts = long_list([len(strip)] * strips)
    bits_at = extra_at + len(extra)
    extra += struct.pack("<%dH" % samples, *([8] * samples))
    tags = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, samples, bits_at if samples > 2 else 8),
            (259, 3, 1, compression), (262, 3, 1, photometric), (273, 4, strips, offsets),
            (277, 3, 1, samples), (278, 4, 1, rows), (279, 4, strips, counts), (282, 5, 1, 0), (283, 5, 1, 0),
            (284, 3, 1, 1)]
    res_at = extra_at + len(extra)
    extra += struct.pack("<IIII", 300, 1, 300, 1)
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at)) + data
    out += b"\0" * (ifd_at - len(out))
    out += struct.pack("<H", len(tags))
    for tag, kind, count, value in tags:
        if tag == 282:
            value = res_at
        if tag == 283:
            value = res_at + 8
        out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0) + extra
    return bytes(out)


# ---------------------------------------------------------------------------------------------- PNG, PSD

def png(width, height, idat=b""):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1A\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", idat or zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


def psd(width, height, channels=3, depth=8, compression=2, planes=b""):
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, depth, 3)
    return out + struct.pack(">III", 0, 0, 0) + struct.pack(">H", compression) + planes


# ---------------------------------------------------------------------------------------------- PDF

def pdf(objects, root=1, size=None, cut=None):
    """A PDF of these objects (numbered from 1), with a true cross-reference table."""
    out = bytearray(b"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for at in offsets:
        out += b"%010d 00000 n \n" % at
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        size or len(objects) + 1, root, xref)
    return bytes(out if cut is None else out[:cut])


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def page_pdf(page_extra=b"", content=b"0 0 1 0 k 10 10 50 50 re f", resources=b"", more=()):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << " +
               resources + b" >> " + page_extra + b" >>",
               stream(b"", content)]
    return pdf(objects + list(more))


def cut_pdf(within=3000):
    """A one-page PDF that ends `within` bytes into its page's contents: its page is there, its contents and
    its font not."""
    whole = page_pdf(content=b"0 0 1 0 k 10 10 50 50 re f\n" * 200, resources=b"/Font << /F1 5 0 R >>",
                     more=[b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"])
    return whole[:whole.find(b"4 0 obj") + within]


def forms_pdf(depth, each=2):
    """Forms that each draw the next `each` times: each**depth paints from a file of a few KB."""
    forms = []
    first = 5
    for level in range(depth):
        name = first + level
        if level + 1 < depth:
            body = b" ".join(b"q 0.9 0 0 0.9 1 1 cm /F Do Q" for _ in range(each))
            forms.append(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << "
                                b"/F %d 0 R >> >>" % (name + 1), body))
        else:
            forms.append(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"0 0 0 1 k 0 0 5 5 re f"))
    return page_pdf(content=b"/F Do", resources=b"/XObject << /F %d 0 R >>" % first, more=forms)


def tree_pdf(kids, count):
    """A page tree that claims `count` pages and lists `kids` entries, all the same page."""
    listing = b" ".join([b"3 0 R"] * kids)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [" + listing + b"] /Count %d >>" % count,
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
               stream(b"", b"0 0 0 1 k 0 0 5 5 re f")]
    return pdf(objects)


def loop_pdf():
    """Pages that are their own kids."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
               b"<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 2 >>"]
    return pdf(objects)


def image_pdf(width, height, data=b"\0" * 16, bits=8, colours=b"/DeviceCMYK", filters=b""):
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent %d /ColorSpace " %
                   (width, height, bits) + colours + filters, data)
    return page_pdf(content=b"q 200 0 0 200 0 0 cm /I Do Q", resources=b"/XObject << /I 5 0 R >>",
                    more=[image])


# ---------------------------------------------------------------------------------------------- ours

def json_bomb(kind, size, rng):
    if kind == "zeros":
        return b'{"format":"ovelin","version":1,"x":[' + b"0," * size + b"0]}"
    if kind == "deep":
        return b"[" * size + b"]" * size
    if kind == "strings":
        return b'{"format":"ovelin","version":1,"x":"' + b"a" * size + b'"}'
    if kind == "objects":
        return b'{"format":"ovelin","version":1,"x":[' + b'{"a":[1]},' * size + b"0]}"
    raise ValueError(kind)


def zeros_json_entry(values):
    """document.json of about `values` zeros in one list, packed without being held."""
    head, tail = b'{"format":"ovelin","version":1,"x":[', b"0]}"
    piece = b"0," * (1 << 20)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    start = c.compress(head) + c.flush(zlib.Z_FULL_FLUSH)
    middle, _ = deflate_repeated(piece, values >> 20)
    crc = zlib.crc32(head)
    for _ in range(values >> 20):
        crc = zlib.crc32(piece, crc)
    crc = zlib.crc32(tail, crc)
    end = zlib.compressobj(9, zlib.DEFLATED, -15)
    return Entry("document.json", packed=start + middle[:-2] + end.compress(tail) + end.flush(), crc=crc,
                 size=len(head) + (values >> 20) * len(piece) + len(tail))


def sized(text, width):
    """The description with its master page `width` wide."""
    return re.sub(r'"size":\[210(\.0)?,', '"size":[%s,' % width, text, count=1).encode()


def jpeg_blob(entries):
    for name, data in entries:
        if name.startswith("blobs/") and data.startswith(b"\xFF\xD8"):
            return name, data
    raise SystemExit("the document holds no JPEG")


def json_text(entries):
    return dict(entries)["document.json"].decode()


# ---------------------------------------------------------------------------------------------- cases

def named(folder, base_ovl, jpeg_ovl, small_pdf):
    folder = Path(folder)
    base, with_jpeg = read_zip(base_ovl), read_zip(jpeg_ovl)
    small = Path(small_pdf).read_bytes()
    files = {}
    lying = jpeg(20000, 20000, 3, blocks=64)
    files["lying.jpg"] = lying[:2] + b"\xFF\xFE" + struct.pack(">H", 1402) + b"\0" * 1400 + lying[2:]
    files["cmyk-lzw.tif"] = tiff(20000, 20000, samples=4, photometric=5, compression=5,
                                 strip=b"\x80\x00" + b"\0" * 62, strips=20)
    files["wide.jpg"] = jpeg(30000, 16, 1)
    name, picture = jpeg_blob(with_jpeg)
    files["lying-picture.ovl"] = with_entry(with_jpeg, name,
                                            Entry(name, jpeg_claiming(picture, 20000, 20000), stored=True))
    packed, crc = deflate_repeated(b"\0" * (1 << 20), 1900)
    files["entry-bomb.ovl"] = with_entry(with_jpeg, name, Entry(name, packed=packed, crc=crc, size=1900 << 20))
    files["zeros.ovl"] = with_entry(base, "document.json", zeros_json_entry(250 << 20))
    files["two-descriptions.ovl"] = [Entry(n, d, stored=(n == "mimetype")) for n, d in base] + [
        Entry("document.json", dict(base)["document.json"])]
    text = json_text(base)
    files["huge-page.ovl"] = with_entry(base, "document.json", Entry("document.json", sized(text, "1e300")))
    files["tiny-page.ovl"] = with_entry(base, "document.json", Entry("document.json", sized(text, "1e-300")))
    files["cut.pdf"] = cut_pdf()
    # Within every limit, and more than 2 GB of address space holds: the plane and the picture made of it.
    side = 31744
    files["grey.psd"] = psd(side, side, 1, 8, 2, zlib_stream(b"\0" * side, side)).replace(
        struct.pack(">HH", 8, 3), struct.pack(">HH", 8, 1), 1)
    files["userunit.pdf"] = page_pdf(page_extra=b"/UserUnit 75000")
    for file, content in files.items():
        if isinstance(content, list):
            write_zip(folder / file, content)
        else:
            (folder / file).write_bytes(content)


def seeded(folder, seed, count, base_ovl, jpeg_ovl, small_pdf):
    folder = Path(folder)
    rng = random.Random(seed)
    base, with_jpeg = read_zip(base_ovl), read_zip(jpeg_ovl)
    small = Path(small_pdf).read_bytes()
    jpeg_name, picture = jpeg_blob(with_jpeg)
    big = lambda: rng.choice([rng.randint(1, 1 << 16), rng.randint(1 << 16, 1 << 24), (1 << 31) - 1, 0xFFFFFFFF,
                              0, rng.randint(10000, 70000)])
    makers = {
        "jpeg-lying": lambda: jpeg(rng.randint(8000, 65535), rng.randint(8000, 65535), rng.choice([1, 3, 4]),
                                   blocks=rng.randint(0, 500)),
        "jpeg-cut": lambda: jpeg(rng.randint(1, 3000), rng.randint(1, 3000), rng.choice([1, 3]))[:rng.randint(
            100, 2000)],
        "jpeg-wide": lambda: jpeg(rng.randint(20000, 65000), 8, 1, dpi=rng.choice([1, 72])),
        "tiff-lying": lambda: tiff(big() or 1, big() or 1, samples=rng.choice([1, 3, 4, 5]),
                                   photometric=rng.choice([1, 2, 5]), compression=rng.choice([1, 5, 8, 32773, 7, 99]),
                                   strips=rng.randint(1, 50), rows=rng.choice([None, 1, 0xFFFFFFFF])),
        "png-lying": lambda: png(big() or 1, big() or 1),
        "psd-bomb": lambda: psd(rng.randint(1000, 40000), rng.randint(1000, 40000), rng.choice([1, 3, 4]),
                                rng.choice([8, 16]), rng.choice([2, 3]),
                                deflate_repeated(b"\0" * (1 << 16), rng.randint(1, 200))[0]),
        "psd-lying": lambda: psd(rng.randint(1, 1 << 30), rng.randint(1, 1 << 30), rng.randint(0, 60),
                                 rng.choice([1, 8, 16, 32]), rng.randint(0, 5), bytes(rng.randint(0, 64))),
        "pdf-deep": lambda: forms_pdf(rng.randint(20, 40), rng.choice([2, 3])),
        "pdf-tree": lambda: tree_pdf(rng.randint(1, 20000), rng.choice([1, 10 ** 9, 2 ** 31 - 1, -1])),
        "pdf-loop": loop_pdf,
        "pdf-image": lambda: image_pdf(big() or 1, big() or 1, bits=rng.choice([1, 8, 16]),
                                       filters=rng.choice([b"", b" /Filter /FlateDecode"])),
        "pdf-box": lambda: page_pdf(page_extra=rng.choice([b"/UserUnit %d" % rng.randint(2, 10 ** 6),
                                                           b"/MediaBox [0 0 1e38 1e38]",
                                                           b"/MediaBox [0 0 0 0]",
                                                           b"/MediaBox [0 0 -5 1e9]",
                                                           b"/Rotate 45 /UserUnit 1e-30"])),
        "pdf-cut": lambda: rng.choice([small[:rng.randint(10, len(small) - 1)], cut_pdf(rng.randint(0, 4000))]),
        "ovl-zeros": lambda: with_entry(base, "document.json",
                                        Entry("document.json", json_bomb(rng.choice(["zeros", "objects"]),
                                                                          rng.randint(1 << 20, 1 << 25), rng))),
        "ovl-deep": lambda: with_entry(base, "document.json",
                                       Entry("document.json", json_bomb("deep", rng.randint(100, 100000), rng))),
        "ovl-entry-lies": lambda: with_entry(base, "document.json",
                                             Entry("document.json", dict(base)["document.json"],
                                                   size=rng.choice([1, 1 << 31, 0xFFFFFFFF, rng.randint(0, 1 << 20)]))),
        "ovl-entry-bomb": lambda: with_entry(base, "document.json", zeros_json_entry(rng.randint(1, 60) << 20)),
        "ovl-picture-lies": lambda: with_entry(with_jpeg, jpeg_name, Entry(
            jpeg_name, jpeg_claiming(picture, rng.randint(1, 65535), rng.randint(1, 65535)), stored=True)),
        "ovl-numbers": lambda: with_entry(base, "document.json", Entry("document.json", sized(
            json_text(base), rng.choice(["1e300", "1e-320", "-0", "1e308", "99999999999999999999", "0", "-5"])))),
        "ovl-twice": lambda: [Entry(n, d, stored=(n == "mimetype")) for n, d in base] + [
            Entry("document.json", dict(base)["document.json"])],
    }
    kinds = sorted(makers)
    for n in range(count):
        kind = kinds[n % len(kinds)]
        content = makers[kind]()
        extension = {"jpeg": "jpg", "tiff": "tif", "png": "png", "psd": "psd", "pdf": "pdf", "ovl": "ovl"}[
            kind.split("-")[0]]
        name = folder / ("%04d-%s.%s" % (n, kind, extension))
        if isinstance(content, list):
            write_zip(name, content)
        else:
            name.write_bytes(content)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "picture":
        Path(sys.argv[2]).write_bytes(jpeg(64, 48, 3))
    elif len(sys.argv) == 6 and sys.argv[1] == "named":
        named(*sys.argv[2:])
    elif len(sys.argv) == 8 and sys.argv[1] == "seeded":
        seeded(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), *sys.argv[5:])
    else:
        sys.exit(__doc__)

"""What Windows and Explorer read from a program file (PE32+), read back on
the build machine: its sections, its resources (icon groups, version
information, application manifest) and an .ico file's images, and a shell
link's icon location.

Standard library only; reads the formats as Microsoft's PE, resource and
shell link descriptions lay them out.
"""

import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        if data[:2] != b"MZ":
            raise ValueError(f"{path}: not a program file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE header")
        (self.machine, count, _, self.symbol_table, self.symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic != 0x20B:
            raise ValueError(f"{path}: not a 64-bit program file")
        self.image_base = struct.unpack_from("<Q", data, optional + 24)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + 112
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        strings = self.symbol_table + 18 * self.symbol_count
        for i in range(count):
            header = pe + 24 + optional_size + 40 * i
            raw_name, virtual_size, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", data, header)
            name = raw_name.rstrip(b"\0").decode("ascii", "replace")
            # A name longer than eight letters stands in the COFF string table.
            if name.startswith("/") and name[1:].isdigit() and self.symbol_table:
                at = strings + int(name[1:])
                name = data[at:data.index(b"\0", at)].decode("ascii", "replace")
            self.sections.append((name, rva, virtual_size, raw_at, raw_size))

    def offset(self, rva):
        for _, start, size, raw_at, raw_size in self.sections:
            if start <= rva < start + max(size, raw_size):
                return raw_at + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def debug_sections(self):
        """The sections that only a debugger reads."""
        return [name for name, *_ in self.sections if name.startswith((".debug", ".zdebug", ".stab"))]

    def debug_link(self):
        """The debug file a stripped binary names, as (name, CRC-32), or None."""
        for name, _, size, raw_at, raw_size in self.sections:
            if name == ".gnu_debuglink":
                blob = self.data[raw_at:raw_at + min(size, raw_size)]
                file_name = blob[:blob.index(b"\0")]
                crc_at = (len(file_name) + 1 + 3) & ~3
                return file_name.decode("utf-8"), struct.unpack_from("<I", blob, crc_at)[0]
        return None

    def resources(self):
        """Every resource as (type, name, language, bytes), in the order of
        the resource directory (named entries first, then ids ascending),
        which is the order Windows numbers them in."""
        if not self.resource_rva:
            return []
        base = self.offset(self.resource_rva)
        data = self.data

        def entries(at):
            named, ids = struct.unpack_from("<HH", data, base + at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
                if name & 0x80000000:
                    text_at = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", data, text_at)[0]
                    name = data[text_at + 2:text_at + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        found = []
        for kind, kind_dir in entries(0):
            for name, name_dir in entries(kind_dir & 0x7FFFFFFF):
                for language, leaf in entries(name_dir & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", data, base + leaf)
                    at = self.offset(rva)
                    found.append((kind, name, language, data[at:at + size]))
        return found

    def icon_groups(self):
        """Each icon group as a list of (width, height, bit count, image
        bytes), 0 standing for 256 as in the file formats."""
        images = {name: blob for kind, name, _, blob in self.resources() if kind == RT_ICON}
        groups = []
        for kind, _, _, blob in self.resources():
            if kind != RT_GROUP_ICON:
                continue
            count = struct.unpack_from("<H", blob, 4)[0]
            group = []
            for i in range(count):
                width, height, _, _, _, bits, _, image = struct.unpack_from("<BBBBHHIH", blob, 6 + 14 * i)
                group.append((width, height, bits, images.get(image)))
            groups.append(group)
        return groups

    def version_info(self):
        """(the fixed file and product versions as four numbers each, the
        string table's values by name, the translations as (language, code
        page) pairs), or None."""
        blob = next((b for kind, _, _, b in self.resources() if kind == RT_VERSION), None)
        if blob is None:
            return None
        strings, translations = {}, []

        def node(at):
            """A node's key, value, where its children start and where it ends."""
            length, value_length, text = struct.unpack_from("<HHH", blob, at)
            end = blob.index(b"\0\0", at + 6)
            while (end - at - 6) % 2:
                end = blob.index(b"\0\0", end + 1)
            key = blob[at + 6:end].decode("utf-16-le")
            value_at = (end + 2 + 3) & ~3
            value_end = value_at + (value_length * 2 if text else value_length)
            return key, blob[value_at:value_end], value_end, at + length

        def children(at, end):
            at = (at + 3) & ~3
            while at < end:
                found = node(at)
                yield found
                at = (found[3] + 3) & ~3

        key, fixed, value_end, end = node(0)
        if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
            raise ValueError("no fixed version information")
        ms, ls, pms, pls = struct.unpack_from("<IIII", fixed, 8)
        numbers = lambda high, low: (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)  # noqa: E731
        for key, _, after, child_end in children(value_end, end):
            for sub, value, sub_after, sub_end in children(after, child_end):
                if key == "StringFileInfo":
                    for name, text, _, _ in children(sub_after, sub_end):
                        strings[name] = text.decode("utf-16-le").split("\0")[0]
                elif key == "VarFileInfo" and sub == "Translation":
                    translations = [struct.unpack_from("<HH", value, i) for i in range(0, len(value) - 3, 4)]
        return numbers(ms, ls), numbers(pms, pls), strings, translations

    def manifest(self):
        """The application manifest's text, or None."""
        for kind, name, _, blob in self.resources():
            if kind == RT_MANIFEST and name == 1:
                return blob.decode("utf-8")
        return None


def ico_images(path):
    """An .ico file's images as (width, height, bit count, image bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError(f"{path}: not an icon file")
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append((width, height, bits, data[at:at + size]))
    return images


def link_icon(path):
    """A shell link's icon location as (file, index), or None without one."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    index = struct.unpack_from("<i", data, 0x38)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # HasLinkInfo
        at += struct.unpack_from("<I", data, at)[0]
    unicode = flags & 0x80
    location = None
    # The string data in order: name, relative path, working folder,
    # arguments, icon location; each counted in characters.
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):
        if not flags & bit:
            continue
        length = struct.unpack_from("<H", data, at)[0]
        size = length * 2 if unicode else length
        text = data[at + 2:at + 2 + size]
        at += 2 + size
        if bit == 0x40:
            location = (text.decode("utf-16-le") if unicode else text.decode("latin-1")).split("\0")[0]
    if flags & 0x4000:  # HasExpIcon: an IconEnvironmentDataBlock holds it
        while at + 8 <= len(data):
            size, signature = struct.unpack_from("<II", data, at)
            if size < 4:
                break
            if signature == 0xA0000007:
                location = data[at + 268:at + 268 + 520].decode("utf-16-le").split("\0")[0]
                break
            at += size
    return None if location is None else (location, index)

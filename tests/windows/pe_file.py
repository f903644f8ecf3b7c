"""A Windows program's file read by its PE headers, as the PE format defines them, for the tests
that read tezmo.exe and its debug file."""
import pathlib
import struct


def pe_file(path):
    """The COFF header's time stamp and symbol count; the optional header's entry point (an RVA),
    DllCharacteristics and data directories ((RVA, size) pairs, by index); and the sections,
    by name: (virtual address, virtual size, raw data), long names looked up in the COFF string
    table. "bytes" is the whole file; "offset" turns an RVA into an offset in it, "rva" an offset
    into an RVA (None where the file's bytes are not loaded)."""
    data = pathlib.Path(path).read_bytes()
    at = struct.unpack_from("<I", data, 0x3C)[0]
    if data[at:at + 4] != b"PE\0\0":
        raise ValueError(f"{path} is not a PE file")
    _, count, stamp, symbols_at, symbols, optional_size, _ = struct.unpack_from("<HHIIIHH", data, at + 4)
    optional = at + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError(f"{path} is not a 64-bit (PE32+) file")
    entry = struct.unpack_from("<I", data, optional + 16)[0]
    dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
    directory_count = struct.unpack_from("<I", data, optional + 108)[0]
    directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(directory_count)]
    strings_at = symbols_at + 18 * symbols
    sections, placed = {}, []
    for i in range(count):
        header = optional + optional_size + 40 * i
        name = data[header:header + 8].rstrip(b"\0").decode()
        if name.startswith("/"):
            offset = strings_at + int(name[1:])
            name = data[offset:data.index(b"\0", offset)].decode()
        virtual_size, address, raw_size, raw_at = struct.unpack_from("<IIII", data, header + 8)
        sections[name] = (address, virtual_size, data[raw_at:raw_at + min(raw_size, virtual_size or raw_size)])
        placed.append((address, raw_size, raw_at))

    def offset(rva):
        for address, raw_size, raw_at in placed:
            if address <= rva < address + raw_size:
                return raw_at + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section's bytes in {path}")

    def rva(offset):
        for address, raw_size, raw_at in placed:
            if raw_at <= offset < raw_at + raw_size:
                return address + offset - raw_at
        return None

    return {"stamp": stamp, "symbols": symbols, "sections": sections, "bytes": data, "entry": entry,
            "dll_characteristics": dll_characteristics, "directories": directories, "offset": offset,
            "rva": rva}

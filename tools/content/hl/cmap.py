"""Reads the set of characters a TrueType/OpenType font maps (cmap formats 4 and 12), stdlib only."""
import struct


def codepoints(path, font_number=0):
    with open(path, "rb") as f:
        data = f.read()
    base = 0
    if data[:4] == b"ttcf":
        base = struct.unpack(">I", data[12 + 4 * font_number:16 + 4 * font_number])[0]
    num_tables = struct.unpack(">H", data[base + 4:base + 6])[0]
    cmap = None
    for i in range(num_tables):
        tag, _, off, _ = struct.unpack(">4sIII", data[base + 12 + 16 * i:base + 28 + 16 * i])
        if tag == b"cmap":
            cmap = off
    if cmap is None:
        raise ValueError(f"{path}: no cmap table")
    n = struct.unpack(">H", data[cmap + 2:cmap + 4])[0]
    best = None
    for i in range(n):
        pid, eid, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        fmt = struct.unpack(">H", data[cmap + off:cmap + off + 2])[0]
        if pid in (0, 3) and fmt in (4, 12):
            if best is None or fmt == 12:
                best = (cmap + off, fmt)
    if best is None:
        raise ValueError(f"{path}: no Unicode cmap subtable")
    off, fmt = best
    out = set()
    if fmt == 12:
        ngroups = struct.unpack(">I", data[off + 12:off + 16])[0]
        for g in range(ngroups):
            start, end, gid = struct.unpack(">III", data[off + 16 + 12 * g:off + 28 + 12 * g])
            for cp in range(start, end + 1):
                if gid + cp - start:
                    out.add(cp)
        return out
    segx2 = struct.unpack(">H", data[off + 6:off + 8])[0]
    seg = segx2 // 2
    ends = struct.unpack(f">{seg}H", data[off + 14:off + 14 + segx2])
    starts = struct.unpack(f">{seg}H", data[off + 16 + segx2:off + 16 + 2 * segx2])
    deltas = struct.unpack(f">{seg}h", data[off + 16 + 2 * segx2:off + 16 + 3 * segx2])
    ro_pos = off + 16 + 3 * segx2
    ranges = struct.unpack(f">{seg}H", data[ro_pos:ro_pos + segx2])
    for i in range(seg):
        for cp in range(starts[i], ends[i] + 1):
            if cp == 0xFFFF:
                continue
            if ranges[i] == 0:
                gid = (cp + deltas[i]) & 0xFFFF
            else:
                p = ro_pos + 2 * i + ranges[i] + 2 * (cp - starts[i])
                gid = struct.unpack(">H", data[p:p + 2])[0]
                if gid:
                    gid = (gid + deltas[i]) & 0xFFFF
            if gid:
                out.add(cp)
    return out

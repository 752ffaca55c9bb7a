#!/usr/bin/env python3
"""Turns Freedoom's GENMIDI lump into genmidi.inc, the instrument bank of `zeplo-song convert`.

Usage: extract_genmidi.py [WAD] > genmidi.inc
WAD defaults to /usr/share/games/doom/freedoom2.wad (Debian package `freedoom`).

The lump: "#OPL_II#", 175 records of 36 bytes (the General MIDI programs 0-127, then the percussion
keys 35-81), then 175 names of 32 bytes. A record: 16-bit flags (1 = fixed pitch, 4 = double voice),
fine tune, fixed note, then two voices of 16 bytes: modulator (20h 60h 80h E0h, key scale level,
output level), the C0h byte, carrier (same six), one unused byte, a signed 16-bit note offset.
Only the first voice is kept: every voice of the chip goes to one note of the song.
"""
import struct
import sys

WAD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/games/doom/freedoom2.wad"


def read_lump(path, wanted):
    data = open(path, "rb").read()
    kind, count, directory = struct.unpack_from("<4sii", data, 0)
    if kind not in (b"IWAD", b"PWAD"):
        sys.exit(f"{path}: not a WAD file")
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", data, directory + 16 * i)
        if name.rstrip(b"\0") == wanted:
            return data[offset:offset + size]
    sys.exit(f"{path}: no {wanted.decode()} lump")


def operator(reg20, reg60, reg80, reg_e0, ksl, level, reg_c0):
    """The 13 timbre values of one operator, in the driver's order; the wave select comes apart."""
    return [ksl >> 6, reg20 & 0x0F, (reg_c0 >> 1) & 7, reg60 >> 4, reg80 >> 4, (reg20 >> 5) & 1,
            reg60 & 0x0F, reg80 & 0x0F, level & 0x3F, (reg20 >> 7) & 1, (reg20 >> 6) & 1,
            (reg20 >> 4) & 1, 1 if reg_c0 & 1 == 0 else 0], reg_e0 & 3


lump = read_lump(WAD, b"GENMIDI")
if lump[:8] != b"#OPL_II#" or len(lump) < 8 + 175 * 68:
    sys.exit(f"{WAD}: GENMIDI lump of an unknown layout")

print("// Freedoom's General MIDI instrument bank (GENMIDI lump), as timbre values for the FM chip.")
print("// Copyright (c) 2001-2003 Contributors to the Freedoom project; 3-clause BSD licence, see")
print("// LICENSE beside this file. Instruments by Matt Cadirao (horncomposer), see CREDITS.")
print("// Made by extract_genmidi.py from freedoom2.wad; do not edit by hand.")
print("//")
print("// One row per instrument: the General MIDI programs 0-127, then the percussion keys 35-81.")
print("// { fixed note (-1: the played key), note offset in semitones,")
print("//   { modulator: key scale level, multiple, feedback, attack, sustain level, sustaining, decay,")
print("//     release, output level, AM, vibrato, key scale rate, frequency modulation (1 = FM),")
print("//     carrier: the same 13, wave select of the modulator, wave select of the carrier } },  name")
for i in range(175):
    flags, _fine, fixed = struct.unpack_from("<HBB", lump, 8 + 36 * i)
    v = lump[8 + 36 * i + 4: 8 + 36 * i + 20]
    mod, mod_wave = operator(v[0], v[1], v[2], v[3], v[4], v[5], v[6])
    car, car_wave = operator(v[7], v[8], v[9], v[10], v[11], v[12], v[6])
    (offset,) = struct.unpack_from("<h", v, 14)
    name = lump[8 + 175 * 36 + 32 * i: 8 + 175 * 36 + 32 * (i + 1)].split(b"\0")[0].decode("latin-1")
    values = ", ".join(f"{x:2}" for x in mod + car + [mod_wave, car_wave])
    fixed_note = fixed if flags & 1 else -1
    label = f"program {i}" if i < 128 else f"key {i - 128 + 35}"
    print(f"{{{fixed_note:3}, {offset:3}, {{{values}}}}},  // {label}: {name}")  # the offset is in semitones

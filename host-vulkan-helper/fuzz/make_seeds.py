#!/usr/bin/env python3
"""Writes the request fuzzer's starting inputs: whole sessions in its packet format."""
import struct
import sys
from pathlib import Path


def packet(op, size, fields=()):
    body = bytearray(size)
    struct.pack_into("<I", body, 0, op)
    for offset, fmt, value in fields:
        struct.pack_into(fmt, body, offset, value)
    return struct.pack("<H", len(body)) + bytes(body)


def names(offset, extensions):
    return [(offset + 64 * i, f"{len(name)}s", name.encode()) for i, name in enumerate(extensions)]


def handle(offset, back):
    # A handle field holding n names the handle returned n replies back.
    return (offset, "<Q", back)


MEMORY_FD = ["VK_KHR_external_memory", "VK_KHR_external_memory_fd"]
# Handles in reply order: instance, physical device, device, queue, pool, image, memory, command buffer.
chain = [
    packet(1, 12, [(4, "<I", 1), (8, "<I", 1)]),
    packet(16, 1036),
    packet(18, 16, [handle(8, 0)]),
    packet(20, 1048, [handle(8, 0), (20, "<I", len(MEMORY_FD))] + names(24, MEMORY_FD)),
    packet(22, 24, [handle(8, 0)]),
    packet(27, 24, [handle(8, 1)]),
    packet(23, 24, [handle(8, 2), (16, "<I", 8), (20, "<I", 4)]),
    packet(26, 24, [handle(8, 4), handle(16, 0)]),
    packet(29, 48, [handle(8, 4), handle(16, 2), handle(24, 1), (32, "<f", 1.0), (44, "<f", 1.0)]),
    packet(31, 24, [handle(8, 4), handle(16, 0)]),
]
seeds = {
    "clear-and-export": chain,
    "release": chain + [
        packet(30, 32, [handle(8, 5), handle(16, 3), handle(24, 0)]),
        packet(24, 24, [handle(8, 5), handle(16, 2)]),
        packet(25, 24, [handle(8, 5), handle(16, 1)]),
        packet(28, 24, [handle(8, 5), handle(16, 3)]),
        packet(21, 16, [handle(8, 5)]),
        packet(17, 16, [handle(8, 7)]),
        packet(2, 4),
    ],
    "instance-first": chain[:7] + [packet(17, 16, [handle(8, 6)]), packet(31, 24, [handle(8, 3), handle(16, 0)])],
    "odd-packets": [packet(3, 8), packet(32, 4), packet(29, 20), packet(1, 12, [(4, "<I", 2)])],
}
out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for name, packets in seeds.items():
    (out / name).write_bytes(b"".join(packets))

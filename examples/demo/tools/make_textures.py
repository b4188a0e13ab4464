#!/usr/bin/env python3
"""Draws the demo's small textures (no image library needed): run it from anywhere, it writes the
PNG files into the bundle folders beside it. The pictures are simple on purpose; the game only
needs them to read well in a 1280 x 720 snapshot."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            r, g, b, a = (max(0, min(255, int(c))) for c in pixel(x, y))
            rows += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(data)


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n & 0xFF) / 255.0


def ground(x, y):
    tile = ((x // 16) + (y // 16)) % 2
    edge = x % 16 == 0 or y % 16 == 0
    base = 118 if tile else 100
    n = noise(x, y, 1) * 14
    if edge:
        return (70, 64, 58, 255)
    return (base + n, base - 6 + n, base - 18 + n, 255)


def skin(r, g, b, seed):
    def f(x, y):
        n = noise(x // 2, y // 2, seed) * 30 - 15
        band = 18 if (y // 8) % 2 else 0
        return (r + n + band, g + n + band, b + n, 255)
    return f


def coin(x, y):
    dx, dy = x - 15.5, y - 15.5
    d = math.hypot(dx, dy)
    if d > 15:
        return (0, 0, 0, 0)
    shade = 1.0 - d / 30.0
    rim = d > 12
    return (255 * shade, (200 if not rim else 160) * shade, 40 * shade, 255)


def portrait(r, g, b):
    def f(x, y):
        dx, dy = x - 63.5, y - 70
        head = math.hypot(dx, dy - 18) < 22
        body = abs(dx) < 30 - (dy + 40) * 0.1 and -50 < dy < -4
        sky = (40 + y * 0.6, 50 + y * 0.5, 90 + y * 0.8, 255)
        if head:
            return (235, 200, 170, 255)
        if body:
            return (r, g, b, 255)
        return sky
    return f


def hand(x, y):
    dx, dy = x - 31.5, y - 31.5
    d = math.hypot(dx, dy)
    if 20 < d < 28:
        return (255, 230, 80, 230)
    if d < 8:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def arrow(x, y):
    # A triangle pointing up (+y is the top row in the picture's own frame).
    cx = 31.5
    top, bottom = 4, 58
    yy = 63 - y
    if bottom >= yy >= top:
        half = (yy - top) / (bottom - top) * 26
        if abs(x - cx) <= half:
            return (255, 80, 50, 255)
    return (0, 0, 0, 0)


def title_back(x, y):
    t = y / 127.0
    return (30 + 40 * t, 24 + 30 * t, 60 + 80 * t, 255)


png("bundles/stage/Ground.png", 64, 64, ground)
png("bundles/units/SlimeSkin.png", 32, 32, skin(80, 190, 90, 2))
png("bundles/units/GolemSkin.png", 32, 32, skin(130, 120, 140, 3))
png("bundles/units/HeroSkin.png", 32, 32, skin(60, 110, 220, 4))
png("bundles/units/Coin.png", 32, 32, coin)
png("bundles/screens/HeroKnight.png", 128, 128, portrait(70, 110, 220))
png("bundles/screens/HeroRanger.png", 128, 128, portrait(60, 170, 80))
png("bundles/screens/HeroMage.png", 128, 128, portrait(170, 70, 190))
png("bundles/screens/GuideRing.png", 64, 64, hand)
png("bundles/screens/TitleBack.png", 16, 128, title_back)
png("bundles/battle/Arrow.png", 64, 64, arrow)


def ad_board(x, y):
    # A sponsor board: a warm panel with a light band and a coin-like disc.
    if x < 3 or y < 3 or x > 124 or y > 60:
        return (40, 30, 20, 255)
    d = math.hypot(x - 24, y - 32)
    if d < 16:
        return (255, 200 - d * 3, 40, 255)
    band = 22 < y < 42 and x > 46
    return (250, 240, 210, 255) if band else (150, 40, 40, 255)


png("bundles/stage/AdBoard.png", 128, 64, ad_board)

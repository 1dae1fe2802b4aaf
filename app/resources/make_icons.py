#!/usr/bin/env python3
"""Draws Ferlune's pictures as PNG files and Windows icon files, standard library only.

Each picture is a list of layers in a 0..1 square: a shape (coverage test) and a colour, painted
back to front with several samples per pixel, so that every size is drawn from the same shapes
rather than scaled from another size. Run it from anywhere; it rewrites the files in icons/.
"""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def ico(path, images):
    """A Windows icon file of (size, pixels) images: 32-bit bitmaps, and PNG for 256 pixels."""
    entries = []
    for size, pixels in images:
        if size >= 256:
            png(path + ".tmp", size, pixels)
            with open(path + ".tmp", "rb") as f:
                data = f.read()
            os.remove(path + ".tmp")
        else:
            rows = [bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size)]
            bgra = b"".join(
                bytes(b for i in range(size) for b in (row[4 * i + 2], row[4 * i + 1], row[4 * i], row[4 * i + 3]))
                for row in reversed(rows))
            stride = ((size + 31) // 32) * 4
            mask = bytearray()
            for row in reversed(rows):
                line = bytearray(stride)
                for i in range(size):
                    if row[4 * i + 3] == 0:
                        line[i // 8] |= 0x80 >> (i % 8)
                mask += line
            header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(bgra) + len(mask), 0, 0, 0, 0)
            data = header + bgra + bytes(mask)
        entries.append((size, data))
    offset = 6 + 16 * len(entries)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(entries)))
        for size, data in entries:
            f.write(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset))
            offset += len(data)
        for _, data in entries:
            f.write(data)


def render(layers, size):
    samples = 8 if size <= 24 else 4 if size <= 64 else 3
    pixels = []
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    r = g = b = a = 0.0
                    for inside, colour in layers:
                        if inside(x, y):
                            cr, cg, cb, ca = colour(x, y) if callable(colour) else colour
                            r = cr * ca + r * (1 - ca)
                            g = cg * ca + g * (1 - ca)
                            b = cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                rgb = [min(255, round(c / n / a * 255)) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            pixels += rgb + [round(a * 255)]
    return pixels


def rgb(hex_text, alpha=1.0):
    return (int(hex_text[0:2], 16) / 255, int(hex_text[2:4], 16) / 255,
            int(hex_text[4:6], 16) / 255, alpha)


# Shapes ------------------------------------------------------------------------------------------

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def sector(cx, cy, r, start_deg, end_deg):
    """Angles in degrees, counter-clockwise from the positive x axis (y up)."""
    def inside(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start_deg) % 360 <= (end_deg - start_deg) % 360
    return inside


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        nx = min(max(x, x0 + radius), x1 - radius)
        ny = min(max(y, y0 + radius), y1 - radius)
        return (x - nx) ** 2 + (y - ny) ** 2 <= radius * radius
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def vertical_gradient(top, bottom, y0=0.0, y1=1.0):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


# Pictures ----------------------------------------------------------------------------------------

def radar(cx, cy, r, blips, line_scale=1.0):
    """A radar screen: dark disc, range rings, a sweep and the agents it found."""
    w = 0.045 * line_scale
    layers = [
        (disc(cx, cy, r), rgb("0A2F25")),
        (disc(cx, cy, r * 0.93), vertical_gradient(rgb("14563F"), rgb("0B3A2B"), cy - r, cy + r)),
        (sector(cx, cy, r * 0.93, 20, 75), rgb("6CFF9A", 0.45)),
        (sector(cx, cy, r * 0.93, 45, 75), rgb("6CFF9A", 0.35)),
        (ring(cx, cy, r * 0.62, w * 0.8), rgb("5FD98A", 0.8)),
        (ring(cx, cy, r * 0.30, w * 0.8), rgb("5FD98A", 0.8)),
        (segment(cx, cy, cx + r * 0.93 * math.cos(math.radians(75)),
                 cy - r * 0.93 * math.sin(math.radians(75)), w * 1.2), rgb("D8FFE4")),
        (ring(cx, cy, r * 0.965, w), rgb("2E7D5B")),
    ]
    for bx, by, colour in blips:
        layers.append((disc(bx, by, r * 0.15), rgb(colour, 0.35)))
        layers.append((disc(bx, by, r * 0.09), rgb(colour)))
    layers.append((disc(cx, cy, r * 0.07), rgb("D8FFE4")))
    return layers


def detect_picture():
    c = 0.5
    return radar(c, c, 0.47, [(0.70, 0.27, "FFE15A")], line_scale=1.6)


def export_picture():
    body = rounded_rect(0.08, 0.08, 0.92, 0.92, 0.09)
    return [
        (body, rgb("1F4E8C")),
        (rounded_rect(0.12, 0.12, 0.88, 0.88, 0.06), vertical_gradient(rgb("3F7FD0"), rgb("2A62AE"))),
        (rect(0.28, 0.08, 0.72, 0.40), rgb("C9D3DE")),
        (rect(0.56, 0.14, 0.66, 0.34), rgb("3A4756")),
        (rounded_rect(0.20, 0.52, 0.80, 0.92, 0.03), rgb("F6F8FA")),
        (rect(0.28, 0.63, 0.72, 0.69), rgb("8DA2B8")),
        (rect(0.28, 0.76, 0.62, 0.82), rgb("8DA2B8")),
    ]


def application_icon():
    tile = rounded_rect(0.04, 0.04, 0.96, 0.96, 0.2)
    layers = [
        (tile, vertical_gradient(rgb("2C6DB5"), rgb("123C70"), 0.04, 0.96)),
        (rounded_rect(0.06, 0.06, 0.94, 0.50, 0.18), rgb("FFFFFF", 0.10)),
    ]
    layers += radar(0.5, 0.5, 0.38, [(0.64, 0.27, "FFE15A"), (0.30, 0.40, "FF9F43"),
                                       (0.62, 0.70, "FFE15A")])
    return layers


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, picture in (("detect", detect_picture()), ("export", export_picture())):
        png(os.path.join(HERE, name + ".png"), 16, render(picture, 16))
        png(os.path.join(HERE, name + "@2x.png"), 32, render(picture, 32))
        ico(os.path.join(HERE, name + ".ico"), [(size, render(picture, size)) for size in (16, 32)])
    icon = application_icon()
    images = [(size, render(icon, size)) for size in (16, 22, 24, 32, 48, 64, 128, 256)]
    for size, pixels in images:
        png(os.path.join(HERE, "ferlune-%d.png" % size), size, pixels)
    ico(os.path.join(HERE, "ferlune.ico"), images)


if __name__ == "__main__":
    main()

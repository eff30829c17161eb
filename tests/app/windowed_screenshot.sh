#!/usr/bin/env bash
# Runs the game in a real window under its own Xvfb, takes a screenshot and
# checks that it is a PNG of the window that is not blank.
set -euo pipefail
ostra="$1"; out="$2"
shot="$out/windowed_shot.png"
rm -f "$shot"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  "$ostra" --seconds 1.5 --screenshot "$shot" --data-dir "$out/windowed-data"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$ostra" --seconds 1.5 --screenshot "$shot" --data-dir "$out/windowed-data"
fi
[ -s "$shot" ] || { echo "no screenshot written"; exit 1; }
python3 - "$shot" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, w, h = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos+8])
    body = data[pos+8:pos+8+n]
    if kind == b'IHDR': w, h = struct.unpack('>II', body[:8])
    if kind == b'IDAT': idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = w * 4 + 1
colours = set()
for y in range(0, h, max(1, h // 64)):
    row = raw[y*stride+1:(y+1)*stride]
    for x in range(0, w, max(1, w // 64)):
        colours.add(row[x*4:x*4+3])
assert (w, h) == (540, 960), f'unexpected size {w}x{h}'
assert len(colours) >= 3, f'screenshot looks blank: {len(colours)} colours'
print(f'screenshot {w}x{h} with {len(colours)} sampled colours')
PY

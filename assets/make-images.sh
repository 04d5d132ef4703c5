#!/usr/bin/env bash
# Draws our own raster assets from scratch and writes them next to this script:
#   icon.png  1024 x 1024, rendered from icon.svg (the desktop host's icon set)
#   icon-512.png, icon-192.png, favicon.png (32 x 32): the web UI's icons, each
#             rendered from icon.svg at its own size
#   bg.jpg    1024 x 576, the login background, rendered from bg.svg
# Needs rsvg-convert (librsvg2-bin) and ImageMagick. The outputs are committed,
# so the build itself never runs this; run it again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")"

rsvg-convert -w 1024 -h 1024 icon.svg -o icon.png
for size in 512 192; do
  rsvg-convert -w "$size" -h "$size" icon.svg | convert - -strip "icon-$size.png"
done
rsvg-convert -w 32 -h 32 icon.svg | convert - -strip favicon.png

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 1024 -h 576 bg.svg -o "$tmp/bg.png"
# A little grain keeps the gradient from banding once it is a JPEG.
convert "$tmp/bg.png" -attenuate 0.2 +noise Gaussian -quality 86 -sampling-factor 4:2:0 -strip bg.jpg

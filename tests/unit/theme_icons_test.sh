#!/usr/bin/env bash
# The committed pictures are what res/make_images.py draws, nothing more and
# nothing less, and the scalable icon, rendered as desktops render SVG
# icons, looks like the PNG icon of the same size.
# Usage: theme_icons_test.sh SOURCE_DIR
set -euo pipefail

src=$1
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
python3 "$src/res/make_images.py" --out "$drawn"
status=0

committed=$(cd "$src/res" && ls -- *.bmp *.ico icons/*)
if [[ $(cd "$drawn" && ls -- *.bmp *.ico icons/*) != "$committed" ]]; then
    echo "res/ holds other pictures than make_images.py draws:"
    diff <(cd "$drawn" && ls -- *.bmp *.ico icons/*) <(echo "$committed") || true
    status=1
fi
for file in $committed; do
    if ! cmp -s "$drawn/$file" "$src/res/$file"; then
        echo "res/$file differs from what make_images.py draws"
        status=1
    fi
done

# The root-mean-square difference, 0 to 1, that rounding and the edges'
# smoothing leave; a wrong stroke, colour or scale gives several times more.
for size in 48 256; do
    rsvg-convert -w "$size" -h "$size" "$src/res/icons/kestrova.svg" -o "$drawn/svg-$size.png"
    rmse=$(compare -metric RMSE "$drawn/svg-$size.png" "$src/res/icons/kestrova-$size.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
    if ! awk -v e="$rmse" 'BEGIN { exit !(e != "" && e <= 0.02) }'; then
        echo "the SVG at $size px differs from kestrova-$size.png: RMSE ${rmse:-unknown}"
        status=1
    fi
done
exit $status

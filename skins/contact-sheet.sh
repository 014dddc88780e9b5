#!/bin/bash
# Lays out the rendered skins on one PNG, for review and for the README:
# for each of the eight skins the main window as the program assembles it
# (panel open, default quick links, slider at 200 of 30..255), with its
# hover pictures underneath; then the logged-out window and the settings
# dialog's general page.
#
# Usage: skins/contact-sheet.sh OUT.png SKINDIR
#   SKINDIR is the folder build-skins.sh wrote (it holds TypeA .. Setting).
set -euo pipefail

die() {
    echo "contact-sheet: $*" >&2
    exit 1
}

[ $# -eq 2 ] || { echo "usage: $0 OUT.png SKINDIR" >&2; exit 2; }
out=$1
dir=${2%/}
CONVERT=${CONVERT:-/usr/bin/convert}
[ -x "$CONVERT" ] || die "$CONVERT not found (Debian package imagemagick)"
font=$(fc-match -f '%{file}' 'NanumGothic:bold' 2>/dev/null) || true
[ -n "$font" ] && [ -f "$font" ] || die "font NanumGothic not found (Debian package fonts-nanum)"
for f in TypeA/Body.bmp Login/body.bmp Setting/Body_Setup.bmp; do
    [ -f "$dir/$f" ] || die "$dir/$f missing: run build-skins.sh first"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/contact-sheet.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Where the program puts each picture, in client pixels, after its own
# one-pixel nudges (slider and menu button right, quick-link bar up).
main_layout() {
    local s=$1
    cat <<EOF
$dir/$s/Img_Clearb_o.bmp 97 9
$dir/$s/Ico_Set.bmp 129 5
$dir/$s/Ico_Down.bmp 145 5
$dir/$s/Ico_Close.bmp 161 5
$dir/$s/Btn_Quick.bmp 5 345
$dir/$s/Ico_Movie_o.bmp 62 344
$dir/$s/Ico_Cartoon_o.bmp 82 344
$dir/$s/Ico_Game_o.bmp 102 344
$dir/$s/Ico_Money_o.bmp 121 344
$dir/$s/Ico_Nollo2.bmp 12 397
$dir/$s/Ico_Shopping2.bmp 37 397
$dir/$s/Ico_Movie2.bmp 61 397
$dir/$s/Ico_Cartoon2.bmp 86 397
$dir/$s/Ico_Pds2.bmp 114 397
$dir/$s/Ico_Zimba2.bmp 12 438
$dir/$s/Ico_Mail2.bmp 37 438
$dir/$s/Ico_Game2.bmp 61 438
$dir/$s/Ico_Music2.bmp 86 438
$dir/$s/Ico_Money2.bmp 114 438
$dir/$s/Btn_Quick_X.bmp 163 375
$dir/$s/Btn_Quick_D.bmp 147 452
EOF
}

# The slider as the program paints it at position 200 of 30..255: plain
# channel left of the thumb centre, hover channel right of it.
slider() {
    local s=$1 x0=$2 y0=$3 cw tw
    cw=$("$CONVERT" "$dir/$s/Img_Clearb.bmp" -format %w info:)
    tw=$("$CONVERT" "$dir/$s/Img_Bar.bmp" -format %w info:)
    local p=$(( (200 - 30) * (cw - tw) / (255 - 30) + tw / 2 ))
    "$CONVERT" "$dir/$s/Img_Clearb.bmp" -crop "${p}x100+0+0" +repage "$scratch/$s-fill.png"
    echo "$scratch/$s-fill.png $x0 $y0"
    echo "$dir/$s/Img_Bar.bmp $((x0 + p - tw / 2)) $y0"
}

label() { # label TEXT IN OUT
    "$CONVERT" "$2" -background white -gravity north -splice 0x22 \
        -font "$font" -pointsize 14 -fill '#222222' -annotate +0+3 "$1" "$3"
}

tiles=()
for s in TypeA TypeB TypeC TypeD TypeE TypeF TypeG TypeH; do
    [ -d "$dir/$s" ] || die "$dir/$s missing"
    { main_layout "$s"; slider "$s" 97 9; } > "$scratch/$s.abs"
    args=("$dir/$s/Body.bmp")
    while read -r f x y; do args+=("$f" -geometry "+$x+$y" -composite); done < "$scratch/$s.abs"
    "$CONVERT" "${args[@]}" -crop 182x484+0+0 +repage "$scratch/$s-win.png"

    # Hover pictures, two rows under the window.
    hov=()
    for n in Ico_Set Ico_Down Ico_Close Btn_Quick Img_Clearb; do hov+=("$dir/$s/${n}_o.bmp"); done
    "$CONVERT" -background white "${hov[@]}" -gravity center +append "$scratch/$s-h1.png"
    hov=()
    for n in Nollo Shopping Movie Cartoon Pds Zimba Mail Game Music Money; do hov+=("$dir/$s/Ico_${n}2_o.bmp"); done
    "$CONVERT" -background white "${hov[@]}" +append "$scratch/$s-h2.png"
    "$CONVERT" -background white "$scratch/$s-win.png" \
        '(' "$scratch/$s-h1.png" -gravity north -splice 0x8 ')' \
        '(' "$scratch/$s-h2.png" -gravity north -splice 0x4 ')' \
        -gravity center -append -gravity north -extent 190x530 "$scratch/$s-col.png"
    label "$s" "$scratch/$s-col.png" "$scratch/$s-tile.png"
    tiles+=("$scratch/$s-tile.png")
done
"$CONVERT" -background white "${tiles[@]}" +append "$scratch/row1.png"

# Logged out: TypeA's buttons over the login face; menu and bar hidden, panel
# folded.
{
    echo "$dir/TypeA/Img_Clearb_o.bmp 97 9"
    echo "$dir/TypeA/Ico_Down.bmp 145 5"
    echo "$dir/TypeA/Ico_Close.bmp 161 5"
    echo "$dir/TypeA/Btn_Quick_X.bmp 163 375"
    slider TypeA 97 9
} > "$scratch/login.abs"
args=("$dir/Login/body.bmp")
while read -r f x y; do args+=("$f" -geometry "+$x+$y" -composite); done < "$scratch/login.abs"
"$CONVERT" "${args[@]}" -crop 182x385+0+0 +repage -background white -gravity north -extent 190x530 "$scratch/login.png"
label "Login" "$scratch/login.png" "$scratch/login-tile.png"

# Settings dialog, general page, TypeC checked; the two check boxes are the
# system's and only sketched here.
S=$dir/Setting
cw=$("$CONVERT" "$S/Img_Set_Clearb.bmp" -format %w info:)
tw=$("$CONVERT" "$S/Img_Set_Bar.bmp" -format %w info:)
p=$(( (200 - 30) * (cw - tw) / (255 - 30) + tw / 2 ))
args=("$S/Body_Setup.bmp"
      "$S/Ico_X.bmp" -geometry +445+5 -composite
      "$S/Setup_Tab01_o.bmp" -geometry +14+36 -composite
      "$S/Setup_Tab02.bmp" -geometry +74+36 -composite
      "$S/Setup_Tab_Bg.bmp" -geometry +142+36 -composite
      "$S/Bg_Clear.bmp" -geometry +16+133 -composite
      "$S/Txt_Clear.bmp" -geometry +67+159 -composite
      "$S/Img_Set_Clearb.bmp" -geometry +107+159 -composite
      "$S/Img_Set_Bar.bmp" -geometry "+$((107 + p - tw / 2))+159" -composite
      "$S/Txt_NotClear.bmp" -geometry +324+159 -composite
      "$S/Bg_Skin.bmp" -geometry +16+203 -composite)
xs=(28 81 133 186 238 291 343 396)
i=0
for t in A B C D E F G H; do
    f="$S/Skin_Type$t.bmp"
    [ "$t" = C ] && f="$S/Skin_Type${t}_o.bmp"
    args+=("$f" -geometry "+${xs[$i]}+232" -composite)
    i=$((i + 1))
done
args+=("$S/Btn_Define.bmp" -geometry +165+302 -composite
       "$S/Btn_Cancel.bmp" -geometry +212+302 -composite
       "$S/Btn_Apply.bmp" -geometry +260+302 -composite
       -fill white -stroke '#6b7380' -draw 'rectangle 32,78 44,90' -draw 'rectangle 32,100 44,112'
       -stroke none -fill '#2f3540' -font "$font" -pointsize 12
       -annotate +50+89 '윈도우 시작 시 자동 실행' -annotate +50+111 '항상 위로 보이기')
"$CONVERT" "${args[@]}" "$scratch/setting.png"
label "Setting" "$scratch/setting.png" "$scratch/setting-tile.png"

"$CONVERT" -background white "$scratch/login-tile.png" "$scratch/setting-tile.png" \
    -gravity north +append "$scratch/row2.png"
"$CONVERT" -background white "$scratch/row1.png" "$scratch/row2.png" -gravity northwest \
    -splice 0x8 -append -bordercolor white -border 8 -strip "$out"
echo "contact-sheet: wrote $out"

#!/bin/bash
# Lays out the rendered skins on one PNG, for review and for the README:
# for each of the eight skins the main window as the program assembles it
# (panel open, default quick links, slider at 200 of 30..255), with its
# hover pictures underneath; then the logged-out and the offline window and
# both pages of the settings dialog.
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
# fc-match always answers; make sure the answer is the font asked for.
[ -n "$(fc-list NanumGothic family 2>/dev/null)" ] || die "font NanumGothic not found (Debian package fonts-nanum)"
font=$(fc-match -f '%{file}' 'NanumGothic:bold' 2>/dev/null) || true
[ -n "$(fc-list NanumGothicCoding family 2>/dev/null)" ] || die "font NanumGothicCoding not found (Debian package fonts-nanum)"
sys_font=$(fc-match -f '%{file}' 'NanumGothicCoding' 2>/dev/null) || true
{ [ -f "$font" ] && [ -f "$sys_font" ]; } || die "fonts NanumGothic and NanumGothicCoding not found (Debian package fonts-nanum)"
for f in TypeA/Body.bmp Login/body.bmp Setting/Body_Setup.bmp Setting/Img_Error.bmp; do
    [ -f "$dir/$f" ] || die "$dir/$f missing: run build-skins.sh first"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/contact-sheet.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Where the program puts each picture, in client pixels, after its own
# one-pixel nudges (slider and menu button right, quick-link bar up, the
# first bar button also left).
main_layout() {
    local s=$1
    cat <<EOF
$dir/$s/Img_Clearb_o.bmp 84 8
$dir/$s/Ico_Set.bmp 111 5
$dir/$s/Ico_Down.bmp 125 5
$dir/$s/Ico_Close.bmp 138 5
$dir/$s/Btn_Quick.bmp 5 296
$dir/$s/Ico_Movie_o.bmp 53 295
$dir/$s/Ico_Cartoon_o.bmp 71 295
$dir/$s/Ico_Game_o.bmp 87 295
$dir/$s/Ico_Money_o.bmp 104 295
$dir/$s/Ico_Nollo2.bmp 11 341
$dir/$s/Ico_Shopping2.bmp 32 341
$dir/$s/Ico_Movie2.bmp 53 341
$dir/$s/Ico_Cartoon2.bmp 74 341
$dir/$s/Ico_Pds2.bmp 98 341
$dir/$s/Ico_Zimba2.bmp 11 375
$dir/$s/Ico_Mail2.bmp 32 375
$dir/$s/Ico_Game2.bmp 53 375
$dir/$s/Ico_Music2.bmp 74 375
$dir/$s/Ico_Money2.bmp 98 375
$dir/$s/Btn_Quick_X.bmp 140 321
$dir/$s/Btn_Quick_D.bmp 126 387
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
    { main_layout "$s"; slider "$s" 84 8; } > "$scratch/$s.abs"
    args=("$dir/$s/Body.bmp")
    while read -r f x y; do args+=("$f" -geometry "+$x+$y" -composite); done < "$scratch/$s.abs"
    "$CONVERT" "${args[@]}" -crop 156x415+0+0 +repage "$scratch/$s-win.png"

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
        -gravity center -append -gravity north -extent 166x462 "$scratch/$s-col.png"
    label "$s" "$scratch/$s-col.png" "$scratch/$s-tile.png"
    tiles+=("$scratch/$s-tile.png")
done
"$CONVERT" -background white "${tiles[@]}" +append "$scratch/row1.png"

# overlay BACKGROUND LAYOUT OUT [extra convert arguments...]
overlay() {
    local bg=$1 layout=$2 dst=$3 f x y
    shift 3
    local args=("$bg")
    while read -r f x y; do
        [ -f "$f" ] || die "$f missing"
        args+=("$f" -geometry "+$x+$y" -composite)
    done < "$layout"
    "$CONVERT" "${args[@]}" "$@" "$dst"
}

# Logged out: TypeA's buttons over the login face; menu and bar hidden, panel
# folded.
{
    echo "$dir/TypeA/Img_Clearb_o.bmp 84 8"
    echo "$dir/TypeA/Ico_Down.bmp 125 5"
    echo "$dir/TypeA/Ico_Close.bmp 138 5"
    slider TypeA 84 8
} > "$scratch/login.abs"
overlay "$dir/Login/body.bmp" "$scratch/login.abs" "$scratch/login.png" -crop 156x316+0+0 +repage
label "Login" "$scratch/login.png" "$scratch/login-tile.png"

# Offline: the notice over the browser of a logged-in TypeB window.
{
    grep -v -e Nollo2 -e Shopping2 -e Movie2 -e Cartoon2 -e Pds2 -e Zimba2 -e Mail2 \
        -e Game2 -e Music2 -e Money2 -e Quick_D -e Quick_X -e Ico_Set < <(main_layout TypeB)
    slider TypeB 84 8
    echo "$dir/Setting/Img_Error.bmp 5 20"
} > "$scratch/offline.abs"
overlay "$dir/TypeB/Body.bmp" "$scratch/offline.abs" "$scratch/offline.png" -crop 156x316+0+0 +repage
label "Offline" "$scratch/offline.png" "$scratch/offline-tile.png"

# Settings dialog, both pages.  The check boxes, list boxes and texts are the
# system's controls and only sketched here.
S=$dir/Setting
cw=$("$CONVERT" "$S/Img_Set_Clearb.bmp" -format %w info:)
tw=$("$CONVERT" "$S/Img_Set_Bar.bmp" -format %w info:)
p=$(( (200 - 30) * (cw - tw) / (255 - 30) + tw / 2 ))
{
    echo "$S/Ico_X.bmp 381 4"
    echo "$S/Setup_Tab01_o.bmp 12 30"
    echo "$S/Setup_Tab02.bmp 63 30"
    echo "$S/Setup_Tab_Bg.bmp 122 30"
    echo "$S/Bg_Clear.bmp 14 113"
    echo "$S/Txt_Clear.bmp 57 135"
    echo "$S/Img_Set_Clearb.bmp 92 135"
    echo "$S/Img_Set_Bar.bmp $((92 + p - tw / 2)) 135"
    echo "$S/Txt_NotClear.bmp 278 135"
    echo "$S/Bg_Skin.bmp 14 172"
    i=0
    for t in A B C D E F G H; do
        o=""; [ "$t" = C ] && o=_o
        echo "$S/Skin_Type$t$o.bmp $((24 + 45 * i)) 197"
        i=$((i + 1))
    done
    echo "$S/Btn_Define.bmp 141 256"
    echo "$S/Btn_Cancel.bmp 182 256"
    echo "$S/Btn_Apply.bmp 223 256"
} > "$scratch/general.abs"
# The system's own text is in the dialog font, NanumGothicCoding 11 px.
overlay "$S/Body_Setup.bmp" "$scratch/general.abs" "$scratch/general.png" \
    -fill white -stroke '#6b7380' -draw 'rectangle 27,65 39,77' -draw 'rectangle 27,83 39,95' \
    -stroke none -fill '#2f3540' -font "$sys_font" -pointsize 11 \
    -annotate +44+76 '윈도우 시작 시 자동 실행' -annotate +44+94 '항상 위로 보이기'
label "Setting: 일반" "$scratch/general.png" "$scratch/general-tile.png"

{
    echo "$S/Ico_X.bmp 381 4"
    echo "$S/Setup_Tab01.bmp 12 30"
    echo "$S/Setup_Tab02_o.bmp 63 30"
    echo "$S/Setup_Tab_Bg.bmp 122 30"
    echo "$S/Btn_Add.bmp 155 127"
    echo "$S/Btn_Delete.bmp 155 146"
    echo "$S/Btn_Up.bmp 264 220"
    echo "$S/Btn_Down.bmp 284 220"
    echo "$S/Img_Line_Bot.bmp 12 243"
    echo "$S/Btn_Define.bmp 141 256"
    echo "$S/Btn_Cancel.bmp 182 256"
    echo "$S/Btn_Apply.bmp 223 256"
} > "$scratch/quick.abs"
list=(-fill white -stroke '#7a828e' -draw 'rectangle 50,91 147,217' -draw 'rectangle 206,89 303,215'
      -stroke none -fill '#cfe0fb' -draw 'rectangle 51,92 146,104' -draw 'rectangle 207,90 302,102'
      -fill '#2f3540' -font "$sys_font" -pointsize 11
      -annotate +29+75 '틴더베일 하단에 퀵링크를 설정하실 수 있습니다.( 최대 6개 )'
      -annotate +203+229 '순서바꾸기')
y=102
for name in 놀로 쇼핑 짐바 메일 공개자료실 음악; do list+=(-annotate "+54+$y" "$name"); y=$((y + 13)); done
y=100
for name in 영화 만화 게임 재테크; do list+=(-annotate "+210+$y" "$name"); y=$((y + 13)); done
overlay "$S/Body_Setup.bmp" "$scratch/quick.abs" "$scratch/quick.png" "${list[@]}"
label "Setting: 퀵링크" "$scratch/quick.png" "$scratch/quick-tile.png"

"$CONVERT" -background white "$scratch/login-tile.png" "$scratch/offline-tile.png" \
    "$scratch/general-tile.png" "$scratch/quick-tile.png" \
    -gravity west -splice 8x0 -gravity north +append "$scratch/row2.png"
"$CONVERT" -background white "$scratch/row1.png" "$scratch/row2.png" -gravity northwest \
    -splice 0x8 -append -bordercolor white -border 8 -strip "$out"
echo "contact-sheet: wrote $out"

#!/bin/bash
# Checks skins/build-skins.sh: the complete set of pictures the program asks
# for at every display scale, their format, that each fits where the program
# puts it and blends into the face under it (100 % against the numbers
# written out below, the other scales against the layout measured for them),
# that hover pictures and skins differ, that a rerun is a no-op, and that
# broken sources or missing tools fail loudly without touching the output.
# Prints TAP; exits non-zero on any failure.
# No -u: a missing picture must be reported by the checks, not end the run.
set -o pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CONVERT=${CONVERT:-/usr/bin/convert}
export CONVERT
tmp=$(mktemp -d "${TMPDIR:-/tmp}/test-build-skins.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

n=0
failed=0
ok() { n=$((n + 1)); echo "ok $n - $1"; }
not_ok() { n=$((n + 1)); failed=$((failed + 1)); echo "not ok $n - $1"; shift; for l in "$@"; do echo "#   $l"; done; }
expect() { # expect DESCRIPTION COMMAND...: ok when the command succeeds
    local d=$1; shift
    if "$@"; then ok "$d"; else not_ok "$d"; fi
}

skins="TypeA TypeB TypeC TypeD TypeE TypeF TypeG TypeH"
scales="125 150 175 200"
services="Nollo Shopping Movie Cartoon Pds Zimba Mail Game Music Money"

# The names the program loads, written out from its tables, not from the
# manifests: a picture missing from a manifest must show up here.
main_names() {
    echo Body Img_Clearb Img_Clearb_o Img_Bar Ico_Close Ico_Close_o Ico_Down Ico_Down_o \
         Ico_Set Ico_Set_o Btn_Quick Btn_Quick_o Btn_Quick_X Btn_Quick_D
    for s in $services; do echo "Ico_${s}2 Ico_${s}2_o Ico_$s Ico_${s}_o"; done
}
setting_names() {
    echo Body_Setup Img_Set_Clearb Img_Set_Bar Ico_X Btn_Define Btn_Cancel Btn_Apply \
         Img_Line_Bot Setup_Tab_Bg Btn_Add Btn_Delete Btn_Up Btn_Down Bg_Clear Bg_Skin \
         Txt_Clear Txt_NotClear Setup_Tab01 Setup_Tab01_o Setup_Tab02 Setup_Tab02_o Img_Error
    for t in A B C D E F G H; do echo "Skin_Type$t Skin_Type${t}_o"; done
}

# --- Build -----------------------------------------------------------------
out=$tmp/SKIN
if log=$("$here/build-skins.sh" "$out" 2>&1); then ok "build succeeds"; else not_ok "build succeeds" "$log"; exit 1; fi

# --- Complete set, nothing else ----------------------------------------------
missing=()
want=0
for s in $skins; do
    for f in $(main_names); do want=$((want + 1)); [ -f "$out/$s/$f.bmp" ] || missing+=("$s/$f.bmp"); done
done
for f in $(setting_names); do want=$((want + 1)); [ -f "$out/Setting/$f.bmp" ] || missing+=("Setting/$f.bmp"); done
want=$((want + 1)); [ -f "$out/Login/body.bmp" ] || missing+=("Login/body.bmp")
if [ ${#missing[@]} -eq 0 ]; then ok "all $want pictures exist"; else not_ok "all pictures exist" "missing: ${missing[*]}"; fi
have=$(find "$out" -maxdepth 2 -type f | wc -l)
expect "no files beyond those ($have)" [ "$have" -eq "$want" ]
# Every other scale: the same names in a folder of its own, and nothing else.
missing=()
for sc in $scales; do
    for s in $skins; do
        for f in $(main_names); do [ -f "$out/$sc/$s/$f.bmp" ] || missing+=("$sc/$s/$f.bmp"); done
    done
    for f in $(setting_names); do [ -f "$out/$sc/Setting/$f.bmp" ] || missing+=("$sc/Setting/$f.bmp"); done
    [ -f "$out/$sc/Login/body.bmp" ] || missing+=("$sc/Login/body.bmp")
done
if [ ${#missing[@]} -eq 0 ]; then ok "all $want pictures exist at $scales %"; else not_ok "all pictures exist at every scale" "missing: ${missing[*]}"; fi
have=$(find "$out" -type f | wc -l)
expect "no files beyond those at any scale ($have)" [ "$have" -eq $((want * 5)) ]
strays=$(cd "$out" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | grep -v -x -E 'Type[A-H]|Login|Setting|125|150|175|200')
expect "no folders but the skins and the scales" [ -z "$strays" ]

# --- Format: 24-bit BI_RGB BMP with no palette, at every scale ----------------
bad=$(cd "$out" && { find . -name '*.bmp' -print0 | xargs -0 file -b -- | grep -v -E '^PC bitmap, Windows 3\.x format, [0-9]+ x [0-9]+ x 24, .*bits offset 54$' || true; })
if [ -z "$bad" ]; then ok "every file is a 24-bit uncompressed BMP without palette"; else not_ok "24-bit BMP" "$bad"; fi

declare -A W H
while read -r f w h; do W[${f#./}]=$w; H[${f#./}]=$h; done < <(cd "$out" && find . -name '*.bmp' -print0 | xargs -0 identify -format '%d/%t %w %h\n' --)
px() { # px FILE X Y -> "r,g,b" of one pixel
    "$CONVERT" "$out/$1.bmp" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# --- Sizes that the program's code fixes --------------------------------------
for s in $skins; do
    expect "$s/Body is 156x416" [ "${W[$s/Body]}x${H[$s/Body]}" = 156x416 ]
done
expect "Login/body is 156x416" [ "${W[Login/body]}x${H[Login/body]}" = 156x416 ]
expect "Body_Setup covers 402x286" [ "${W[Setting/Body_Setup]}x${H[Setting/Body_Setup]}" = 402x286 ]
expect "Img_Error covers the browser, 147x272" [ "${W[Setting/Img_Error]}x${H[Setting/Img_Error]}" = 147x272 ]

pairs_bad=()
for f in "${!W[@]}"; do
    case $f in *_o) b=${f%_o}; [ "${W[$b]}x${H[$b]}" = "${W[$f]}x${H[$f]}" ] || pairs_bad+=("$f") ;; esac
done
if [ ${#pairs_bad[@]} -eq 0 ]; then ok "every _o picture has its plain picture's size"; else not_ok "_o sizes" "${pairs_bad[*]}"; fi

thumbs_bad=()
for s in $skins; do
    { [ -n "${W[$s/Img_Bar]}" ] && [ -n "${W[$s/Img_Clearb]}" ]; } || { thumbs_bad+=("$s missing"); continue; }
    [ "${H[$s/Img_Bar]}" = "${H[$s/Img_Clearb]}" ] || thumbs_bad+=("$s")
    [ $((2 * ${W[$s/Img_Bar]})) -lt "${W[$s/Img_Clearb]}" ] || thumbs_bad+=("$s")
done
[ "${H[Setting/Img_Set_Bar]}" = "${H[Setting/Img_Set_Clearb]}" ] || thumbs_bad+=(Setting)
if [ ${#thumbs_bad[@]} -eq 0 ]; then ok "slider thumbs are as tall as their channel and leave it travel"; else not_ok "thumbs" "${thumbs_bad[*]}"; fi

# --- Fit: each picture, at the program's position, stays inside its room -----
# picture x y right bottom: the picture placed at (x,y) must end at or before
# column `right` and row `bottom` (exclusive), the next control or frame.
fit_table() {
    local s
    for s in $skins; do cat <<EOF
$s/Img_Clearb   84  8  111 19
$s/Ico_Set     111  5  125 19
$s/Ico_Down    125  5  138 19
$s/Ico_Close   138  5  152 19
$s/Btn_Quick     5 296  43 310
$s/Ico_Movie_o  53 295  71 310
$s/Ico_Cartoon_o 71 295 87 310
$s/Ico_Music_o 137 295 152 310
$s/Ico_Nollo2   11 341  32 357
$s/Ico_Pds2     98 341 152 357
$s/Ico_Zimba2   11 375  32 391
$s/Ico_Money2   98 375 126 391
$s/Btn_Quick_D 126 387 152 400
$s/Btn_Quick_X 140 321 152 330
EOF
    done
    cat <<'EOF'
Setting/Img_Error      5  20 152 292
Setting/Ico_X        381   4 401  28
Setting/Setup_Tab01   12  30  63  53
Setting/Setup_Tab02   63  30 122  53
Setting/Setup_Tab_Bg 122  30 390  53
Setting/Bg_Clear      14 113 389 135
Setting/Bg_Skin       14 172 389 197
Setting/Txt_Clear     57 135  92 172
Setting/Img_Set_Clearb 92 135 278 172
Setting/Txt_NotClear 278 135 389 172
Setting/Skin_TypeA    24 197  69 251
Setting/Skin_TypeB    69 197 114 251
Setting/Skin_TypeC   114 197 159 251
Setting/Skin_TypeD   159 197 204 251
Setting/Skin_TypeE   204 197 249 251
Setting/Skin_TypeF   249 197 294 251
Setting/Skin_TypeG   294 197 339 251
Setting/Skin_TypeH   339 197 389 251
Setting/Btn_Add      155 127 206 146
Setting/Btn_Delete   155 146 206 218
Setting/Btn_Up       264 220 284 243
Setting/Btn_Down     284 220 389 243
Setting/Img_Line_Bot  12 243 390 256
Setting/Btn_Define   141 256 182 286
Setting/Btn_Cancel   182 256 223 286
Setting/Btn_Apply    223 256 401 286
EOF
}
fit_bad=()
while read -r f x y r b; do
    [ -n "${W[$f]}" ] || { fit_bad+=("$f missing"); continue; }
    [ $((x + ${W[$f]})) -le "$r" ] && [ $((y + ${H[$f]})) -le "$b" ] || fit_bad+=("$f ${W[$f]}x${H[$f]} at $x,$y > $r,$b")
done < <(fit_table)
if [ ${#fit_bad[@]} -eq 0 ]; then ok "pictures fit their places in both windows"; else not_ok "fit" "${fit_bad[@]}"; fi

# --- Seams: an opaque picture's corners match the face under them ------------
seam_table() {
    local s
    for s in $skins; do cat <<EOF
$s/Body $s/Img_Clearb 84 8
$s/Body $s/Img_Bar 84 8
$s/Body $s/Ico_Set 111 5
$s/Body $s/Ico_Close_o 138 5
$s/Body $s/Btn_Quick 5 296
$s/Body $s/Ico_Cartoon_o 71 295
$s/Body $s/Ico_Game2 53 375
$s/Body $s/Btn_Quick_D 126 387
$s/Body $s/Btn_Quick_X 140 321
EOF
    done
    cat <<'EOF'
Login/body TypeA/Ico_Close 138 5
Login/body TypeA/Btn_Quick_X 140 321
Setting/Body_Setup Setting/Ico_X 381 4
Setting/Body_Setup Setting/Setup_Tab01 12 30
Setting/Body_Setup Setting/Setup_Tab_Bg 122 30
Setting/Body_Setup Setting/Bg_Clear 14 113
Setting/Body_Setup Setting/Img_Set_Clearb 92 135
Setting/Body_Setup Setting/Img_Set_Bar 92 135
Setting/Body_Setup Setting/Txt_NotClear 278 135
Setting/Body_Setup Setting/Btn_Add 155 127
Setting/Body_Setup Setting/Btn_Define 141 256
EOF
}
seam_bad=()
while read -r face f x y; do
    { [ -n "${W[$f]}" ] && [ -n "${W[$face]}" ]; } || { seam_bad+=("$f or $face missing"); continue; }
    for c in "0 0" "$((W[$f] - 1)) $((H[$f] - 1))"; do
        # shellcheck disable=SC2086 # two numbers
        set -- $c
        a=$(px "$f" "$1" "$2"); b=$(px "$face" $((x + $1)) $((y + $2)))
        [ "$a" = "$b" ] || seam_bad+=("$f ($1,$2)=$a but $face ($((x + $1)),$((y + $2)))=$b")
    done
done < <(seam_table)
if [ ${#seam_bad[@]} -eq 0 ]; then ok "picture corners match the face beneath"; else not_ok "seams" "${seam_bad[@]}"; fi

# The fold: the program shows the Body's top (height - 100) rows while the
# panel is folded and (height - 1) rows when it is open.  The bar must end
# above the folded window's bottom edge, every panel control must lie
# between the two edges, and both edges are a single-colour line.
# picture x y: bar pictures are above the fold, the rest below it.
fold_table() {
    local s
    for s in $skins; do cat <<EOF
bar $s/Btn_Quick 5 296
bar $s/Ico_Movie_o 53 295
bar $s/Ico_Music_o 137 295
panel $s/Btn_Quick_X 140 321
panel $s/Ico_Nollo2 11 341
panel $s/Ico_Money2 98 375
panel $s/Btn_Quick_D 126 387
EOF
    done
}
fold_bad=()
for s in $skins; do
    h=${H[$s/Body]:-0}
    for row in $((h - 101)) $((h - 2)); do
        c=$("$CONVERT" "$out/$s/Body.bmp" -crop "${W[$s/Body]}x1+0+$row" +repage -unique-colors -format %w info: 2>/dev/null)
        [ "$c" = 1 ] || fold_bad+=("$s/Body row $row: $c colours, not an edge line")
    done
done
while read -r part f x y; do
    [ -n "${W[$f]}" ] || { fold_bad+=("$f missing"); continue; }
    b=${f%%/*}/Body
    folded=$((H[$b] - 100)) open=$((H[$b] - 1))
    case $part in
    bar) [ $((y + H[$f])) -le $((folded - 1)) ] || fold_bad+=("$f at $x,$y reaches the fold at $((folded - 1))") ;;
    panel) [ "$y" -ge "$folded" ] && [ $((y + H[$f])) -le $((open - 1)) ] || fold_bad+=("$f at $x,$y is not inside rows $folded..$((open - 2))") ;;
    esac
done < <(fold_table)
if [ ${#fold_bad[@]} -eq 0 ]; then ok "the bar shows folded, the panel only open"; else not_ok "fold" "${fold_bad[@]}"; fi

# --- Every other scale, against the layout measured at that scale ------------
# src/layout/SCALE.layout holds the rectangles that the dialog manager
# created under Wine at that scale (main.ID, setting.ID: x y w h).  Each
# picture is placed where the program puts its control there, with the
# program's one-pixel nudges as n = round(scale / 100) pixels, and must fill
# its area exactly or stay inside the room up to the next control.
declare -A L
load_layout() {
    L=()
    local k v
    while read -r k v; do
        # shellcheck disable=SC2086 # x y w h
        set -- $v
        if [ $# -eq 4 ]; then L[$k.x]=$1; L[$k.y]=$2; L[$k.w]=$3; L[$k.h]=$4; else L[$k]=$1; fi
    done < <(sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]*=[[:space:]]*/ /' "$here/src/layout/$1.layout")
}
px_at() { echo $(( ($1 * $2 + 50) / 100 )); } # px_at SCALE N: N pixels at that scale

# scale_fit SCALE: lines "picture x y right bottom" as the 100 % fit table.
scale_fit() {
    local sc=$1 s n W H fold panel right id next i
    n=$(px_at "$sc" 1)
    W=${L[main.w]} H=${L[main.h]}
    fold=$((H - $(px_at "$sc" 100) - n - $(px_at "$sc" 4)))   # bar's bottom line
    panel=$((H - 2 * n - $(px_at "$sc" 4)))                      # panel frame row
    right=$((W - $(px_at "$sc" 4)))                              # right rail
    for s in $skins; do
        echo "$sc/$s/Img_Clearb $((L[main.1008.x] + n)) ${L[main.1008.y]} $((L[main.1003.x] + n)) $((L[main.1000.y] - 2 * n))"
        echo "$sc/$s/Ico_Set $((L[main.1003.x] + n)) ${L[main.1003.y]} ${L[main.1002.x]} $((L[main.1000.y] - 2 * n))"
        echo "$sc/$s/Ico_Down ${L[main.1002.x]} ${L[main.1002.y]} ${L[main.1001.x]} $((L[main.1000.y] - 2 * n))"
        echo "$sc/$s/Ico_Close ${L[main.1001.x]} ${L[main.1001.y]} $right $((L[main.1000.y] - 2 * n))"
        echo "$sc/$s/Btn_Quick ${L[main.1007.x]} ${L[main.1007.y]} $((L[main.1009.x] - n)) $fold"
        i=0
        for id in 1009 1010 1011 1012 1013 1014; do
            next=$right; [ $id = 1014 ] || next=${L[main.$((id + 1)).x]}
            set -- Movie Cartoon Game Money Nollo Shopping
            shift $i; i=$((i + 1))
            echo "$sc/$s/Ico_${1}_o $((L[main.$id.x] - (id == 1009 ? n : 0))) $((L[main.$id.y] - n)) $next $fold"
        done
        i=0
        for id in 1015 1016 1017 1018 1019 1020 1021 1022 1023 1024; do
            set -- Nollo Shopping Movie Cartoon Pds Zimba Mail Game Music Money
            shift $i; i=$((i + 1))
            case $id in 1019) next=$right ;; 1024) next=${L[main.1025.x]} ;; *) next=${L[main.$((id + 1)).x]} ;; esac
            if [ $id -lt 1020 ]; then b=${L[main.1020.y]}; else b=$panel; fi
            echo "$sc/$s/Ico_${1}2 ${L[main.$id.x]} ${L[main.$id.y]} $next $b"
        done
        echo "$sc/$s/Btn_Quick_D ${L[main.1025.x]} ${L[main.1025.y]} $right $panel"
        echo "$sc/$s/Btn_Quick_X ${L[main.1026.x]} ${L[main.1026.y]} $right ${L[main.1015.y]}"
    done
    local SW=${L[setting.w]} SH=$((L[setting.h] + n)) m=${L[setting.1001.x]}
    local page=$((L[setting.1004.y] - $(px_at "$sc" 4) - n))    # the page's last row
    cat <<EOF
$sc/Setting/Ico_X ${L[setting.1028.x]} ${L[setting.1028.y]} $((SW - n)) $(px_at "$sc" 28)
$sc/Setting/Setup_Tab01 ${L[setting.1001.x]} ${L[setting.1001.y]} ${L[setting.1002.x]} ${L[setting.1003.y]}
$sc/Setting/Setup_Tab02 ${L[setting.1002.x]} ${L[setting.1002.y]} ${L[setting.1030.x]} ${L[setting.1003.y]}
$sc/Setting/Setup_Tab_Bg ${L[setting.1030.x]} ${L[setting.1030.y]} $((SW - m)) ${L[setting.1003.y]}
$sc/Setting/Bg_Clear ${L[setting.1003.x]} ${L[setting.1003.y]} $((SW - m - n)) ${L[setting.1005.y]}
$sc/Setting/Bg_Skin ${L[setting.1007.x]} ${L[setting.1007.y]} $((SW - m - n)) ${L[setting.1012.y]}
$sc/Setting/Txt_Clear ${L[setting.1005.x]} ${L[setting.1005.y]} ${L[setting.1029.x]} ${L[setting.1007.y]}
$sc/Setting/Img_Set_Clearb ${L[setting.1029.x]} ${L[setting.1029.y]} ${L[setting.1006.x]} ${L[setting.1007.y]}
$sc/Setting/Txt_NotClear ${L[setting.1006.x]} ${L[setting.1006.y]} $((SW - m - n)) ${L[setting.1007.y]}
$sc/Setting/Skin_TypeA ${L[setting.1012.x]} ${L[setting.1012.y]} ${L[setting.1013.x]} $page
$sc/Setting/Skin_TypeH ${L[setting.1019.x]} ${L[setting.1019.y]} $((SW - m - n)) $page
$sc/Setting/Btn_Add ${L[setting.1022.x]} ${L[setting.1022.y]} ${L[setting.1027.x]} ${L[setting.1023.y]}
$sc/Setting/Btn_Delete ${L[setting.1023.x]} ${L[setting.1023.y]} ${L[setting.1027.x]} $((L[setting.1021.y] + L[setting.1021.h]))
$sc/Setting/Btn_Up ${L[setting.1025.x]} ${L[setting.1025.y]} ${L[setting.1026.x]} ${L[setting.1020.y]}
$sc/Setting/Btn_Down ${L[setting.1026.x]} ${L[setting.1026.y]} $((SW - m - n)) ${L[setting.1020.y]}
$sc/Setting/Img_Line_Bot ${L[setting.1020.x]} ${L[setting.1020.y]} $((SW - m)) ${L[setting.1004.y]}
$sc/Setting/Btn_Define ${L[setting.1004.x]} ${L[setting.1004.y]} ${L[setting.1008.x]} $SH
$sc/Setting/Btn_Cancel ${L[setting.1008.x]} ${L[setting.1008.y]} $((L[setting.1009.x] + n)) $SH
$sc/Setting/Btn_Apply $((L[setting.1009.x] + n)) ${L[setting.1009.y]} $((SW - n)) $SH
EOF
}

# scale_seams SCALE: "face picture x y" for the skin-independent checks.
scale_seams() {
    local sc=$1 n
    n=$(px_at "$sc" 1)
    cat <<EOF
$sc/TypeA/Body $sc/TypeA/Img_Clearb $((L[main.1008.x] + n)) ${L[main.1008.y]}
$sc/TypeA/Body $sc/TypeA/Ico_Set $((L[main.1003.x] + n)) ${L[main.1003.y]}
$sc/TypeA/Body $sc/TypeA/Ico_Close_o ${L[main.1001.x]} ${L[main.1001.y]}
$sc/TypeA/Body $sc/TypeA/Btn_Quick ${L[main.1007.x]} ${L[main.1007.y]}
$sc/TypeA/Body $sc/TypeA/Ico_Cartoon_o ${L[main.1010.x]} $((L[main.1010.y] - n))
$sc/TypeA/Body $sc/TypeA/Ico_Game2 ${L[main.1022.x]} ${L[main.1022.y]}
$sc/TypeA/Body $sc/TypeA/Btn_Quick_D ${L[main.1025.x]} ${L[main.1025.y]}
$sc/TypeA/Body $sc/TypeA/Btn_Quick_X ${L[main.1026.x]} ${L[main.1026.y]}
$sc/TypeG/Body $sc/TypeG/Ico_Close ${L[main.1001.x]} ${L[main.1001.y]}
$sc/Login/body $sc/TypeA/Btn_Quick_X ${L[main.1026.x]} ${L[main.1026.y]}
$sc/Setting/Body_Setup $sc/Setting/Ico_X ${L[setting.1028.x]} ${L[setting.1028.y]}
$sc/Setting/Body_Setup $sc/Setting/Setup_Tab01 ${L[setting.1001.x]} ${L[setting.1001.y]}
$sc/Setting/Body_Setup $sc/Setting/Setup_Tab_Bg ${L[setting.1030.x]} ${L[setting.1030.y]}
$sc/Setting/Body_Setup $sc/Setting/Bg_Clear ${L[setting.1003.x]} ${L[setting.1003.y]}
$sc/Setting/Body_Setup $sc/Setting/Img_Set_Clearb ${L[setting.1029.x]} ${L[setting.1029.y]}
$sc/Setting/Body_Setup $sc/Setting/Txt_NotClear ${L[setting.1006.x]} ${L[setting.1006.y]}
$sc/Setting/Body_Setup $sc/Setting/Btn_Add ${L[setting.1022.x]} ${L[setting.1022.y]}
$sc/Setting/Body_Setup $sc/Setting/Btn_Define ${L[setting.1004.x]} ${L[setting.1004.y]}
$sc/Setting/Body_Setup $sc/Setting/Img_Line_Bot ${L[setting.1020.x]} ${L[setting.1020.y]}
EOF
}

for sc in $scales; do
    load_layout "$sc"
    nudge=$(px_at "$sc" 1)
    if [ "${L[scale]}" != "$sc" ] || [ -z "${L[main.1000.x]}" ] || [ -z "${L[setting.1028.x]}" ]; then
        not_ok "$sc %: layout table src/layout/$sc.layout is complete"; continue
    fi
    # Faces fill the client area; the offline picture covers the nudged browser.
    size_bad=()
    for s in $skins Login; do
        f=$sc/$s/Body; [ $s = Login ] && f=$sc/Login/body
        [ "${W[$f]}x${H[$f]}" = "${L[main.w]}x${L[main.h]}" ] || size_bad+=("$f ${W[$f]}x${H[$f]}, window ${L[main.w]}x${L[main.h]}")
    done
    [ "${W[$sc/Setting/Body_Setup]}" = "${L[setting.w]}" ] && [ "${H[$sc/Setting/Body_Setup]:-0}" -gt "${L[setting.h]}" ] ||
        size_bad+=("Body_Setup ${W[$sc/Setting/Body_Setup]}x${H[$sc/Setting/Body_Setup]}, dialog ${L[setting.w]}x${L[setting.h]}")
    [ "${W[$sc/Setting/Img_Error]}x${H[$sc/Setting/Img_Error]}" = "$((L[main.1000.w] + nudge))x${L[main.1000.h]}" ] ||
        size_bad+=("Img_Error ${W[$sc/Setting/Img_Error]}x${H[$sc/Setting/Img_Error]}")
    for s in $skins Setting; do
        if [ $s = Setting ]; then t=$sc/Setting/Img_Set_Bar c=$sc/Setting/Img_Set_Clearb; else t=$sc/$s/Img_Bar c=$sc/$s/Img_Clearb; fi
        [ "${H[$t]}" = "${H[$c]}" ] && [ $((2 * ${W[$t]:-0})) -lt "${W[$c]:-0}" ] || size_bad+=("$t thumb vs channel")
    done
    if [ ${#size_bad[@]} -eq 0 ]; then ok "$sc %: faces fill the measured windows, thumbs fit their channels"; else not_ok "$sc % sizes" "${size_bad[@]}"; fi

    fit_bad=()
    while read -r f x y r b; do
        [ -n "${W[$f]}" ] || { fit_bad+=("$f missing"); continue; }
        [ $((x + ${W[$f]})) -le "$r" ] && [ $((y + ${H[$f]})) -le "$b" ] || fit_bad+=("$f ${W[$f]}x${H[$f]} at $x,$y > $r,$b")
        # The design, scaled: never more than a pixel off the 100 % picture's size.
        base=${f#*/}
        case $base in *Clearb | *Tab_Bg | */Bg_* | *Line_Bot) continue ;; esac # as wide as the room
        [ $(( ${W[$f]} - $(px_at "$sc" "${W[$base]}") )) -le 1 ] && [ $(( ${H[$f]} - $(px_at "$sc" "${H[$base]}") )) -le 1 ] ||
            fit_bad+=("$f ${W[$f]}x${H[$f]} larger than $base scaled")
    done < <(scale_fit "$sc")
    if [ ${#fit_bad[@]} -eq 0 ]; then ok "$sc %: pictures fit the measured layout"; else not_ok "$sc % fit" "${fit_bad[@]}"; fi

    seam_bad=()
    while read -r face f x y; do
        { [ -n "${W[$f]}" ] && [ -n "${W[$face]}" ]; } || { seam_bad+=("$f or $face missing"); continue; }
        for c in "0 0" "$((W[$f] - 1)) $((H[$f] - 1))"; do
            # shellcheck disable=SC2086 # two numbers
            set -- $c
            a=$(px "$f" "$1" "$2"); b=$(px "$face" $((x + $1)) $((y + $2)))
            [ "$a" = "$b" ] || seam_bad+=("$f ($1,$2)=$a but $face ($((x + $1)),$((y + $2)))=$b")
        done
    done < <(scale_seams "$sc")
    if [ ${#seam_bad[@]} -eq 0 ]; then ok "$sc %: picture corners match the face beneath"; else not_ok "$sc % seams" "${seam_bad[@]}"; fi

    # The fold at this scale: the window folds by px(100) rows and opens to
    # n rows short of the face; both bottom edges are plain lines.
    fold_bad=()
    folded=$((L[main.h] - $(px_at "$sc" 100))) open=$((L[main.h] - nudge))
    for s in $skins; do
        for row in $((folded - 1)) $((open - 1)); do
            c=$("$CONVERT" "$out/$sc/$s/Body.bmp" -crop "${L[main.w]}x1+0+$row" +repage -unique-colors -format %w info: 2>/dev/null)
            [ "$c" = 1 ] || fold_bad+=("$sc/$s/Body row $row: $c colours, not an edge line")
        done
    done
    [ $((L[main.1007.y] + H[$sc/TypeA/Btn_Quick])) -le $((folded - 1)) ] || fold_bad+=("Btn_Quick reaches the fold")
    [ "${L[main.1026.y]}" -ge "$folded" ] || fold_bad+=("Btn_Quick_X above the fold")
    [ $((L[main.1025.y] + H[$sc/TypeA/Btn_Quick_D])) -le $((open - 1)) ] || fold_bad+=("Btn_Quick_D below the open edge")
    if [ ${#fold_bad[@]} -eq 0 ]; then ok "$sc %: the bar shows folded, the panel only open"; else not_ok "$sc % fold" "${fold_bad[@]}"; fi
done

# --- Glyphs stay sharp at every scale ---------------------------------------
# A bar icon is its ground and its glyph: two colours at every scale (a glyph
# resampled or drawn off the pixel grid blends into more).  At 200 % every
# main-window picture without text is its 100 % picture with each pixel
# doubled: the glyphs on the doubled grid, the shapes on whole pixels.
glyph_bad=()
for sc in $scales; do
    while read -r f k; do
        [ "$k" = 2 ] || glyph_bad+=("$sc/TypeA/$f: $k colours")
    done < <(cd "$out/$sc/TypeA" && "$CONVERT" $(for f in $services; do echo "Ico_$f.bmp Ico_${f}_o.bmp"; done) \
                 -format '%t %k\n' info:)
done
for s in TypeA TypeG; do
    for f in $(main_names); do
        [ "$f" != Body ] || continue
        d=$("$CONVERT" '(' "$out/$s/$f.bmp" -scale 200% ')' "$out/200/$s/$f.bmp" -metric AE -compare -format '%[distortion]' info: 2>&1)
        [ "$d" = 0 ] || glyph_bad+=("200/$s/$f: $d pixels differ from the 100 % picture doubled")
    done
done
if [ ${#glyph_bad[@]} -eq 0 ]; then ok "glyphs are sharp at every scale and doubled at 200 %"; else not_ok "sharp glyphs" "${glyph_bad[@]}"; fi

# --- Hover pictures visibly differ (at least a tenth of the pixels) ----------
hover_bad=()
for f in "${!W[@]}"; do
    case $f in *_o) ;; *) continue ;; esac
    d=$("$CONVERT" "$out/${f%_o}.bmp" "$out/$f.bmp" -metric AE -compare -format '%[distortion]' info: 2>/dev/null)
    [ $((d * 10)) -ge $((W[$f] * H[$f])) ] || hover_bad+=("$f: $d of $((W[$f] * H[$f]))")
done
if [ ${#hover_bad[@]} -eq 0 ]; then ok "hover pictures differ from plain ones"; else not_ok "hover" "${hover_bad[@]}"; fi

# --- Skins differ from each other --------------------------------------------
# Compare the title strip and the panel of each Body: the parts a user sees.
sig() {
    "$CONVERT" "$out/$1/Body.bmp" '(' -clone 0 -crop 156x19+0+0 ')' '(' -clone 0 -crop 156x100+0+315 ')' \
        -delete 0 -append +repage "$tmp/$1.sig.png"
}
for s in $skins; do sig "$s"; done
skin_bad=()
for a in $skins; do
    for b in $skins; do
        [[ $a < $b ]] || continue
        d=$("$CONVERT" "$tmp/$a.sig.png" "$tmp/$b.sig.png" -metric RMSE -compare -format '%[distortion]' info: 2>/dev/null)
        awk -v d="$d" 'BEGIN { exit !(d >= 0.05) }' || skin_bad+=("$a/$b: $d")
    done
done
if [ ${#skin_bad[@]} -eq 0 ]; then ok "the eight skins differ pairwise"; else not_ok "skins differ" "${skin_bad[@]}"; fi

# --- Rerun is a no-op; a damaged file is repaired ----------------------------
before=$(cd "$out" && find . -name '*.bmp' -exec stat -c '%n %Y %s' -- {} + | sort)
log=$("$here/build-skins.sh" "$out" 2>&1)
after=$(cd "$out" && find . -name '*.bmp' -exec stat -c '%n %Y %s' -- {} + | sort)
expect "a rerun changes no file" [ "$before" = "$after" ]
case $log in *"(0 updated)"*) ok "a rerun reports nothing updated" ;; *) not_ok "rerun report" "$log" ;; esac
cp "$out/TypeC/Ico_Mail_o.bmp" "$tmp/good.bmp"
head -c 100 "$tmp/good.bmp" > "$out/TypeC/Ico_Mail_o.bmp"
rm -f "$out/Setting/Btn_Up.bmp"
cp "$out/150/TypeC/Body.bmp" "$tmp/good150.bmp"
head -c 100 "$tmp/good150.bmp" > "$out/150/TypeC/Body.bmp"
log=$("$here/build-skins.sh" "$out" 2>&1)
expect "a damaged picture is rebuilt" cmp -s "$tmp/good.bmp" "$out/TypeC/Ico_Mail_o.bmp"
expect "a deleted picture is rebuilt" [ -s "$out/Setting/Btn_Up.bmp" ]
expect "a damaged picture of another scale is rebuilt" cmp -s "$tmp/good150.bmp" "$out/150/TypeC/Body.bmp"
case $log in *"(3 updated)"*) ok "only those three are rewritten" ;; *) not_ok "repair report" "$log" ;; esac

# --- Failures: loud, non-zero, and nothing written ---------------------------
# name | environment | change to a copy of the sources | expected message
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' > "$tmp/nofonts.conf"
while IFS='|' read -r name envs change message; do
    [ -n "$name" ] || continue
    copy=$tmp/src-$n
    rm -rf "$copy"; cp -r "$here" "$copy"
    (cd "$copy" && eval "$change") || { not_ok "$name: setting up"; continue; }
    dest=$tmp/out-$n
    # shellcheck disable=SC2086 # none or one NAME=value
    log=$(env $envs bash "$copy/build-skins.sh" "$dest" 2>&1); rc=$?
    written=$(find "$dest" -name '*.bmp' 2>/dev/null | wc -l)
    if [ $rc -ne 0 ] && [[ $log == *"$message"* ]] && [ "$written" -eq 0 ]; then
        ok "$name fails: $message"
    else
        not_ok "$name fails with \"$message\"" "status $rc, $written files written" "$log"
    fi
done <<EOF
rsvg-convert missing|RSVG=no-such-rsvg-convert|true|rsvg-convert not found
convert missing|CONVERT=$tmp/no-such-convert|true|not found (Debian package imagemagick)
font missing|FONTCONFIG_FILE=$tmp/nofonts.conf|true|NanumGothic not found
palette missing||rm palettes/TypeE.pal|missing palette palettes/TypeE.pal
fragment leaves pixels unpainted||sed -i '/<rect width/d' src/fragments/bar-icon.svgf|unpainted pixels in TypeA
unknown placeholder||sed -i 's/{{fg}}/{{fgg}}/' src/fragments/bar-icon.svgf|nothing for {{fgg}}
unknown glyph||sed -i 's/glyph=check/glyph=chek/' src/main.manifest|unknown glyph chek
unknown palette entry||sed -i 's/fg=@iconMuted/fg=@iconMute/' src/main.manifest|no palette entry iconMute
missing fragment||sed -i 's/^Img_Bar  *slider-thumb/Img_Bar slider-knob/' src/main.manifest|missing or empty fragment
malformed manifest line||echo 'Lonely bar-icon' >> src/setting.manifest|expected NAME FRAGMENT WxH
picture listed twice||echo "Ico_X setting-close 16x20 glyph=x8" >> src/setting.manifest|Ico_X listed twice
layout of a scale missing||rm src/layout/175.layout|missing layout src/layout/175.layout
glyph missing at one scale||sed -i '/^glyph check/,/^end/d' src/glyphs/150.txt|unknown glyph check
glyph set of a scale missing||rm src/glyphs/125.txt|missing or empty glyph file
bad size expression||sed -i 's/{{=px(6)}}x/{{=px(6)-}}x/' src/main.manifest|expression ends early
layout name unknown||sed -i 's/main.1003.x-main.1008.x/main.1003.x-main.1080.x/' src/main.manifest|nothing for main.1080.x
EOF

for args in "" "a b"; do
    # shellcheck disable=SC2086
    "$here/build-skins.sh" $args >/dev/null 2>&1; rc=$?
    expect "usage error with ${args:-no} arguments exits 2" [ $rc -eq 2 ]
done

echo "1..$n"
[ $failed -eq 0 ]

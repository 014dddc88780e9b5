# Turns one dlgunits.exe run into a layout table: the created rectangles of
# templates 102 (main), 137 (setting) and 139 (popup) at one scale, as
#   NAME = x y w h
# lines that lib/sheet.awk reads (NAME.x, NAME.y, NAME.w, NAME.h).
#   awk -v dpi=120 -v scale=125 -f layout.awk dlgunits-output.txt
/^== template 102/ { t = "main" }
/^== template 137/ { t = "setting" }
/^== template 139/ { t = "popup" }
/^== base units by face/ { t = "" }
t != "" && /^base units:/ { units[t] = $(NF - 3) " " $(NF - 1) }
t != "" && /^window / {
    win[t] = $2 " " $4; cli[t] = $7 " " $9
    order[++n] = t
}
t != "" && /^[0-9]+ / {
    split($(NF - 1), r, ",")
    ctl[t] = ctl[t] sprintf("%s.%s = %d %d %d %d\n", t, $1, r[1], r[2], r[3], r[4])
}
/^LOGPIXELSY/ { seen = $2 }
END {
    if (seen != dpi || n != 3) {
        print "layout.awk: incomplete probe output" > "/dev/stderr"
        exit 1
    }
    printf "# Measured by skins/probe/run.sh under Wine at LogPixels %d: the\n", dpi
    printf "# rectangles the dialog manager creates, in pixels.  Do not edit.\n"
    printf "scale = %d\n", scale
    for (i = 1; i <= n; ++i) {
        t = order[i]
        printf "\n# %s: base units (4 x 8 DLU) %s px, outer window %s\n", t, units[t], win[t]
        printf "%s = 0 0 %s\n", t, cli[t]
        printf "%s", ctl[t]
    }
}

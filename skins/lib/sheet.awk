# Lays out every picture of one manifest on a single SVG sheet, so that a
# whole skin costs one rsvg-convert and one convert run instead of one pair
# per picture.
#
#   awk -f sheet.awk -v skin=TypeA -v palettes="p/TypeA.pal p/TypeB.pal ..." \
#       -v fragdir=src/fragments -v glyphs=src/glyphs.txt \
#       -v crops=out/crops.txt src/main.manifest > sheet.svg
#
# Manifest line:  NAME FRAGMENT WIDTHxHEIGHT [key=value ...]
# A fragment is an SVG snippet in picture coordinates (0,0 .. w,h).  In it,
# {{key}} is replaced by the line's value for key, else by a computed value
# (w, h, glyph, glyph2, gx, gy), else by the current skin's palette entry.
# A value "@name" means the palette entry "name"; "@TypeC.name" reaches into
# another skin's palette.  "_" in a value stands for a blank.  {{>frag}}
# includes another fragment.  Anything unresolved is an error: a typo must
# not silently become a black picture.
#
# The sheet is magenta under the pictures; a picture that leaves a pixel
# unpainted shows it, and the build checks for it.

function fail(msg) {
    printf "sheet.awk: %s\n", msg > "/dev/stderr"
    failed = 1
    exit 1
}

function trim(s) {
    sub(/^[ \t]+/, "", s)
    sub(/[ \t]+$/, "", s)
    return s
}

function load_palette(path,    name, line, n, key, val, eq) {
    name = path
    sub(/.*\//, "", name)
    sub(/\.pal$/, "", name)
    n = 0
    while ((getline line < path) > 0) {
        if (line ~ /^[ \t]*(#|$)/)
            continue
        eq = index(line, "=")
        if (!eq)
            fail(path ": not key = value: " line)
        key = trim(substr(line, 1, eq - 1))
        val = trim(substr(line, eq + 1))
        pal[name "." key] = val
        if (name == skin)
            pal[key] = val
        ++n
    }
    close(path)
    loaded[name] = 1
    if (!n)
        fail("empty or missing palette " path)
}

function load_glyphs(path,    line, name, y, x, c, run, start, d1, d2, w) {
    name = ""
    while ((getline line < path) > 0) {
        if (name == "") {
            if (line ~ /^glyph /) {
                name = trim(substr(line, 7))
                y = 0; w = 0; d1 = ""; d2 = ""
            }
            continue
        }
        if (line == "end") {
            gpath[name] = d1; gpath2[name] = d2
            gw[name] = w; gh[name] = y
            name = ""
            continue
        }
        if (length(line) > w)
            w = length(line)
        # One rectangle per horizontal run keeps the paths short.
        for (x = 1; x <= length(line); ) {
            c = substr(line, x, 1)
            if (c != "#" && c != "o") { ++x; continue }
            start = x
            while (x <= length(line) && substr(line, x, 1) == c)
                ++x
            run = sprintf("M%d %dh%dv1h-%dz", start - 1, y, x - start, x - start)
            if (c == "#") d1 = d1 run; else d2 = d2 run
        }
        ++y
    }
    close(path)
    if (name != "")
        fail("glyph " name " has no end")
}

function read_fragment(name, depth,    path, line, text, pre, inc, rest, p) {
    if (depth > 8)
        fail("fragment includes nest too deep at " name)
    if (name in fragcache)
        return fragcache[name]
    path = fragdir "/" name ".svgf"
    text = ""
    while ((getline line < path) > 0)
        text = text line "\n"
    close(path)
    if (text == "")
        fail("missing or empty fragment " path)
    # Resolve {{>other}} includes once, when the fragment is first read.
    rest = text; text = ""
    while ((p = index(rest, "{{>")) > 0) {
        pre = substr(rest, 1, p - 1)
        rest = substr(rest, p + 3)
        p = index(rest, "}}")
        if (!p)
            fail("unterminated include in " name)
        inc = substr(rest, 1, p - 1)
        rest = substr(rest, p + 2)
        text = text pre read_fragment(inc, depth + 1)
    }
    fragcache[name] = text rest
    return fragcache[name]
}

function resolve(key, ctx,    v) {
    if (key in vars) {
        v = vars[key]
    } else if (key in pal) {
        v = pal[key]
    } else {
        fail(ctx ": nothing for {{" key "}}")
    }
    if (substr(v, 1, 1) == "@") {
        if (!(substr(v, 2) in pal))
            fail(ctx ": no palette entry " substr(v, 2))
        v = pal[substr(v, 2)]
    }
    gsub(/_/, " ", v)
    return v
}

function expand(text, ctx,    out, p, key) {
    out = ""
    while ((p = index(text, "{{")) > 0) {
        out = out substr(text, 1, p - 1)
        text = substr(text, p + 2)
        p = index(text, "}}")
        if (!p)
            fail(ctx ": unterminated {{")
        key = substr(text, 1, p - 1)
        text = substr(text, p + 2)
        out = out resolve(key, ctx)
    }
    return out text
}

BEGIN {
    if (skin == "" || palettes == "" || fragdir == "" || glyphs == "" || crops == "")
        fail("needs -v skin, palettes, fragdir, glyphs and crops")
    n = split(palettes, files, " ")
    for (i = 1; i <= n; ++i)
        load_palette(files[i])
    if (!(skin in loaded))
        fail("no palette for skin " skin)
    load_glyphs(glyphs)
    sheetw = 720; pad = 2
    cx = 0; cy = 0; rowh = 0
    body = ""
    printf "" > crops
}

/^[ \t]*(#|$)/ { next }

{
    name = $1; frag = $2
    if (NF < 3 || $3 !~ /^[0-9]+x[0-9]+$/)
        fail(FILENAME ":" FNR ": expected NAME FRAGMENT WxH [key=value ...]")
    if (name in seen)
        fail(FILENAME ":" FNR ": " name " listed twice")
    seen[name] = 1
    split($3, wh, "x"); w = wh[1] + 0; h = wh[2] + 0
    if (w < 1 || h < 1 || w > sheetw)
        fail(FILENAME ":" FNR ": bad size " $3)

    delete vars
    for (i = 4; i <= NF; ++i) {
        eq = index($i, "=")
        if (!eq)
            fail(FILENAME ":" FNR ": not key=value: " $i)
        vars[substr($i, 1, eq - 1)] = substr($i, eq + 1)
    }
    vars["w"] = w; vars["h"] = h
    if ("glyph" in vars) {
        g = vars["glyph"]
        if (!(g in gw))
            fail(FILENAME ":" FNR ": unknown glyph " g)
        vars["glyph"] = gpath[g]; vars["glyph2"] = gpath2[g]
        # Glyph box: the picture, or the part named by bx,by,bw,bh.
        bx = ("bx" in vars) ? vars["bx"] : 0;  by = ("by" in vars) ? vars["by"] : 0
        bw = ("bw" in vars) ? vars["bw"] : w;  bh = ("bh" in vars) ? vars["bh"] : h
        vars["gx"] = bx + int((bw - gw[g]) / 2)
        vars["gy"] = by + int((bh - gh[g]) / 2)
    }

    # Shelf packing, left to right, top to bottom.
    if (cx > 0 && cx + w > sheetw) {
        cx = 0; cy += rowh + pad; rowh = 0
    }
    body = body sprintf("<svg x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" overflow=\"hidden\">\n%s</svg>\n",
                        cx, cy, w, h, expand(read_fragment(frag, 0), FILENAME ":" FNR " " name))
    printf "%s %d %d %d %d\n", name, w, h, cx, cy > crops
    cx += w + pad
    if (h > rowh)
        rowh = h
}

END {
    if (failed)
        exit 1
    close(crops)
    height = cy + rowh
    if (height < 1)
        fail("manifest lists no pictures")
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" shape-rendering=\"crispEdges\">\n", sheetw, height
    printf "<rect width=\"%d\" height=\"%d\" fill=\"#ff00ff\"/>\n", sheetw, height
    printf "%s</svg>\n", body
}

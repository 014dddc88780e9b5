# Lays out every picture of one manifest on a single SVG sheet, so that a
# whole skin costs one rsvg-convert and one convert run instead of one pair
# per picture.
#
#   awk -f sheet.awk -v skin=TypeA -v palettes="p/TypeA.pal p/TypeB.pal ..." \
#       -v fragdir=src/fragments -v glyphs=src/glyphs -v layout=src/layout/150.layout \
#       -v crops=out/crops.txt src/main.manifest > sheet.svg
#
# Manifest line:  NAME FRAGMENT WIDTHxHEIGHT [key=value ...]
# The line is first expanded for {{=expression}} against the layout table
# (the rectangles measured at this scale, NAME.x/.y/.w/.h, and f, the scale
# as a factor), so sizes can follow the measured layout.
# A fragment is an SVG snippet drawn in design units: the picture's 100 %
# coordinates, scaled by f around the origin; {{w}} and {{h}} are the
# picture's size in those units.  With units=px on the line the fragment is
# drawn in the picture's own pixels instead, for faces whose inner layout
# follows the measured rectangles rather than a uniform scale.  In it,
# {{key}} is replaced by the line's value for key, else by a computed value
# (w, h, glyph, glyph2, gx, gy), else by the current skin's palette entry,
# else by a layout entry; {{=expression}} computes one (+ - * / ( ),
# round, floor, min, max, and px(n), n pixels at this scale), {{g:NAME}} is
# glyph NAME's path.  A value "@name" means the palette entry "name";
# "@TypeC.name" reaches into another skin's palette.  "_" in a value stands
# for a blank.  {{>frag}} includes another fragment.  Anything unresolved is
# an error: a typo must not silently become a black picture.
#
# Glyphs are pixel art and are never scaled: glyphs/100.txt at 100 %, each
# pixel a 2 x 2 block at 200 %, and at the scales between the glyph drawn
# for that scale in glyphs/SCALE.txt.  Their pixels land on whole picture
# pixels at every scale.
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

# Numbers in design units: exact integers at 100 %, so that the sheet text
# (and the pictures) stay what they were before there were other scales.
function num(v) {
    if (f == 1 && v == int(v))
        return sprintf("%d", v)
    return sprintf("%.6g", v)
}

# A pixel run of a glyph drawn with k picture pixels per glyph pixel, given
# in design units.
function run_path(x, y, n, k) {
    if (f == 1 && k == 1)
        return sprintf("M%d %dh%dv1h-%dz", x, y, n, n)
    return "M" num(x * k / f) " " num(y * k / f) "h" num(n * k / f) "v" num(k / f) "h-" num(n * k / f) "z"
}

function load_glyphs(path, k,    line, name, y, x, c, run, start, d1, d2, w, any) {
    name = ""
    while ((getline line < path) > 0) {
        any = 1
        if (name == "") {
            if (line ~ /^glyph /) {
                name = trim(substr(line, 7))
                y = 0; w = 0; d1 = ""; d2 = ""
            }
            continue
        }
        if (line == "end") {
            gpath[name] = d1; gpath2[name] = d2
            gw[name] = w * k; gh[name] = y * k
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
            run = run_path(start - 1, y, x - start, k)
            if (c == "#") d1 = d1 run; else d2 = d2 run
        }
        ++y
    }
    close(path)
    if (!any)
        fail("missing or empty glyph file " path)
    if (name != "")
        fail("glyph " name " has no end")
}

# The layout table of this scale: "NAME = x y w h" gives NAME.x, NAME.y,
# NAME.w and NAME.h; "NAME = v" a single number.
function load_layout(path,    line, eq, key, n, v, any) {
    while ((getline line < path) > 0) {
        if (line ~ /^[ \t]*(#|$)/)
            continue
        eq = index(line, "=")
        if (!eq)
            fail(path ": not NAME = value: " line)
        key = trim(substr(line, 1, eq - 1))
        n = split(trim(substr(line, eq + 1)), v, /[ \t]+/)
        if (n == 4) {
            lay[key ".x"] = v[1] + 0; lay[key ".y"] = v[2] + 0
            lay[key ".w"] = v[3] + 0; lay[key ".h"] = v[4] + 0
        } else if (n == 1 && v[1] ~ /^-?[0-9]+$/) {
            lay[key] = v[1] + 0
        } else {
            fail(path ": not NAME = x y w h: " line)
        }
        any = 1
    }
    close(path)
    if (!any)
        fail("missing or empty layout " path)
    if (!("scale" in lay))
        fail(path ": no scale")
}

# --- Expressions: numbers, names (line values, then the layout), + - * /,
# parentheses and a few functions.  Recursive descent over tokens.
function tokenize(s,    n, c, m) {
    n = 0
    while (s != "") {
        c = substr(s, 1, 1)
        if (c ~ /[ \t]/) { s = substr(s, 2); continue }
        if (match(s, /^[0-9]+(\.[0-9]+)?/) || match(s, /^[A-Za-z_][A-Za-z0-9_.]*/)) {
            tok[++n] = substr(s, 1, RLENGTH); s = substr(s, RLENGTH + 1); continue
        }
        if (index("+-*/(),", c)) { tok[++n] = c; s = substr(s, 2); continue }
        fail(ectx ": bad character '" c "' in expression")
    }
    tok[n + 1] = ""
    return n
}

function evaluate(s, ctx,    v) {
    ectx = ctx; ntok = tokenize(s); tpos = 1
    v = e_sum()
    if (tpos <= ntok)
        fail(ctx ": unexpected '" tok[tpos] "' in {{=" s "}}")
    return v
}

function e_sum(    v, op) {
    v = e_product()
    while (tok[tpos] == "+" || tok[tpos] == "-") {
        op = tok[tpos++]
        v = (op == "+") ? v + e_product() : v - e_product()
    }
    return v
}

function e_product(    v, op, d) {
    v = e_unary()
    while (tok[tpos] == "*" || tok[tpos] == "/") {
        op = tok[tpos++]
        if (op == "*") { v *= e_unary(); continue }
        d = e_unary()
        if (d == 0)
            fail(ectx ": division by zero")
        v /= d
    }
    return v
}

function e_unary() {
    if (tok[tpos] == "-") { ++tpos; return -e_unary() }
    return e_primary()
}

function rnd(v) { return (v < 0) ? -int(-v + 0.5) : int(v + 0.5) }

function e_primary(    t, a, n, v) {
    t = tok[tpos++]
    if (t == "")
        fail(ectx ": expression ends early")
    if (t == "(") {
        v = e_sum()
        if (tok[tpos++] != ")")
            fail(ectx ": missing )")
        return v
    }
    if (t ~ /^[0-9]/)
        return t + 0
    if (tok[tpos] == "(") {
        ++tpos; n = 0
        if (tok[tpos] != ")") {
            a[++n] = e_sum()
            while (tok[tpos] == ",") { ++tpos; a[++n] = e_sum() }
        }
        if (tok[tpos++] != ")")
            fail(ectx ": missing ) after " t "(")
        if (t == "round" && n == 1) return rnd(a[1])
        if (t == "floor" && n == 1) return (a[1] == int(a[1]) || a[1] > 0) ? int(a[1]) : int(a[1]) - 1
        if (t == "px" && n == 1) return rnd(a[1] * lay["scale"] / 100)
        if (t == "min" && n == 2) return (a[1] < a[2]) ? a[1] : a[2]
        if (t == "max" && n == 2) return (a[1] > a[2]) ? a[1] : a[2]
        fail(ectx ": unknown function " t " with " n " arguments")
    }
    if (t == "f")
        return f
    if (t in vars && vars[t] ~ /^-?[0-9.]+$/)
        return vars[t] + 0
    if (t in lay)
        return lay[t]
    fail(ectx ": nothing for " t " in expression")
}

# Expands {{=expression}} only, leaving other placeholders for later.
function expand_exprs(text, ctx,    out, p, q) {
    out = ""
    while ((p = index(text, "{{=")) > 0) {
        q = index(substr(text, p), "}}")
        if (!q)
            fail(ctx ": unterminated {{=")
        out = out substr(text, 1, p - 1) num_px(evaluate(substr(text, p + 3, q - 4), ctx))
        text = substr(text, p + q + 1)
    }
    return out text
}

function num_px(v) { return (v == int(v)) ? sprintf("%d", v) : sprintf("%.6g", v) }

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
    if (substr(key, 1, 1) == "=")
        return num_px(evaluate(substr(key, 2), ctx))
    if (substr(key, 1, 2) == "g:") {
        if (!(substr(key, 3) in gw))
            fail(ctx ": unknown glyph " substr(key, 3))
        return gpath[substr(key, 3)]
    }
    if (key in vars) {
        v = vars[key]
    } else if (key in pal) {
        v = pal[key]
    } else if (key in lay) {
        v = lay[key]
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
    if (skin == "" || palettes == "" || fragdir == "" || glyphs == "" || crops == "" || layout == "")
        fail("needs -v skin, palettes, fragdir, glyphs, layout and crops")
    load_layout(layout)
    f = lay["scale"] / 100
    n = split(palettes, files, " ")
    for (i = 1; i <= n; ++i)
        load_palette(files[i])
    if (!(skin in loaded))
        fail("no palette for skin " skin)
    # 200 % doubles the 100 % drawings; the scales between have their own.
    gk = (lay["scale"] == 200) ? 2 : 1
    if (lay["scale"] == 100 || lay["scale"] == 200)
        load_glyphs(glyphs "/100.txt", gk)
    else
        load_glyphs(glyphs "/" lay["scale"] ".txt", 1)
    sheetw = rnd(720 * f); pad = 2
    cx = 0; cy = 0; rowh = 0
    body = ""
    printf "" > crops
}

/^[ \t]*(#|$)/ { next }

{
    $0 = expand_exprs($0, FILENAME ":" FNR)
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
    px = (vars["units"] == "px")
    # In design units the picture is w/f wide; glyphs stay on whole pixels.
    u = px ? 1 : f
    vars["w"] = num(w / u); vars["h"] = num(h / u)
    if ("glyph" in vars) {
        g = vars["glyph"]
        if (!(g in gw))
            fail(FILENAME ":" FNR ": unknown glyph " g)
        vars["glyph"] = gpath[g]; vars["glyph2"] = gpath2[g]
        # Glyph box: the picture, or the part named by bx,by,bw,bh (in
        # 100 % pixels), centred on whole pixels of this scale.
        # On a doubled grid the glyph goes where the 100 % one goes, doubled,
        # so the picture is the 100 % picture with every pixel doubled.
        bx = ("bx" in vars) ? rnd(vars["bx"] * f / gk) : 0;  by = ("by" in vars) ? rnd(vars["by"] * f / gk) : 0
        bw = ("bw" in vars) ? rnd(vars["bw"] * f / gk) : int(w / gk);  bh = ("bh" in vars) ? rnd(vars["bh"] * f / gk) : int(h / gk)
        vars["gx"] = num(gk * (bx + int((bw - gw[g] / gk) / 2)) / u)
        vars["gy"] = num(gk * (by + int((bh - gh[g] / gk) / 2)) / u)
    }

    # Shelf packing, left to right, top to bottom.
    if (cx > 0 && cx + w > sheetw) {
        cx = 0; cy += rowh + pad; rowh = 0
    }
    art = expand(read_fragment(frag, 0), FILENAME ":" FNR " " name)
    if (u != 1)
        art = "<g transform=\"scale(" f ")\">\n" art "</g>\n"
    body = body sprintf("<svg x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" overflow=\"hidden\">\n%s</svg>\n",
                        cx, cy, w, h, art)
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

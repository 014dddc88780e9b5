"""Local demo site, so that the client runs with no network.

Web (default 127.0.0.1:18080): the service's own pages, the portal's login,
logout and single sign-on pages, placeholders for the portal's services and
the text-message service's help pages, all on one host.
Statistics (default 127.0.0.1:18081): takes the usage records the client
posts and writes one line per record to stdout (or to --log FILE).

Standard library only. Binds to loopback only. Ends cleanly on SIGTERM/SIGINT.
"""

import argparse
import html
import re
import secrets
import select
import shutil
import signal
import socket
import socketserver
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import quote, unquote, urlsplit

BIND = "127.0.0.1"
MAX_BODY = 64 * 1024          # form posts are a few hundred bytes
SOCKET_TIMEOUT = 15           # a stalled client costs one thread this long
LOGIN_COOKIE = "kelvonetid"   # the client's login test looks for this name
# Demo cookies set next to the login id; none of them may contain the login
# name, since the client only does a substring search on document.cookie.
SESSION_COOKIE = "kelvonetsess"
LEVEL_COOKIE = "kelvonetlv"
AUTO_COOKIE = "kelvonetauto"
COLOR_COOKIE = "tvphonecolor"
ALL_COOKIES = (LOGIN_COOKIE, SESSION_COOKIE, LEVEL_COOKIE, AUTO_COOKIE, COLOR_COOKIE)
SMS_MAX_BYTES = 80            # one short message, Korean letters count two

# Main and dark colour of each skin, as in skins/palettes, so the page
# matches the window frame around it.
SKINS = {
    "TypeA": ("#2d6bd3", "#1b4896"),
    "TypeB": ("#14917a", "#0b6352"),
    "TypeC": ("#cf3a40", "#972227"),
    "TypeD": ("#6f47c3", "#4c2d8f"),
    "TypeE": ("#df7419", "#a3520e"),
    "TypeF": ("#d0438d", "#9a2a66"),
    "TypeG": ("#33373e", "#17191d"),
    "TypeH": ("#1f3461", "#111d3a"),
}
DEFAULT_SKIN = "TypeA"
PORTAL_ACCENT = ("#4a5568", "#2d3748")

verbose = False


def esc(text):
    return html.escape(str(text), quote=True)


# ---------------------------------------------------------------- parsing

def parse_pairs(text, decode=True):
    """name=value pairs split on '&'; tolerant of anything.

    Names are stripped: the client's sign-on body keeps the blank that
    followed each ';' of the cookie text. The first occurrence of a name wins.
    """
    out = {}
    for part in text.split("&"):
        if not part:
            continue
        name, _, value = part.partition("=")
        name = name.strip()
        if decode:
            name = unquote(name.replace("+", " "), errors="replace")
            value = unquote(value.replace("+", " "), errors="replace")
        if name and name not in out:
            out[name] = value
    return out


def parse_cookies(header):
    out = {}
    for part in (header or "").split(";"):
        name, sep, value = part.strip().partition("=")
        if sep and name and name not in out:
            out[name] = value.strip()
    return out


def take_redir(raw_query):
    """The redir value of a query that the client writes unencoded.

    "redir=http://host/?Skin=TypeC" holds a '?' and '=' of its own, so the
    value is everything after "redir=", not a split on the separators.
    """
    m = re.search(r"(?:^|&)redir=", raw_query)
    if not m:
        return ""
    value = raw_query[m.end():]
    if re.match(r"(?i)https?%3a", value):
        value = unquote(value, errors="replace")
    return value


def safe_target(url):
    """A redirect target we are willing to send: http(s) or a local path."""
    url = (url or "").strip()
    if not url or any(ord(c) < 0x20 or c == "\x7f" for c in url):
        return ""
    if re.match(r"(?i)https?://[^/\s]", url):
        return url
    if url.startswith("/") and not url.startswith("//"):
        return url
    return ""


def header_url(url):
    # Location must be ASCII; keep what is already escaped as it is.
    return quote(url, safe=":/?#[]@!$&'()*+,;=%~")


def skin_of(value):
    value = (value or "").strip()
    for name in SKINS:
        if name.lower() == value.lower():
            return name
    return DEFAULT_SKIN


def skin_in_url(url):
    m = re.search(r"[?&]Skin=([A-Za-z]+)", url or "", re.I)
    return skin_of(m.group(1) if m else "")


def sms_bytes(text):
    return sum(1 if ord(c) < 128 else 2 for c in text)


def format_phone(digits):
    if len(digits) == 11:
        return "%s-%s-%s" % (digits[:3], digits[3:7], digits[7:])
    if len(digits) == 10:
        return "%s-%s-%s" % (digits[:3], digits[3:6], digits[6:])
    return digits


def check_phone(text):
    text = text.strip()
    digits = re.sub(r"[^0-9]", "", text)
    if not text or re.search(r"[^0-9\- ]", text) or not 9 <= len(digits) <= 11:
        return ""
    return digits


# ---------------------------------------------------------------- pages

CSS = """
html,body{margin:0;padding:0;background:#fff}
body{font:12px/1.45 NanumGothic,"나눔고딕","Malgun Gothic","맑은 고딕",Gulim,"굴림",sans-serif;color:#333}
.wrap{padding:6px 7px}
h1{font-size:13px;margin:0 0 6px;padding:0 0 3px;color:@M;border-bottom:2px solid @M}
p{margin:0 0 6px}
a{color:@D}
label{display:block;margin:4px 0 1px;color:#555}
.f{padding-right:6px}
.t{width:100%;margin:0;padding:2px;border:1px solid #b9c0cc;font:inherit;font-size:12px}
textarea.t{resize:none;overflow:auto}
.btn{display:inline-block;margin:0;padding:2px 10px;border:1px solid @D;background:@M;color:#fff;font-size:12px;text-decoration:none;cursor:pointer}
.row{margin-top:4px;text-align:right;overflow:hidden;zoom:1}
.row .l{float:left;line-height:22px}
.muted{color:#8a8f98;font-size:11px}
.ok{color:#1a7f37;font-weight:bold}
.err{color:#c0392b}
.nw{white-space:nowrap}
.box{border:1px solid #dde2ea;background:#f6f8fb;padding:5px 6px;margin:0 0 6px}
.skin{margin-top:6px;color:#b4b9c2;font-size:10px;text-align:right}
ul{margin:0 0 6px;padding-left:16px}
dt{font-weight:bold;color:@D;margin-top:5px}
dd{margin:0 0 2px 0}
table.info{border-collapse:collapse;width:100%}
table.info th{text-align:left;font-weight:normal;color:#666;padding:1px 6px 1px 0;white-space:nowrap}
table.info td{padding:1px 0}
"""

# Tells whether the page runs inside the client (its window.external answers
# "Tindervale") and shows the publisher info the client hands out.
EXTERNAL_SCRIPT = """
<script type="text/javascript">
(function () {
  var el = document.getElementById('ext');
  if (!el) return;
  var where = '일반 브라우저 (클라이언트 밖)', pub = '';
  try {
    var v = window.external.DoExternalValidatePage();
    where = (v == 'Tindervale') ? '클라이언트: ' + v : '알 수 없는 호스트';
    try { pub = String(window.external.DoExternalGetPublishInfo()); } catch (e2) { pub = ''; }
  } catch (e) { }
  var text = where;
  if (pub !== '') text += ' · 배포: ' + (pub == ';' ? '없음' : pub);
  if ('textContent' in el) el.textContent = text; else el.innerText = text;
})();
</script>
"""

SEND_SCRIPT = """
<script type="text/javascript">
function smsBytes(s) { var n = 0; for (var i = 0; i < s.length; i++) n += s.charCodeAt(i) < 128 ? 1 : 2; return n; }
function setText(el, s) { if ('textContent' in el) el.textContent = s; else el.innerText = s; }
function countBytes() {
  var n = smsBytes(document.getElementById('msg').value), c = document.getElementById('cnt');
  setText(c, n + '/%(max)d byte');
  c.className = 'l ' + (n > %(max)d ? 'err' : 'muted');
}
function checkSend(f) {
  var err = document.getElementById('err'), to = f.to.value, d = to.replace(/[^0-9]/g, ''), m = '';
  if (/[^0-9\\- ]/.test(to) || d.length < 9 || d.length > 11) m = '받는 번호를 확인하세요.';
  else if (f.msg.value == '') m = '메시지를 입력하세요.';
  else if (smsBytes(f.msg.value) > %(max)d) m = '%(max)d바이트까지 보낼 수 있습니다.';
  setText(err, m);
  return m == '';
}
countBytes();
</script>
""" % {"max": SMS_MAX_BYTES}


def render(title, body, accent=SKINS[DEFAULT_SKIN], head="", tail=""):
    css = CSS.replace("@M", accent[0]).replace("@D", accent[1])
    doc = (
        '<!DOCTYPE html>\n<html lang="ko"><head>\n'
        '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n'
        '<meta http-equiv="X-UA-Compatible" content="IE=edge">\n'
        '<meta name="viewport" content="width=device-width">\n'
        "<title>%s</title>\n<style type=\"text/css\">%s</style>\n%s</head>\n"
        '<body><div class="wrap">\n%s\n</div>%s</body></html>\n'
        % (esc(title), css, head, body, tail))
    return doc.encode("utf-8")


class StatSink:
    """Where records go, and how late they are answered (--stat-delay)."""

    def __init__(self, log, delay):
        self.log = log
        self.delay = delay              # seconds, or None: never
        self.stopping = threading.Event()


class RecordTaker:
    """Taking a usage record: a mixin of both servers' handlers, since a
    client that goes through a proxy (the web port) sends its records there."""

    def reply(self, status, text):
        body = (text + "\r\n").encode("ascii")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=us-ascii")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def take_record(self, data):
        record = parse_record(data.decode("latin-1"))
        state = checksum_state(record)
        fields = " ".join("%s=%s" % (name, shown(record.get(name, ""))) for name in STAT_FIELDS)
        extra = sorted(set(record) - set(STAT_FIELDS))
        if extra:
            fields += " extra=" + shown(",".join(extra))[:200]
        self.server.stat.log.write("%s stat %s %s [%s]" % (
            time.strftime("%Y-%m-%d %H:%M:%S"), self.client_address[0], fields, state))
        # The record is logged first: a test of a slow server sees that it
        # arrived while the client still waits for the answer.
        if self.hold_answer():
            self.reply(200, "OK")
        else:
            self.close_connection = True

    def hold_answer(self):
        """Waits out --stat-delay; False when the answer is not to be sent:
        the delay is "never", the client hung up, or the server is stopping."""
        delay = self.server.stat.delay
        if delay == 0:
            return True
        deadline = None if delay is None else time.monotonic() + delay
        while not self.server.stat.stopping.is_set():
            left = 0.2 if deadline is None else min(0.2, deadline - time.monotonic())
            if left <= 0:
                return True
            try:
                readable, _, _ = select.select([self.connection], [], [], left)
                # Readable with nothing to read: the client has closed its end.
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    return False
            except OSError:
                return False
        return False


class WebHandler(RecordTaker, BaseHTTPRequestHandler):
    server_version = "DemoWeb/1.0"
    sys_version = ""
    timeout = SOCKET_TIMEOUT

    # -- plumbing

    def log_message(self, fmt, *args):
        if verbose:
            sys.stderr.write("web %s %s\n" % (self.address_string(), fmt % args))

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def dispatch(self):
        target = self.path
        if re.match(r"(?i)https?://", target):
            parts = urlsplit(target)
            target = (parts.path or "/") + ("?" + parts.query if parts.query else "")
        path, _, self.raw_query = target.partition("?")
        self.raw_query = self.raw_query.split("#", 1)[0]
        path = unquote(path, errors="replace") or "/"
        if not path.startswith("/"):
            path = "/" + path
        self.req_path = path
        self.query = parse_pairs(self.raw_query)
        self.cookies = parse_cookies(self.headers.get("Cookie"))
        self.form = {}
        self.raw_body = ""
        if self.command == "POST" and not self.read_body():
            return
        route = ROUTES.get(path.lower())
        try:
            if route is None:
                self.not_found(path)
            else:
                route(self)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception as e:  # a page bug must not take the server down
            sys.stderr.write("demo: error on %s %s: %r\n" % (self.command, path, e))
            self.close_connection = True
            try:
                self.send_page(500, self.page("오류", "<h1>오류</h1><p>잠시 후 다시 시도하세요.</p>"))
            except OSError:
                pass

    def read_body(self):
        length = (self.headers.get("Content-Length") or "").strip()
        if not re.fullmatch(r"[0-9]{1,12}", length):
            self.close_connection = True
            self.send_page(411, self.page("요청 오류", "<h1>요청 오류</h1><p>길이가 없는 요청입니다.</p>"))
            return False
        length = int(length)
        if length > MAX_BODY:
            self.close_connection = True
            self.send_page(413, self.page("요청 오류", "<h1>요청 오류</h1><p>요청이 너무 큽니다.</p>"))
            return False
        try:
            data = self.rfile.read(length)
        except OSError:
            self.close_connection = True
            return False
        self.raw_bytes = data
        self.raw_body = data.decode("utf-8", errors="replace")
        self.form = parse_pairs(self.raw_body)
        return True

    def send_page(self, status, body, cookies=(), location=None, ctype="text/html; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        # Pages depend on the login cookie: the embedded browser must not cache them.
        self.send_header("Cache-Control", "no-cache, no-store, must-revalidate")
        self.send_header("Pragma", "no-cache")
        self.send_header("Expires", "0")
        if location:
            self.send_header("Location", header_url(location))
        for c in cookies:
            self.send_header("Set-Cookie", c)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def redirect(self, location, cookies=(), status=302):
        body = self.page("이동", '<p><a href="%s">이동합니다</a></p>' % esc(location))
        self.send_page(status, body, cookies=cookies, location=location)

    # -- helpers

    def host(self):
        h = (self.headers.get("Host") or "").strip()
        if not re.fullmatch(r"[A-Za-z0-9.\-]+(:[0-9]+)?|\[[0-9A-Fa-f:.]+\](:[0-9]+)?", h):
            h = "%s:%d" % (BIND, self.server.server_address[1])
        return h

    def here(self):
        """This page's address, for titles (see titled())."""
        return "http://%s%s" % (self.host(), quote(self.req_path, safe="/"))

    def titled(self, name):
        # Any page may end up in a browser window of its own (the quick links
        # land on "/" too), and the client closes the service's windows by
        # the address in their title: so every page carries it.
        return "%s - %s" % (name, self.here())

    def page(self, name, body, accent=SKINS[DEFAULT_SKIN], head="", tail=""):
        return render(self.titled(name), body, accent, head=head, tail=tail)

    def user(self):
        value = self.cookies.get(LOGIN_COOKIE, "")
        return unquote(value, errors="replace").strip() if value else ""

    def home_url(self, skin):
        return "http://%s/?Skin=%s" % (self.host(), skin)

    def login_url(self, skin):
        return "/signup/kelvora/tindervale/signup0.asp?redir=" + self.home_url(skin)

    def logout_url(self, skin):
        return "/logout/logout_tindervale.asp?redir=" + self.home_url(skin)

    def login_line(self):
        uid = self.user()
        if uid:
            return '<p class="muted"><b>%s</b>님 로그인 상태</p>' % esc(uid)
        return '<p class="muted">로그인하지 않았습니다.</p>'

    # -- the service's own pages

    def home(self):
        skin = skin_of(self.query.get("Skin") or self.query.get("skin"))
        if self.user():
            self.send_page(200, self.compose_page(skin))
        else:
            self.send_page(200, self.welcome_page(skin))

    def welcome_page(self, skin):
        body = (
            "<h1>틴더베일</h1>\n"
            "<p>PC에서 무료 문자를 간편하게 보내세요.</p>\n"
            '<div class="box">로그인하면 바로 문자를 보낼 수 있습니다.</div>\n'
            '<p><a class="btn" href="%s">로그인</a></p>\n'
            '<p id="ext" class="muted">확인 중…</p>\n'
            '<p class="skin">스킨 %s</p>'
            % (esc(self.login_url(skin)), esc(skin)))
        return self.page("틴더베일", body, SKINS[skin], tail=EXTERNAL_SCRIPT)

    def compose_page(self, skin, to="", msg="", error=""):
        body = (
            "<h1>문자 보내기</h1>\n"
            '<p><b>%(uid)s</b>님 <a class="muted" href="%(logout)s">로그아웃</a></p>\n'
            '<form method="post" action="/send.asp" accept-charset="utf-8" onsubmit="return checkSend(this)">\n'
            '<input type="hidden" name="skin" value="%(skin)s">\n'
            '<label for="to">받는 번호</label>\n'
            '<div class="f"><input class="t" type="text" id="to" name="to" maxlength="13" value="%(to)s"></div>\n'
            '<label for="msg">메시지</label>\n'
            '<div class="f"><textarea class="t" id="msg" name="msg" rows="4" cols="20" '
            'onkeyup="countBytes()" onchange="countBytes()">%(msg)s</textarea></div>\n'
            '<div class="row"><span id="cnt" class="l muted">0/%(max)d byte</span>'
            '<input class="btn" type="submit" value="보내기"></div>\n'
            '<p id="err" class="err">%(error)s</p>\n'
            "</form>\n"
            '<p id="ext" class="muted">확인 중…</p>\n'
            '<p class="skin">스킨 %(skin)s</p>'
            % {"uid": esc(self.user()), "logout": esc(self.logout_url(skin)), "skin": esc(skin),
               "to": esc(to), "msg": esc(msg), "max": SMS_MAX_BYTES, "error": esc(error)})
        return self.page("틴더베일", body, SKINS[skin], tail=SEND_SCRIPT + EXTERNAL_SCRIPT)

    def send_sms(self):
        skin = skin_of(self.form.get("skin") or self.query.get("Skin"))
        if self.command != "POST":
            return self.redirect(self.home_url(skin))
        if not self.user():
            body = ("<h1>문자 보내기</h1>\n<p class=\"err\">로그인이 필요합니다.</p>\n"
                    '<p><a class="btn" href="%s">로그인</a></p>' % esc(self.login_url(skin)))
            return self.send_page(200, self.page("틴더베일", body, SKINS[skin]))
        to = self.form.get("to", "")[:40]
        msg = self.form.get("msg", "")[:400]
        digits = check_phone(to)
        error = ""
        if not digits:
            error = "받는 번호를 확인하세요."
        elif not msg:
            error = "메시지를 입력하세요."
        elif sms_bytes(msg) > SMS_MAX_BYTES:
            error = "%d바이트까지 보낼 수 있습니다." % SMS_MAX_BYTES
        if error:
            return self.send_page(200, self.compose_page(skin, to, msg, error))
        preview = msg if len(msg) <= 24 else msg[:24] + "…"
        body = (
            "<h1>문자 보내기</h1>\n"
            '<p class="ok">전송되었습니다</p>\n'
            '<div class="box">받는 번호 <span class="nw">%s</span><br>%s</div>\n'
            '<p class="muted">데모이므로 실제로 보내지는 않습니다.</p>\n'
            '<p><a class="btn" href="%s">새 문자</a></p>\n'
            '<p class="skin">스킨 %s</p>'
            % (esc(format_phone(digits)), esc(preview), esc(self.home_url(skin)), esc(skin)))
        self.send_page(200, self.page("틴더베일", body, SKINS[skin]))

    def phone_info(self):
        uid = self.user()
        if uid:
            color = unquote(self.cookies.get(COLOR_COOKIE, ""), errors="replace") or "은색"
            info = (
                '<table class="info">'
                "<tr><th>아이디</th><td>%s</td></tr>"
                "<tr><th>번호</th><td>010-12**-5678</td></tr>"
                "<tr><th>통신사</th><td>데모텔레콤</td></tr>"
                "<tr><th>기종</th><td>데모폰 D100 (%s)</td></tr>"
                "<tr><th>무료 문자</th><td>37건 남음</td></tr>"
                "</table>" % (esc(uid), esc(color)))
        else:
            info = '<p>로그인하면 휴대폰 정보를 볼 수 있습니다.</p>'
        body = (
            "%s\n"
            '<div class="row"><input class="btn" type="button" value="닫기" onclick="closePopup()"></div>'
            % info)
        script = (
            '<script type="text/javascript">\n'
            "function closePopup() {\n"
            "  try { window.external.DoCloseExternalWindow(); } catch (e) { window.close(); }\n"
            "}\n"
            "</script>\n")
        self.send_page(200, self.page("휴대폰 정보", body, head=script))

    # -- the portal's login host

    def signup(self):
        if self.command == "POST":
            redir = safe_target(self.form.get("redir", "")) or "/"
            uid = re.sub(r"[\x00-\x1f\x7f]", "", self.form.get("id", "")).strip()[:20]
            if not uid:
                return self.send_page(200, self.login_page(redir, "아이디를 입력하세요."))
            cookies = [
                "%s=%s; path=/" % (LOGIN_COOKIE, quote(uid, safe="")),
                "%s=%s; path=/" % (SESSION_COOKIE, secrets.token_hex(8)),
                "%s=1; path=/" % LEVEL_COOKIE,
            ]
            return self.redirect(redir, cookies=cookies)
        redir = safe_target(take_redir(self.raw_query)) or self.home_url(DEFAULT_SKIN)
        self.send_page(200, self.login_page(redir))

    def login_page(self, redir, error=""):
        skin = skin_in_url(redir)
        body = (
            "<h1>로그인</h1>\n"
            '<form method="post" action="/signup/kelvora/tindervale/signup0.asp" accept-charset="utf-8">\n'
            '<input type="hidden" name="redir" value="%s">\n'
            '<label for="id">아이디</label>\n'
            '<div class="f"><input class="t" type="text" id="id" name="id" maxlength="20"></div>\n'
            '<label for="pw">비밀번호</label>\n'
            '<div class="f"><input class="t" type="password" id="pw" name="pw" maxlength="40"></div>\n'
            '<div class="row"><input class="btn" type="submit" value="로그인"></div>\n'
            "</form>\n"
            '<p class="err">%s</p>\n'
            '<p class="muted">데모 로그인입니다. 아무 아이디나 쓰면 되고 비밀번호는 확인하지 않습니다.</p>'
            % (esc(redir), esc(error)))
        tail = ('<script type="text/javascript">'
                "try { document.getElementById('id').focus(); } catch (e) { }</script>")
        return self.page("로그인", body, SKINS[skin], tail=tail)

    def logout(self):
        redir = safe_target(take_redir(self.raw_query)) or "/"
        expired = ["%s=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0" % name
                   for name in ALL_COOKIES]
        self.redirect(redir, cookies=expired)

    def autosignup(self):
        on = self.query.get("on")
        cookies = []
        if on == "1":
            cookies = ["%s=1; path=/; expires=Fri, 31 Dec 2037 23:59:59 GMT" % AUTO_COOKIE]
            state = True
        elif on == "0":
            cookies = ["%s=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0" % AUTO_COOKIE]
            state = False
        else:
            state = self.cookies.get(AUTO_COOKIE) == "1"
        body = (
            "<h1>자동 로그인</h1>\n%s\n"
            '<div class="box">자동 로그인: <b>%s</b></div>\n'
            '<p><a class="btn" href="/autosignup/autosignup0.asp?on=%s">%s</a></p>\n'
            '<p class="muted">이 PC에서 틴더베일을 켤 때 자동으로 로그인합니다. (데모)</p>'
            % (self.login_line(), "사용" if state else "사용 안 함",
               "0" if state else "1", "해제하기" if state else "사용하기"))
        self.send_page(200, self.page("자동 로그인", body), cookies=cookies)

    def sso(self):
        # The client posts "redir=<address>&<cookie pairs>" unencoded, with
        # a blank before every cookie name; a hand-made form posts it encoded.
        source = self.raw_body if self.command == "POST" else self.raw_query
        fields = parse_pairs(source, decode=False)
        redir = fields.pop("redir", "")
        if not re.match(r"(?i)https?://", redir):
            redir = unquote(redir, errors="replace")
        redir = safe_target(redir)
        uid = unquote(fields.get(LOGIN_COOKIE, ""), errors="replace").strip()
        if not redir or not uid:
            reason = "이동할 주소가 없습니다." if not redir else "로그인 정보가 없습니다. 틴더베일에서 먼저 로그인하세요."
            body = "<h1>로그인 연결</h1>\n<p class=\"err\">%s</p>\n%s" % (
                esc(reason), '<p class="muted">잘못된 요청입니다. 창을 닫고 다시 시도하세요.</p>')
            return self.send_page(403, self.page("로그인 연결", body, PORTAL_ACCENT))
        # Hand the forwarded cookies to this host, as a real gateway would for
        # the portal's domain, so the service page sees the same login.
        cookies = ["%s=%s; path=/" % (name, value) for name, value in fields.items()
                   if re.fullmatch(r"[A-Za-z0-9_.\-]{1,64}", name)
                   and re.fullmatch(r"[!#-+\--:<-\[\]-~]{0,512}", value)]
        body = (
            "<h1>로그인 연결</h1>\n"
            "<p><b>%s</b>님, 이동합니다</p>\n"
            '<p class="muted"><a href="%s">바로 가기</a></p>'
            % (esc(uid), esc(redir)))
        head = '<meta http-equiv="refresh" content="1;url=%s">\n' % esc(redir)
        self.send_page(200, self.page("로그인 연결", body, PORTAL_ACCENT, head=head),
                       cookies=cookies)

    # -- placeholders for the portal's services and the service's help pages

    def portal(self, name, items):
        body = (
            "<h1>%s</h1>\n%s\n"
            "<ul>%s</ul>\n"
            '<p class="muted">데모 페이지입니다. 실제 서비스에 연결되지 않습니다.</p>\n'
            '<p><a href="javascript:window.close()">창 닫기</a></p>'
            % (esc(name), self.login_line(), "".join("<li>%s</li>" % esc(i) for i in items)))
        self.send_page(200, self.page(name, body, PORTAL_ACCENT))

    def service_zone(self):
        body = (
            "<h1>틴더베일 서비스 안내</h1>\n%s\n"
            "<ul><li>PC에서 휴대폰으로 문자 보내기</li>"
            "<li>자주 쓰는 서비스 바로가기</li>"
            "<li>스킨 8종, 투명도 조절</li></ul>\n"
            '<p><a href="/tindervale/FaqTindervale.asp">자주 묻는 질문</a> · '
            '<a href="/change/QandA.asp">1:1 문의</a></p>' % self.login_line())
        self.send_page(200, self.page("틴더베일", body))

    def faq(self):
        qa = [
            ("문자는 몇 자까지 보낼 수 있나요?", "한 번에 %d바이트(한글 %d자)까지 보낼 수 있습니다." % (SMS_MAX_BYTES, SMS_MAX_BYTES // 2)),
            ("로그인이 풀려요.", "트레이 메뉴의 로그인을 다시 눌러 주세요."),
            ("창이 보이지 않아요.", "트레이 아이콘을 두 번 누르면 창이 나타납니다."),
            ("스킨은 어떻게 바꾸나요?", "메뉴의 설정에서 여덟 가지 스킨 중 하나를 고르세요."),
        ]
        items = "".join("<dt>%s</dt><dd>%s</dd>" % (esc(q), esc(a)) for q, a in qa)
        body = "<h1>자주 묻는 질문</h1>\n<dl>%s</dl>" % items
        self.send_page(200, self.page("FAQ", body))

    def phone_mod(self):
        colors = ["은색", "검정", "흰색", "빨강", "파랑"]
        cookies = []
        note = ""
        chosen = self.query.get("color", "")
        if self.query.get("job") != "color":
            body = ('<h1>휴대폰 정보 수정</h1>\n%s\n'
                    '<p><a href="/mypage/phone_mod_200804.asp?job=color">휴대폰 색상 바꾸기</a></p>'
                    % self.login_line())
            return self.send_page(200, self.page("휴대폰 정보 수정", body))
        if chosen:
            if chosen not in colors:
                note = '<p class="err">고를 수 없는 색상입니다.</p>'
            elif not self.user():
                note = '<p class="err">로그인이 필요합니다.</p>'
            else:
                cookies = ["%s=%s; path=/" % (COLOR_COOKIE, quote(chosen, safe=""))]
                note = '<p class="ok">휴대폰 색상이 %s(으)로 변경되었습니다</p>' % esc(chosen)
        current = chosen if cookies else unquote(self.cookies.get(COLOR_COOKIE, ""), errors="replace") or "은색"
        options = "".join(
            '<label><input type="radio" name="color" value="%s"%s> %s</label>'
            % (esc(c), ' checked="checked"' if c == current else "", esc(c)) for c in colors)
        body = (
            "<h1>휴대폰 색상</h1>\n%s\n%s\n"
            '<form method="get" action="/mypage/phone_mod_200804.asp" accept-charset="utf-8">'
            '<input type="hidden" name="job" value="color">%s'
            '<div class="row"><input class="btn" type="submit" value="변경"></div></form>'
            % (self.login_line(), note, options))
        self.send_page(200, self.page("휴대폰 색상", body), cookies=cookies)

    def qanda(self):
        if self.command == "POST":
            subject = self.form.get("subject", "").strip()[:60]
            if subject:
                body = ("<h1>1:1 문의</h1>\n"
                        '<p class="ok">문의가 접수되었습니다</p>\n'
                        '<div class="box">%s</div>\n'
                        '<p class="muted">데모이므로 답변은 오지 않습니다.</p>' % esc(subject))
                return self.send_page(200, self.page("1:1 문의", body))
            note = '<p class="err">제목을 입력하세요.</p>'
        else:
            note = ""
        body = (
            "<h1>1:1 문의</h1>\n%s\n%s\n"
            '<form method="post" action="/change/QandA.asp" accept-charset="utf-8">\n'
            '<label for="subject">제목</label>\n'
            '<div class="f"><input class="t" type="text" id="subject" name="subject" maxlength="60"></div>\n'
            '<label for="text">내용</label>\n'
            '<div class="f"><textarea class="t" id="text" name="text" rows="5" cols="20"></textarea></div>\n'
            '<div class="row"><input class="btn" type="submit" value="보내기"></div>\n'
            "</form>" % (self.login_line(), note))
        self.send_page(200, self.page("1:1 문의", body))

    def not_found(self, path):
        body = (
            "<h1>페이지를 찾을 수 없습니다</h1>\n"
            '<p class="muted">%s</p>\n'
            '<p>주소를 확인하거나 <a href="/">처음으로</a> 가세요.</p>' % esc(path[:200]))
        self.send_page(404, self.page("페이지를 찾을 수 없습니다", body))

    def record(self):
        # Proxied traffic: every host, the statistics server's too, lands here.
        if self.command == "POST":
            self.take_record(self.raw_bytes)
        else:
            self.reply(405, "POST only")

    def favicon(self):
        self.send_page(204, b"", ctype="image/x-icon")


def _portal(name, *items):
    return lambda h: h.portal(name, items)


# Keys in lower case: the portal's servers do not care about case in paths.
ROUTES = {
    "/": WebHandler.home,
    "/send.asp": WebHandler.send_sms,
    "/phoneinfo.asp": WebHandler.phone_info,
    "/signup/kelvora/tindervale/signup0.asp": WebHandler.signup,
    "/logout/logout_tindervale.asp": WebHandler.logout,
    "/autosignup/autosignup0.asp": WebHandler.autosignup,
    "/sso_gateway/sso_appauth.asp": WebHandler.sso,
    "/free/": _portal("만화", "오늘의 무료 만화", "완결 만화 모음", "신작 연재"),
    "/default.html": _portal("재테크", "오늘의 시세", "가계부", "적금 계산기"),
    "/freevod/": _portal("영화", "무료 영화관", "예고편", "이번 주 개봉작"),
    "/top/index.asp": _portal("음악", "실시간 인기곡", "새 앨범", "장르별 듣기"),
    "/main/nnmain.asp": _portal("짐바", "짐바 소식", "인기 글", "새 글"),
    "/tindervale": WebHandler.service_zone,
    "/tindervale/": WebHandler.service_zone,
    "/tindervale/faqtindervale.asp": WebHandler.faq,
    "/mypage/phone_mod_200804.asp": WebHandler.phone_mod,
    "/change/qanda.asp": WebHandler.qanda,
    "/favicon.ico": WebHandler.favicon,
    "/orvynstat/orvynlog.aspx": WebHandler.record,
}


# ---------------------------------------------------------------- statistics

STAT_PATH = "orvynstat/orvynlog.aspx"
STAT_FIELDS = ("MacAddr", "PublisherGroup", "PublisherFlag", "ActionFlag", "FireDateTime",
               "EncryptionCheckSum", "decryptionChecksum1", "decryptionChecksum2", "LoginID")
CHECKSUM_KEY_HEX = "4d40726c307747726f76653230313100"   # "M@rl0wGrove2011" + NUL
OPENSSL = shutil.which("openssl")


def parse_record(text):
    """The nine fields of a usage record.

    The client inserts values verbatim, so a value may hold '&' or '=';
    when the body has the client's fixed layout, cut it at the known field
    markers instead of splitting on '&'.
    """
    values = {}
    if text.startswith(STAT_FIELDS[0] + "="):
        pos = len(STAT_FIELDS[0]) + 1
        bounds = []
        for name in STAT_FIELDS[1:]:
            j = text.find("&" + name + "=", pos)
            if j < 0:
                bounds = None
                break
            bounds.append((j, j + len(name) + 2))
            pos = j + len(name) + 2
        if bounds is not None:
            start = len(STAT_FIELDS[0]) + 1
            for name, (end, nxt) in zip(STAT_FIELDS, bounds + [(len(text), None)]):
                values[name] = text[start:end]
                start = nxt
    if not values:
        values = parse_pairs(text, decode=False)
    # Values are ASCII as sent; anything else arrives percent-encoded UTF-8.
    return {k: unquote(v, errors="replace") for k, v in values.items()}


def checksum_state(record):
    given = record.get("EncryptionCheckSum", "")
    plain = record.get("decryptionChecksum1", "") + record.get("decryptionChecksum2", "")
    if OPENSSL is None:
        return "checksum not verified"
    if not re.fullmatch(r"[0-9A-F]{32}", given):
        return "checksum BAD"
    # One block: the text, its terminating zero, zeros to 16 bytes; a text of
    # 16 bytes or more is cut to its first 16.
    block = (plain.encode("utf-8") + b"\0")[:16].ljust(16, b"\0")
    try:
        out = subprocess.run(
            [OPENSSL, "enc", "-aes-128-ecb", "-nopad", "-K", CHECKSUM_KEY_HEX],
            input=block, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=5, check=True)
    except (OSError, subprocess.SubprocessError):
        return "checksum not verified"
    return "checksum ok" if out.stdout[:16].hex().upper() == given else "checksum BAD"


def shown(value):
    """A value fit for one log line: plain when it can be, else quoted."""
    if value and value.isprintable() and not re.search(r"[\s\"']", value):
        return value
    return '"%s"' % "".join(
        c if c.isprintable() and c not in '"\\' else "\\x%02x" % ord(c) if ord(c) < 256
        else "\\u%04x" % ord(c) for c in value)


class StatLog:
    def __init__(self, stream):
        self.stream = stream
        self.lock = threading.Lock()

    def write(self, line):
        with self.lock:
            self.stream.write(line + "\n")
            self.stream.flush()


class StatHandler(RecordTaker, BaseHTTPRequestHandler):
    server_version = "DemoStat/1.0"
    sys_version = ""
    timeout = SOCKET_TIMEOUT

    def log_message(self, fmt, *args):
        if verbose:
            sys.stderr.write("stat %s %s\n" % (self.address_string(), fmt % args))

    def is_stat_path(self):
        target = self.path
        if re.match(r"(?i)https?://", target):
            target = urlsplit(target).path
        # The client names the target without a leading slash; accept both.
        return target.split("?", 1)[0].lstrip("/").lower() == STAT_PATH

    def do_GET(self):
        if self.is_stat_path():
            self.reply(405, "POST only")
        elif self.path == "/":
            self.reply(200, "demo statistics server")
        else:
            self.reply(404, "not found")

    do_HEAD = do_GET

    def do_POST(self):
        if not self.is_stat_path():
            self.close_connection = True
            return self.reply(404, "not found")
        length = (self.headers.get("Content-Length") or "").strip()
        if not re.fullmatch(r"[0-9]{1,12}", length):
            self.close_connection = True
            return self.reply(411, "length required")
        if int(length) > MAX_BODY:
            self.close_connection = True
            return self.reply(413, "too large")
        try:
            data = self.rfile.read(int(length))
        except OSError:
            self.close_connection = True
            return
        self.take_record(data)


# ---------------------------------------------------------------- servers

class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 32

    def server_bind(self):
        # HTTPServer.server_bind looks up the host's name, which can stall
        # with no network; loopback needs no name.
        socketserver.TCPServer.server_bind(self)
        self.server_name = BIND
        self.server_port = self.server_address[1]

    def handle_error(self, request, client_address):
        if verbose:
            super().handle_error(request, client_address)


def answer_delay(text):
    """Seconds before the statistics server answers, or None for never."""
    if text.lower() == "never":
        return None
    try:
        value = float(text)
    except ValueError:
        value = -1.0
    if not 0 <= value <= 86400:
        raise argparse.ArgumentTypeError("not a delay in seconds (0 to 86400) nor 'never': %s" % text)
    return value


def port(text):
    value = int(text)
    if not 0 <= value <= 65535:
        raise argparse.ArgumentTypeError("not a port: %s" % text)
    return value


def main():
    global verbose
    ap = argparse.ArgumentParser(prog="demo/serve", description="Local demo site and statistics server.")
    ap.add_argument("--web-port", type=port, default=18080, help="port of the web pages (18080; 0: any free port, shown in the start line)")
    ap.add_argument("--stat-port", type=port, default=18081, help="port of the statistics server (18081; 0: any free port)")
    ap.add_argument("--log", metavar="FILE", help="append statistics records to FILE instead of stdout")
    ap.add_argument("--verbose", action="store_true", help="log every request to stderr")
    ap.add_argument("--stat-delay", metavar="SECONDS|never", type=answer_delay, default=0.0,
                    help="answer each record this late, or never (the connection stays open "
                         "until the client gives up); the record is logged at once (0)")
    args = ap.parse_args()
    verbose = args.verbose

    if args.log:
        try:
            stream = open(args.log, "a", encoding="utf-8")
        except OSError as e:
            sys.stderr.write("demo: cannot open %s: %s\n" % (args.log, e.strerror))
            return 2
    else:
        stream = sys.stdout

    servers = []
    for what, number, handler in (("web", args.web_port, WebHandler),
                                  ("statistics", args.stat_port, StatHandler)):
        try:
            servers.append(Server((BIND, number), handler))
        except OSError as e:
            sys.stderr.write("demo: cannot listen on %s:%d for %s: %s\n"
                             % (BIND, number, what, e.strerror or e))
            for s in servers:
                s.server_close()
            return 1
    sink = StatSink(StatLog(stream), args.stat_delay)
    for s in servers:
        s.stat = sink

    # A plain flag: the handler runs in the main thread between bytecodes,
    # and taking a lock there (Event.set) can deadlock with the main thread's
    # own wait on that lock.
    stop = []

    def on_signal(signum, frame):
        stop.append(signum)

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, on_signal)

    threads = [threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
               for s in servers]
    for t in threads:
        t.start()
    delay = args.stat_delay
    answer = ("" if delay == 0 else ", answers never" if delay is None
              else ", answers after %gs" % delay)
    sys.stderr.write("demo: web http://%s:%d/  statistics http://%s:%d/OrvynStat/OrvynLog.aspx  (%s%s)\n"
                     % (BIND, servers[0].server_address[1], BIND, servers[1].server_address[1],
                        "checksums checked with openssl" if OPENSSL else "checksums not checked: no openssl",
                        answer))
    sys.stderr.flush()
    while not stop:
        time.sleep(0.2)
    sink.stopping.set()   # lets held answers go
    for s in servers:
        s.shutdown()
        s.server_close()
    if stream is not sys.stdout:
        stream.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

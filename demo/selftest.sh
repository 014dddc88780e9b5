#!/usr/bin/env bash
# Starts demo/serve, checks the pages the client relies on and one usage
# record each way, then stops it. Exits non-zero on the first failure.
#   demo/selftest.sh [WEB_PORT [STAT_PORT]]     (default 18080 18081)
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
WEB_PORT=${1:-18080}
STAT_PORT=${2:-18081}
WEB=http://127.0.0.1:$WEB_PORT
STAT=http://127.0.0.1:$STAT_PORT

command -v curl >/dev/null || { echo "selftest: curl is missing" >&2; exit 2; }

TMP=$(mktemp -d)
PID=

# wait_until COMMAND...: polls until the command succeeds; false after 30 s.
# The bound is for a loaded machine, where Python alone can take seconds to
# start; a quiet one returns within a fraction of a second.
wait_until() {
    for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}
gone() { ! kill -0 "$PID" 2>/dev/null; }
stop_server() {
    [ -n "$PID" ] || return 0
    kill -TERM "$PID" 2>/dev/null
    wait_until gone
    kill -KILL "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
}
trap 'stop_server; rm -rf "$TMP"' EXIT

fails=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1" >&2; fails=$((fails + 1)); }

# fetch NAME ARGS...: response headers to $TMP/h, body to $TMP/b.
fetch() {
    curl -s --max-time 5 -D "$TMP/h" -o "$TMP/b" "$@" || : >"$TMP/h"
}
status() { head -n1 "$TMP/h" | awk '{print $2}'; }
header() { grep -i "^$1:" "$TMP/h" | sed 's/^[^:]*: *//; s/\r$//'; }
body_has() { grep -qF -- "$1" "$TMP/b"; }

# raw PORT TEXT: sends TEXT as the whole request, prints the answer.
raw() {
    timeout 5 bash -c 'exec 3<>/dev/tcp/127.0.0.1/$0 || exit 1; printf "%s" "$1" >&3; cat <&3' "$1" "$2" 2>/dev/null
}

# start_server LOG [OPTIONS...]: starts the demo on the two ports, waits until it serves.
start_server() {
    local log=$1; shift
    "$HERE/serve" --web-port "$WEB_PORT" --stat-port "$STAT_PORT" --log "$log" "$@" 2>"$TMP/err" &
    PID=$!
    # Its own start line, not just an answer: another copy may hold the ports.
    serving() { ! gone && grep -q '^demo: web' "$TMP/err" && curl -s --max-time 1 -o /dev/null "$WEB/"; }
    wait_until serving && return 0
    echo "selftest: the demo did not come up:" >&2; cat "$TMP/err" >&2; exit 1
}

# stop_checked NAME: SIGTERM must end it, with status 0.
stop_checked() {
    kill -TERM "$PID"
    wait_until gone
    if kill -0 "$PID" 2>/dev/null; then
        fail "$1"; stop_server
    else
        wait "$PID"; rc=$?; PID=
        [ "$rc" = 0 ] && pass "$1" || fail "$1 (status $rc)"
    fi
}

# Every page may end up in a browser window of its own, which the client
# closes by the address in its title.
title_has_address() { grep -q "<title>.* - http://127.0.0.1:$WEB_PORT/.*</title>" "$TMP/b"; }

# record TEXT: a usage record as the client sends it.
record() {
    printf 'POST OrvynStat/OrvynLog.aspx HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s' ${#1} "$1"
}

start_server "$TMP/stat.log"

# Home, logged out: welcome, login link back to home with the skin, the client check.
fetch "$WEB/?Skin=TypeC"
[ "$(status)" = 200 ] && body_has '로그인' && body_has 'TypeC' && body_has 'window.external.DoExternalValidatePage()' \
    && body_has 'href="/signup/kelvora/tindervale/signup0.asp?redir=http://127.0.0.1:'"$WEB_PORT"'/?Skin=TypeC"' \
    && grep -qF "<title>틴더베일 - http://127.0.0.1:$WEB_PORT/</title>" "$TMP/b" \
    && pass "home, logged out" || fail "home, logged out"

# Home, logged in (the login cookie after another pair): the message form.
fetch -b "a=1; kelvonetid=tester" "$WEB/?Skin=TypeB"
[ "$(status)" = 200 ] && body_has '문자 보내기' && body_has 'tester' && body_has 'action="/send.asp"' \
    && body_has 'DoExternalGetPublishInfo' && body_has '#14917a' && title_has_address \
    && pass "home, logged in" || fail "home, logged in"

# Login page: the unencoded redir with its own '?Skin=' survives whole.
fetch "$WEB/signup/kelvora/tindervale/signup0.asp?redir=http://127.0.0.1:$WEB_PORT/?Skin=TypeB"
[ "$(status)" = 200 ] && body_has 'name="redir" value="http://127.0.0.1:'"$WEB_PORT"'/?Skin=TypeB"' \
    && title_has_address && pass "login page keeps redir" || fail "login page keeps redir"

fetch --data-urlencode "redir=http://127.0.0.1:$WEB_PORT/?Skin=TypeB" --data-urlencode "id=tester" \
    "$WEB/signup/kelvora/tindervale/signup0.asp"
[ "$(status)" = 302 ] && [ "$(header Location)" = "http://127.0.0.1:$WEB_PORT/?Skin=TypeB" ] \
    && header Set-Cookie | grep -qx 'kelvonetid=tester; path=/' \
    && [ "$(header Set-Cookie | wc -l)" -ge 2 ] \
    && pass "login sets the cookie and goes back" || fail "login sets the cookie and goes back"

fetch --data-urlencode "redir=/" --data-urlencode "id=" "$WEB/signup/kelvora/tindervale/signup0.asp"
[ "$(status)" = 200 ] && ! header Set-Cookie | grep -q . && body_has '아이디를 입력하세요' \
    && pass "login without an id is refused" || fail "login without an id is refused"

# Sending a message.
fetch -b "kelvonetid=tester" --data-urlencode "skin=TypeA" --data-urlencode "to=010-1234-5678" \
    --data-urlencode "msg=안녕하세요" "$WEB/send.asp"
[ "$(status)" = 200 ] && body_has '전송되었습니다' && body_has '010-1234-5678' && title_has_address \
    && pass "message sent" || fail "message sent"
fetch -b "kelvonetid=tester" --data-urlencode "to=12" --data-urlencode "msg=x" "$WEB/send.asp"
! body_has '전송되었습니다' && body_has '받는 번호를 확인하세요' \
    && pass "bad number refused" || fail "bad number refused"

# Single sign-on, as the client posts it: unencoded, a blank before each cookie name.
fetch -H "Content-Type: application/x-www-form-urlencoded" \
    --data-binary "redir=http://127.0.0.1:$WEB_PORT/freevod/&kelvonetsess=ab12& kelvonetid=tester& kelvonetlv=1" \
    "$WEB/sso_gateway/sso_appAuth.asp"
[ "$(status)" = 200 ] && body_has 'tester</b>님, 이동합니다' \
    && body_has 'content="1;url=http://127.0.0.1:'"$WEB_PORT"'/freevod/"' \
    && header Set-Cookie | grep -qx 'kelvonetid=tester; path=/' \
    && pass "sign-on gateway forwards" || fail "sign-on gateway forwards"
fetch --data-binary "redir=http://127.0.0.1:$WEB_PORT/freevod/&a=1" "$WEB/sso_gateway/sso_appAuth.asp"
[ "$(status)" = 403 ] && ! body_has '이동합니다' \
    && pass "sign-on without login refused" || fail "sign-on without login refused"

# Logout expires the cookie and goes back.
fetch -b "kelvonetid=tester" "$WEB/logout/logout_tindervale.asp?redir=http://127.0.0.1:$WEB_PORT/?Skin=TypeD"
[ "$(status)" = 302 ] && [ "$(header Location)" = "http://127.0.0.1:$WEB_PORT/?Skin=TypeD" ] \
    && header Set-Cookie | grep -q '^kelvonetid=; path=/; expires=Thu, 01 Jan 1970' \
    && pass "logout" || fail "logout"

fetch -b "kelvonetid=tester" "$WEB/phoneinfo.asp"
[ "$(status)" = 200 ] && body_has 'window.external.DoCloseExternalWindow()' && body_has '닫기' \
    && pass "phone-information popup page" || fail "phone-information popup page"

for p in /free/ /Default.html /freevod/ /TOP/index.asp /main/NNMain.asp /autosignup/autosignup0.asp \
         /tindervale /tindervale/ /tindervale/FaqTindervale.asp "/mypage/phone_mod_200804.asp?job=color" \
         /change/QandA.asp; do
    fetch "$WEB$p"
    # Their windows carry the address in the title: the client closes them by it.
    [ "$(status)" = 200 ] && grep -q "<title>.* - http://127.0.0.1:$WEB_PORT" "$TMP/b" \
        && pass "page $p" || fail "page $p"
done

fetch "$WEB/no/such/page.asp"
[ "$(status)" = 404 ] && body_has '페이지를 찾을 수 없습니다' && title_has_address && pass "unknown path" || fail "unknown path"

# Usage records: a good one (slash-less target, as the client names it), a bad one.
good='MacAddr=00-11-22-33-44-55&PublisherGroup=SYS_EMTPY&PublisherFlag=SYS_EMTPY&ActionFlag=Start&FireDateTime=2009-5-7&EncryptionCheckSum=81620DCC4452F4FB93BAE00C73E8F8ED&decryptionChecksum1=2009-5-7&decryptionChecksum2=12345&LoginID='
answer=$(raw "$STAT_PORT" "$(record "$good")")
case "$answer" in "HTTP/1.0 200"*) pass "record accepted";; *) fail "record accepted";; esac
bad=${good/81620DCC/81620DCD}
fetch -0 -H "Content-Type: application/x-www-form-urlencoded" --data-binary "${bad/ActionFlag=Start/ActionFlag=Exit}" \
    "$STAT/OrvynStat/OrvynLog.aspx"
[ "$(status)" = 200 ] && pass "record with leading slash accepted" || fail "record with leading slash accepted"
if command -v openssl >/dev/null; then want_ok="checksum ok"; want_bad="checksum BAD"
else want_ok="checksum not verified"; want_bad="checksum not verified"; fi
grep -F "ActionFlag=Start" "$TMP/stat.log" | grep -qF "[$want_ok]" \
    && grep -F "ActionFlag=Exit" "$TMP/stat.log" | grep -qF "[$want_bad]" \
    && grep -qF "decryptionChecksum2=12345" "$TMP/stat.log" && [ "$(wc -l <"$TMP/stat.log")" = 2 ] \
    && pass "records logged ($want_ok / $want_bad)" || { fail "records logged"; cat "$TMP/stat.log" >&2; }

# Through a proxy, every host lands on the web port: pages for any host name
# (titled with that host's address), and the records too.
fetch -x "$WEB" "http://sms.example/?Skin=TypeC"
[ "$(status)" = 200 ] && grep -qF "<title>틴더베일 - http://sms.example/</title>" "$TMP/b" \
    && pass "proxied page" || fail "proxied page"
fetch -0 -x "$WEB" -H "Content-Type: application/x-www-form-urlencoded" \
    --data-binary "${good/ActionFlag=Start/ActionFlag=Proxied}" "http://stat.example:18081/OrvynStat/OrvynLog.aspx"
[ "$(status)" = 200 ] && grep -F "ActionFlag=Proxied" "$TMP/stat.log" | grep -qF "[$want_ok]" \
    && pass "proxied record" || fail "proxied record"

# A huge announced body is refused at once, and the server goes on.
answer=$(raw "$STAT_PORT" "$(printf 'POST /OrvynStat/OrvynLog.aspx HTTP/1.0\r\nContent-Length: 999999999\r\n\r\nx')")
case "$answer" in "HTTP/1.0 413"*) pass "huge body refused";; *) fail "huge body refused";; esac
fetch --data-binary "@/dev/null" -H "Content-Length: 999999999" "$WEB/send.asp"
[ "$(status)" = 413 ] && pass "huge web body refused" || fail "huge web body refused"
fetch "$WEB/"
[ "$(status)" = 200 ] && pass "still serving" || fail "still serving"

# A second copy on the same ports gives up at once.
if timeout 10 "$HERE/serve" --web-port "$WEB_PORT" --stat-port "$STAT_PORT" --log "$TMP/second.log" 2>"$TMP/err2"; then
    fail "second copy refused"
else
    rc=$?
    [ "$rc" != 124 ] && grep -q "cannot listen" "$TMP/err2" && pass "second copy refused" || fail "second copy refused"
fi

# SIGTERM ends it cleanly and frees the ports.
stop_checked "stops on SIGTERM"
# Both ports free: the pid we signalled was the server itself.
! curl -s --max-time 1 -o /dev/null "$WEB/" && ! curl -s --max-time 1 -o /dev/null "$STAT/" \
    && pass "ports freed" || fail "ports freed"

# hold_record NAME ACTION: sends a record with ActionFlag=ACTION on a connection
# that waits (up to 20 s) for the answer into $TMP/held; HELD is its pid.
# Then waits until the server has logged it.
hold_record() {
    : >"$TMP/held"
    timeout 20 bash -c 'exec 3<>/dev/tcp/127.0.0.1/$0 || exit 1; printf "%s" "$1" >&3; cat <&3' \
        "$STAT_PORT" "$(record "${good/Start/$2}")" >"$TMP/held" 2>/dev/null &
    HELD=$!
    wait_until grep -qF "ActionFlag=$2 " "$1"
}

# A late statistics server: the record is logged at once, the answer comes
# after the delay, and the web pages do not wait.
start_server "$TMP/late.log" --stat-delay 4
grep -q 'answers after 4s' "$TMP/err" && pass "late: says so" || fail "late: says so"
hold_record "$TMP/late.log" Late
kill -0 "$HELD" 2>/dev/null && [ ! -s "$TMP/held" ] && grep -qF "ActionFlag=Late " "$TMP/late.log" \
    && pass "late: record logged before the answer" || fail "late: record logged before the answer"
fetch --max-time 3 "$WEB/?Skin=TypeA"
[ "$(status)" = 200 ] && pass "late: web pages answer at once" || fail "late: web pages answer at once"
wait "$HELD"
case "$(cat "$TMP/held")" in "HTTP/1.0 200"*) pass "late: answers in the end";; *) fail "late: answers in the end";; esac
stop_checked "late: stops on SIGTERM"

# A statistics server that never answers: the record is logged, the client
# waits until it gives up, and a connection still held does not keep the
# server from stopping.
start_server "$TMP/never.log" --stat-delay never
hold_record "$TMP/never.log" Never
kill -0 "$HELD" 2>/dev/null && [ ! -s "$TMP/held" ] && grep -qF "ActionFlag=Never " "$TMP/never.log" \
    && pass "never: record logged, connection held" || fail "never: record logged, connection held"
stop_checked "never: stops on SIGTERM with a connection held"
wait "$HELD"; rc=$?
# The server closed the held connection without a byte (124: still open at 20 s).
[ "$rc" != 124 ] && [ ! -s "$TMP/held" ] && pass "never: no answer, connection closed" \
    || fail "never: no answer, connection closed"

# Port 0: any free ports, named in the start line.
"$HERE/serve" --web-port 0 --stat-port 0 --log "$TMP/any.log" 2>"$TMP/err" &
PID=$!
# The start line names the ports, and it comes once the handlers are in place.
wait_until grep -q '^demo: web' "$TMP/err"
any_web=$(sed -n 's|^demo: web http://127.0.0.1:\([0-9]*\)/ .*|\1|p' "$TMP/err")
any_stat=$(sed -n 's|.* statistics http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$TMP/err")
fetch "http://127.0.0.1:$any_web/?Skin=TypeA"
web_ok=$(status)
answer=$(raw "$any_stat" "$(record "${good/Start/AnyPort}")")
[ "$any_web" -gt 0 ] 2>/dev/null && [ "$any_stat" -gt 0 ] 2>/dev/null && [ "$any_web" != "$any_stat" ] \
    && [ "$web_ok" = 200 ] && case "$answer" in "HTTP/1.0 200"*) true;; *) false;; esac \
    && grep -qF "ActionFlag=AnyPort" "$TMP/any.log" \
    && pass "port 0 picks free ports and names them" || fail "port 0 picks free ports and names them"
stop_checked "port 0: stops on SIGTERM"

for bad in -1 abc 1e9; do
    if timeout 10 "$HERE/serve" --web-port "$WEB_PORT" --stat-port "$STAT_PORT" --stat-delay "$bad" 2>"$TMP/err3"; then
        fail "delay $bad refused"
    else
        rc=$?
        [ "$rc" = 2 ] && grep -q "stat-delay" "$TMP/err3" && pass "delay $bad refused" || fail "delay $bad refused"
    fi
done

if [ "$fails" -ne 0 ]; then echo "selftest: $fails failed" >&2; exit 1; fi
echo "selftest: all passed"

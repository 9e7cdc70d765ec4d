#!/usr/bin/env python3
"""tessary-cli --check-external against the local servers of http_fixture.py, end to end:

1. Every answer a server can give, on one site: each URL lands in the right section of the
   text and JSON reports (and the JSON validates against docs/report.schema.json), with the
   right words and every file and line that holds it; the page of external URLs carries the
   right marks; each URL is asked for once (fragments and repeats add nothing), HEAD only,
   GET only after a 405, retries only for 429 and 503; mailto: is never asked. The run is
   given time enough that nothing times out on a busy machine, where a request that times out
   is rightly asked again and would add to the counts.
   A time-out, on a server of its own: asked three times, then called one.
   A server that answers HEAD with a body spoils no other URL's answer.
2. Limits: at most 4 connections to one host by default, 2 with --max-per-host 2, and at
   most --max-connections requests in flight over several hosts; more than one at a time.
3. The cache: working answers are not asked for again, failures are; --no-cache asks all.
4. Options: --header (for all hosts and HOST=), --user-agent, --accept (general and HOST=),
   --exclude-external reach the requests and the verdicts; a URL's user:password is never
   sent; a bad regular expression, code list or header is a usage error (exit 2).
5. Ctrl+C during a check of 1000 slow URLs ends the program at once (in much less than the
   20 s each answer takes), exit status 3, with the report saying how far the check got, in
   every form: none calls the site clean, each names the passes not done (the check, cut
   short, and the external URL references).

Usage: external_check.py TESSARY_CLI    (exits 0 pass, 1 fail, 77 without openssl)"""
import contextlib
import html
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_fixture as fixture  # noqa: E402
from http_fixture import Server  # noqa: E402

import xml.etree.ElementTree as ET  # noqa: E402

import jsonschema  # noqa: E402

SKIP = 77
CLI = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCHEMA = os.path.join(SOURCE, "docs", "report.schema.json")
SARIF_SCHEMA = os.path.join(SOURCE, "tests", "cli", "schemas", "sarif-2.1.0.json")
SEP = "-" * 80
FAILED, MOVED, BLOCKED = ("EXTERNAL URLS THAT FAILED:", "EXTERNAL URLS THAT MOVED:",
                          "EXTERNAL URLS THAT COULD NOT BE CHECKED:")
KIND = {FAILED: "external-url-failed", MOVED: "external-url-moved",
        BLOCKED: "external-url-unchecked"}
FAILED_SUMMARY = "There were external URLs that failed.  See below for details."

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def expect_equal(got, want, what):
    return check(got == want, f"{what}: got {got!r}, wanted {want!r}")


def start(work, site, *args, cache="cache"):
    """tessary-cli --check-external on site, its caches and journals in work."""
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, cache),
               XDG_STATE_HOME=os.path.join(work, "state"))
    # A proxy of the machine would carry the requests for 127.0.0.1 away from the servers here.
    for proxy in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
                  "all_proxy"):
        env.pop(proxy, None)
    return subprocess.Popen([CLI, "--check-external", *args, site], env=env, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def finish(proc, timeout=60):
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
    return subprocess.CompletedProcess(proc.args, proc.returncode, out, err)


def run(work, site, *args, cache="cache"):
    return finish(start(work, site, *args, cache=cache))


def write_site(root, pages):
    """pages: {name: [link, ...]}, one <a> per line from line 2. Returns {(name, link): line}."""
    lines = {}
    os.makedirs(root, exist_ok=True)
    for name, links in pages.items():
        body = ["<html><body>"]
        for link in links:
            body.append(f'<a href="{html.escape(link)}">x</a>')
            lines.setdefault((name, link), len(body))
        body.append("</body></html>")
        with open(os.path.join(root, name), "w") as f:
            f.write("\n".join(body) + "\n")
    return lines


def sections(report):
    """The external-URL sections of a text report: {heading: {url: [words, [(file, line)]]}}."""
    out, current, url = {}, None, None
    lines = report.splitlines()
    for i, line in enumerate(lines):
        if line == SEP:
            continue
        if 0 < i < len(lines) - 1 and lines[i - 1] == SEP and lines[i + 1] == SEP:
            current = out.setdefault(line, {}) if line.startswith("EXTERNAL URLS") else None
            url = None
        elif current is None or not line.strip():
            continue
        elif not line.startswith(" "):
            url = line
            current[url] = ["", []]
        elif m := re.fullmatch(r'   In file "(.*)", line (\d+)', line):
            current[url][1].append((m[1], int(m[2])))
        else:
            current[url][0] = line.strip()
    return out


def check_line(report):
    """The sentences of the EXTERNAL URL CHECK section."""
    m = re.search(r"\nEXTERNAL URL CHECK:\n-{80}\n(.*?)\n\n", report, re.S)
    return m[1].splitlines() if m else []


def delta(counters, before):
    with counters.lock:
        now = dict(counters.requests)
    return {k: n - before.get(k, 0) for k, n in now.items() if n != before.get(k, 0)}


def closed_port():
    """A port on 127.0.0.1 nobody listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def page_marks(site_dir):
    """The external-URL page: {url: mark} of each URL's first line, [(url, mark)] of repeats."""
    with open(os.path.join(site_dir, "report_of_external_refs.htm")) as f:
        text = f.read()
    first, repeated = {}, []
    for m in re.finditer(r'line +\d+: <a href="([^"]*)">[^<]*</a>(.*)<br>', text):
        first[html.unescape(m[1])] = m[2]
    for m in re.finditer(r"line +\d+: (\S+) \(repeated above\)(.*)<br>", text):
        repeated.append((html.unescape(m[1]), m[2]))
    return first, repeated


# ---------------------------------------------------------------------------------------------
# 1. Classification and request counts

# What each path of the fixture must give: (section or None for working, words it begins with).
VERDICTS = {
    "/ok": (None, ""), "/found": (None, ""), "/busy": (None, ""), "/nohead": (None, ""),
    "/moved": (MOVED, "--------> "), "/gone404": (FAILED, "404 Not Found"),
    "/gone410": (FAILED, "410 Gone"), "/error500": (FAILED, "500 Internal Server Error"),
    "/unavailable": (FAILED, "503 Service Unavailable"), "/loop": (FAILED, "redirect loop"),
    "/blocked": (BLOCKED, "403 Forbidden"),
    "/auth": (BLOCKED, "401 Unauthorized"),
}
# Requests each path must get: /ok once for itself and once for each redirect to it; 429 once
# before its 200; 503 retried twice; HEAD refused, then GET.
COUNTS = {("HEAD", "/ok"): 3, ("HEAD", "/moved"): 1, ("HEAD", "/found"): 1,
          ("HEAD", "/gone404"): 1, ("HEAD", "/gone410"): 1, ("HEAD", "/error500"): 1,
          ("HEAD", "/busy"): 2, ("HEAD", "/unavailable"): 3, ("HEAD", "/nohead"): 1,
          ("GET", "/nohead"): 1, ("HEAD", "/loop"): 1, ("HEAD", "/blocked"): 1,
          ("HEAD", "/auth"): 1}
# Time enough for every answer of the local servers however busy the machine: the program asks
# again after a time-out, so a short one would add requests the counts do not expect.
PATIENT = "30"


def expected_urls(plain, closing, secure, refused):
    """{url: (section, words)} of every distinct URL the site asks for."""
    want = {plain.base + p: v for p, v in VERDICTS.items()}
    want[plain.base + "/moved"] = (MOVED, "--------> " + plain.base + "/ok")
    want[closing.base + "/close"] = (FAILED, "connection closed without an answer")
    want[secure.base + "/ok"] = (FAILED, "TLS failure")
    want[refused] = (FAILED, "connection refused")
    return want


def classification_site(site, plain, closing, secure, refused):
    index = [plain.base + p for p in VERDICTS]
    # /close has a server of its own: libcurl asks again, by design, when a connection it
    # reused from its pool dies without an answer (a keep-alive race), so on a shared server
    # the count would depend on the pool rather than on the check.
    index += [closing.base + "/close", secure.base + "/ok", refused, "mailto:someone@example.org",
              plain.base + "/ok#a", plain.base + "/ok#b"]
    index.append("other.html")
    other = [plain.base + "/gone404#part", plain.base + "/ok"]
    return write_site(site, {"index.html": index, "other.html": other})


def check_text_report(r, site, want, lines):
    expect_equal(r.returncode, 1, "classification: exit status with failed URLs")
    check(FAILED_SUMMARY in r.stdout, "classification: no summary line for failed URLs")
    found = sections(r.stdout)
    for url, (section, words) in want.items():
        where = [h for h, urls in found.items() if url in urls]
        if not expect_equal(where, [section] if section else [], f"text section of {url}"):
            continue
        if section:
            got = found[section][url][0]
            check(got.startswith(words), f"text words of {url}: {got!r}, wanted {words!r}...")
    gone = next(u for u in want if u.endswith("/gone404"))
    refs = found.get(FAILED, {}).get(gone, ["", []])[1]
    expect_equal(refs, [(os.path.join(site, "index.html"), lines[("index.html", gone)]),
                        (os.path.join(site, "other.html"), lines[("other.html", gone + "#part")])],
                 "the refs of a URL in two pages, once with a #fragment")
    check("mailto:" not in "".join(str(v) for v in found.values()), "mailto: was checked")
    expect_equal(check_line(r.stdout)[:1], ["8 of 15 external URLs checked failed."],
                 "classification: the check's count")


def check_json_report(r, want):
    try:
        doc = json.loads(r.stdout)
    except ValueError as e:
        return check(False, f"JSON report does not parse: {e}")
    with open(SCHEMA) as f:
        try:
            jsonschema.Draft202012Validator(json.load(f)).validate(doc)
        except jsonschema.ValidationError as e:
            check(False, f"JSON report breaks docs/report.schema.json: {e.message} at "
                         f"{'/'.join(str(p) for p in e.absolute_path)}")
    expect_equal((r.returncode, doc.get("exitStatus"), doc.get("completed"),
                  doc.get("settings", {}).get("checkExternal")), (1, 1, True, True),
                 "JSON: exit status, exitStatus, completed, checkExternal")
    got = {}
    for f in doc.get("findings", []):
        if f["kind"] in KIND.values():
            got.setdefault(f["link"], []).append(f)
    for url, (section, words) in want.items():
        kinds = sorted({f["kind"] for f in got.get(url, [])})
        if not expect_equal(kinds, [KIND[section]] if section else [], f"JSON kind of {url}"):
            continue
        for f in got.get(url, []):
            if section == MOVED:
                expect_equal(f["newName"], words.split()[-1], f"JSON newName of {url}")
                check("moved" in f["message"], f"JSON message of {url}: {f['message']!r}")
            else:
                check(f["message"].startswith(words), f"JSON message of {url}: {f['message']!r}")
    check(not any(link.startswith("mailto:") for link in got), "JSON: mailto: was checked")
    gone = next(u for u in want if u.endswith("/gone404"))
    expect_equal(sorted(f["file"] for f in got.get(gone, [])), ["index.html", "other.html"],
                 "JSON: the files of a URL in two pages")
    counts = doc.get("counts", {})
    for kind in KIND.values():
        expect_equal(counts.get(kind), sum(f["kind"] == kind for fs in got.values() for f in fs),
                     f"JSON counts of {kind}")


def check_page_marks(site, want):
    first, repeated = page_marks(site)
    for url, (section, words) in want.items():
        mark = first.get(url)
        if section == FAILED:
            ok = mark is not None and mark.startswith(" <b>[dead: " + html.escape(words))
        elif section == MOVED:
            to = html.escape(words.split()[-1])
            ok = mark == f' <b>[moved to <a href="{to}">{to}</a>]</b>'
        elif section == BLOCKED:
            ok = mark == f" <i>[could not be checked: {words}]</i>"
        else:
            ok = mark == ""
        check(ok, f"page mark of {url}: {mark!r}")
    check(first.get("mailto:someone@example.org") == "", "page mark of mailto:")
    gone = next(u for u in want if u.endswith("/gone404"))
    check((gone, " <b>[dead: 404 Not Found]</b>") in repeated,
          f"a repeated dead URL is not marked: {repeated}")


def scenario_classification(work):
    tls = os.path.join(work, "tls")
    os.makedirs(tls)
    fixture.self_signed(tls)
    version = subprocess.run([CLI, "--version"], capture_output=True, text=True).stdout.split()[-1]
    # The text and the JSON run at once, each against servers of its own (/busy answers 429
    # only to a server's first request).
    with contextlib.ExitStack() as stack:
        runs = []
        for form in ("text", "json"):
            plain, closing = stack.enter_context(Server()), stack.enter_context(Server())
            secure = stack.enter_context(Server(tls))
            refused = f"http://127.0.0.1:{closed_port()}/ok"
            site = os.path.join(work, "classify-" + form)
            lines = classification_site(site, plain, closing, secure, refused)
            proc = start(work, site, "--timeout", PATIENT, "--no-cache", "--format", form)
            runs.append((form, (plain, closing, secure), refused, site, lines, proc))
        for form, (plain, closing, secure), refused, site, lines, proc in runs:
            r = finish(proc)
            want = expected_urls(plain, closing, secure, refused)
            expect_equal(plain.counters.requests, COUNTS, f"{form}: requests per path")
            expect_equal(closing.counters.requests, {("HEAD", "/close"): 1},
                         f"{form}: requests to /close")
            # The handshake fails, so no request is ever read.
            expect_equal(secure.counters.requests, {}, f"{form}: HTTPS requests")
            if form == "text":
                check_text_report(r, site, want, lines)
                check_page_marks(site, want)
            else:
                check_json_report(r, want)
            agents = {dict(h).get("User-Agent") for p in ("/ok", "/gone404")
                      for h in plain.counters.headers_of(p)}
            expect_equal(agents, {f"Tessary/{version} (external link check)"},
                         f"{form}: default User-Agent")


def scenario_timeout(work):
    """A server that never answers, alone on its own: however busy the machine, each of its
    requests times out, so the counts hold."""
    with Server() as server:
        site = os.path.join(work, "timeout")
        url = server.base + "/hang"
        write_site(site, {"index.html": [url]})
        r = run(work, site, "--timeout", "1", "--no-cache")
        expect_equal(server.counters.requests, {("HEAD", "/hang"): 3},
                     "time-out: asked once and again twice")
        expect_equal(r.returncode, 1, "time-out: exit status")
        expect_equal(sections(r.stdout).get(FAILED, {}).get(url, [""])[0], "time-out",
                     "time-out: the words")


def scenario_head_body(work):
    """A server that sends a body after its answer to HEAD leaves it on the connection, where
    the next request's answer is read. One connection at a time, so every request would take
    the one the last left."""
    with Server() as server:
        site = os.path.join(work, "headbody")
        urls = [f"{server.base}{p}?i={i}" for i in range(3) for p in ("/headbody", "/ok")]
        write_site(site, {"index.html": urls})
        r = run(work, site, "--timeout", PATIENT, "--no-cache", "--max-per-host", "1")
        expect_equal(sections(r.stdout), {}, "HEAD with a body: sections")
        expect_equal(check_line(r.stdout), ["All 6 external URLs checked answered!"],
                     "HEAD with a body: the check's count")
        expect_equal(r.returncode, 0, "HEAD with a body: exit status")
        asked = server.counters.requests
        expect_equal(asked.get(("HEAD", "/headbody")), 3, "HEAD with a body: its requests")
        # The request the body spoiled is asked once more, on a connection of its own.
        check(3 <= asked.get(("HEAD", "/ok"), 0) <= 4,
              f"HEAD with a body: {asked.get(('HEAD', '/ok'))} requests for /ok, wanted 3 or 4")


# ---------------------------------------------------------------------------------------------
# 2. Limits

class InFlight(fixture.Handler):
    """Counts the requests being answered at once over every server that shares it. A request
    stops counting before its answer is sent: the client cannot start the next one earlier,
    so the count never holds one the client already saw answered."""
    lock = threading.Lock()
    now = most = 0

    def handle_any(self):
        with InFlight.lock:
            InFlight.now += 1
            InFlight.most = max(InFlight.most, InFlight.now)
        self.counted = True
        super().handle_any()

    def answer(self, *args, **kwargs):
        if self.counted:
            self.counted = False
            with InFlight.lock:
                InFlight.now -= 1
        super().answer(*args, **kwargs)

    do_GET = do_HEAD = handle_any


def slow_site(root, bases, n, ms=150):
    write_site(root, {"index.html": [f"{bases[i % len(bases)]}/slow?ms={ms}&i={i}"
                                     for i in range(n)]})


def scenario_limits(work):
    for args, limit in (((), 4), (("--max-per-host", "2"), 2)):
        with Server() as server:
            site = os.path.join(work, f"limits{limit}")
            slow_site(site, [server.base], 40)
            r = run(work, site, "--no-cache", *args)
            expect_equal(r.returncode, 0, f"limits {args}: exit status")
            expect_equal(server.counters.requests, {("HEAD", "/slow"): 40},
                         f"limits {args}: requests")
            most = server.counters.most_open
            check(1 < most <= limit, f"limits {args}: {most} connections at once to one host, "
                                     f"wanted 2 to {limit}")
    # The global limit counts requests in flight: connections closed to make room for another
    # host's are seen closed by the server a moment later.
    servers = [Server() for _ in range(4)]
    for s in servers:
        s.RequestHandlerClass = InFlight
        s.__enter__()
    try:
        site = os.path.join(work, "global")
        slow_site(site, [s.base for s in servers], 24)
        r = run(work, site, "--no-cache", "--max-connections", "3")
        expect_equal(r.returncode, 0, "global limit: exit status")
        expect_equal(sum(s.counters.total("/slow") for s in servers), 24, "global limit: requests")
        check(1 < InFlight.most <= 3, f"--max-connections 3: {InFlight.most} requests at once")
    finally:
        for s in servers:
            s.__exit__(None, None, None)


# ---------------------------------------------------------------------------------------------
# 3. Cache

def scenario_cache(work):
    with Server() as server:
        b = server.base
        site = os.path.join(work, "cached")
        write_site(site, {"index.html": [b + "/ok", b + "/nohead", b + "/moved", b + "/gone404",
                                         b + "/blocked"]})
        first = {("HEAD", "/ok"): 2, ("HEAD", "/nohead"): 1, ("GET", "/nohead"): 1,
                 ("HEAD", "/moved"): 1, ("HEAD", "/gone404"): 1, ("HEAD", "/blocked"): 1}
        again = {("HEAD", "/gone404"): 1, ("HEAD", "/blocked"): 1}
        runs = (("first", (), first), ("cached", (), again), ("cached again", (), again),
                ("--no-cache", ("--no-cache",), first))
        reports = []
        for name, args, want in runs:
            before = dict(server.counters.requests)
            r = run(work, site, *args, cache="cache3")
            expect_equal(delta(server.counters, before), want, f"cache, {name} run: requests")
            expect_equal(r.returncode, 1, f"cache, {name} run: exit status")
            reports.append(sections(r.stdout))
            from_cache = "3 answers were taken from the cache of earlier runs."
            expect_equal(from_cache in check_line(r.stdout), "cached" in name,
                         f"cache, {name} run: says answers came from the cache")
        check(os.path.isfile(os.path.join(work, "cache3", "tessary", "external-urls")),
              "no cache file in $XDG_CACHE_HOME/tessary")
        for i in range(1, len(reports)):
            expect_equal(reports[i], reports[0], f"cache: sections of {runs[i][0]} run")
        expect_equal(reports[0].get(MOVED, {}).get(b + "/moved", [""])[0], f"--------> {b}/ok",
                     "cache: the moved URL")


# ---------------------------------------------------------------------------------------------
# 4. Options

def scenario_options(work):
    with Server() as a, Server() as b:
        port_a, port_b = a.server_address[1], b.server_address[1]
        site = os.path.join(work, "options")
        credentials = f"http://user:secret@127.0.0.1:{port_b}/ok"
        write_site(site, {"index.html": [a.base + "/ok", a.base + "/auth", a.base + "/blocked",
                                         a.base + "/gone410", b.base + "/blocked",
                                         b.base + "/auth", credentials]})
        agent = "Probe/1.0 (options test)"
        r = run(work, site, "--no-cache", "--header", "X-Plain: one",
                "--header", f"127.0.0.1:{port_a}=X-Only:a", "--user-agent", agent,
                "--accept", "401", "--accept", f"127.0.0.1:{port_b}=403",
                "--exclude-external", r"gone410$")
        expect_equal(a.counters.requests, {("HEAD", "/ok"): 1, ("HEAD", "/auth"): 1,
                                           ("HEAD", "/blocked"): 1}, "options: requests to A")
        expect_equal(b.counters.requests, {("HEAD", "/ok"): 1, ("HEAD", "/auth"): 1,
                                           ("HEAD", "/blocked"): 1}, "options: requests to B")
        for server, only in ((a, "a"), (b, None)):
            for p in ("/ok", "/auth", "/blocked"):
                for h in server.counters.headers_of(p):
                    got = dict(h)
                    want = {"X-Plain": "one", "X-Only": only, "User-Agent": agent,
                            "Authorization": None}
                    expect_equal({k: got.get(k) for k in want}, want,
                                 f"options: headers of {server.base}{p}")
        # A's rule is the general one (401 works), B's own replaces it (403 works, 401 not);
        # 200 works for both, though neither code list names it.
        found = sections(r.stdout)
        expect_equal({h: sorted(urls) for h, urls in found.items()},
                     {BLOCKED: sorted([a.base + "/blocked", b.base + "/auth"])},
                     "options: sections")
        expect_equal(r.returncode, 0, "options: exit status with nothing failed")
        expect_equal(check_line(r.stdout), ["All 6 external URLs checked answered!",
                                            "1 URLs were left out as excluded."],
                     "options: the check's count")
    for option, value in (("--exclude-external", "(unclosed"), ("--accept", "2xx"),
                          ("--header", "no colon")):
        r = run(work, site, option, value)
        expect_equal(r.returncode, 2, f"{option} {value}: exit status")
        check(option in r.stderr and value in r.stderr,
              f"{option} {value}: the error does not name the option: {r.stderr[:200]!r}")


# ---------------------------------------------------------------------------------------------
# 5. Cancel

NOT_DONE = "Not done: external URL check (cut short), external URL references."


def check_cancelled_report(form, out):
    """What a report of a check cancelled by Ctrl+C says in each form."""
    what = f"cancel, {form}"
    check("totally clean" not in out, f"{what}: the site is called clean")
    if form == "text":
        line = [s for s in check_line(out) if "cancelled" in s]
        m = re.fullmatch(r"The check was cancelled: (\d+) of 1000 external URLs were checked\.",
                         line[0] if line else "")
        check(m and int(m[1]) < 1000, f"{what}: the report says {line or check_line(out)}")
        check(NOT_DONE in out.split(SEP)[0], f"{what}: the summary does not say what was not done")
    elif form == "json":
        doc = json.loads(out)
        with open(SCHEMA) as f:
            jsonschema.Draft202012Validator(json.load(f)).validate(doc)
        expect_equal((doc["completed"], doc["ended"], doc["unfinishedPasses"],
                      doc["passCutShort"], doc["exitStatus"]),
                     (False, "cancelled", ["external-check", "external-references"],
                      "external-check", 3), what)
    elif form == "sarif":
        doc = json.loads(out)
        with open(SARIF_SCHEMA) as f:
            jsonschema.Draft7Validator(json.load(f)).validate(doc)
        invocation = doc["runs"][0]["invocations"][0]
        notes = [n["message"]["text"] for n in invocation.get("toolExecutionNotifications", [])]
        expect_equal((invocation["executionSuccessful"], invocation.get("exitCode")), (False, 3),
                     what)
        check(any(NOT_DONE in n for n in notes), f"{what}: notifications {notes}")
    elif form == "github":
        first = out.splitlines()[0] if out else ""
        check(first.startswith("::error title=Run ended early::") and NOT_DONE in first,
              f"{what}: {first!r}")
    elif form == "markdown":
        check(NOT_DONE in out and "did not finish" in out, f"{what}: {out[:300]!r}")
    else:
        suite = ET.fromstring(out).find("testsuite")
        errors = {c.get("name"): c.find("error").get("message")
                  for c in suite.findall("testcase") if c.find("error") is not None}
        expect_equal((suite.get("errors"), errors),
                     ("2", {"external-check": "cut short", "external-references": "not run"}),
                     what)


def scenario_cancel(work):
    for form in ("text", "json", "sarif", "github", "markdown", "junit"):
        # Servers of its own for each run: connections a run left behind are still being
        # accepted after it ended, and would count as the next run's requests.
        servers = [Server() for _ in range(4)]
        for s in servers:
            s.__enter__()
        try:
            cancel_one(work, form, servers)
        finally:
            for s in servers:
                s.__exit__(None, None, None)


def cancel_one(work, form, servers):
    site = os.path.join(work, "cancel-" + form)
    slow_site(site, [s.base for s in servers], 1000, ms=20000)
    asked = lambda: sum(sum(s.counters.requests.values()) for s in servers)  # noqa: E731
    proc = start(work, site, "--format", form, cache="cache5")
    # The signal comes once the check is under way, however long a busy machine takes to get
    # there.
    waited = time.monotonic()
    while asked() == 0 and proc.poll() is None and time.monotonic() - waited < 60:
        time.sleep(0.05)
    proc.send_signal(signal.SIGINT)
    signalled = time.monotonic()
    out = finish(proc, timeout=30).stdout
    took = time.monotonic() - signalled
    # Far less than the 20 s any answer takes: the program did not wait for one.
    check(took < 5.0, f"cancel, {form}: the program ended {took:.2f} s after SIGINT")
    expect_equal(proc.returncode, 3, f"cancel, {form}: exit status")
    check(asked() > 0, f"cancel, {form}: no request had begun when the signal came")
    try:
        check_cancelled_report(form, out)
    except (ValueError, KeyError, IndexError, AttributeError, ET.ParseError,
            jsonschema.ValidationError) as e:
        check(False, f"cancel, {form}: {type(e).__name__} {e} in {out[:300]!r}")


def main():
    if not CLI:
        print(__doc__)
        return 2
    if not shutil.which("openssl"):
        print("skipped: no openssl")
        return SKIP
    work = tempfile.mkdtemp(prefix="tessary_external_")
    scenarios = [scenario_classification, scenario_timeout, scenario_head_body, scenario_limits,
                 scenario_cache, scenario_options, scenario_cancel]
    start = time.monotonic()
    try:
        for scenario in scenarios:
            before, began = len(failures), time.monotonic()
            scenario(work)
            name = scenario.__name__.removeprefix("scenario_")
            print(f"{name}: {'ok' if len(failures) == before else 'FAILED'} "
                  f"({time.monotonic() - began:.1f} s)")
            for f in failures[before:]:
                print("  FAIL", f)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"external check: {len(failures)} failures in {time.monotonic() - start:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

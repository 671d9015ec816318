#!/usr/bin/env python3
"""Compares two builds of quorvel on the shared sample pages.

usage: scripts/compare-builds.py OLD_QUORVEL NEW_QUORVEL [PAGE...]

Runs both programs with --debug, without soffice on PATH, on every page (by
default ../shared/pages/*.html, ../shared/pages-intl/*.html and the example
page) and compares what they print, their contexts and their drafts. The
volunteers are shuffled on every run, so their order is left aside, and so is
the charset declaration that every draft now starts with. Exits 1 when a page
differs.
"""
import glob, json, os, re, subprocess, sys, tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
old, new, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
if not pages:
    shared = os.path.join(os.path.dirname(root), "shared")
    pages = (sorted(glob.glob(os.path.join(shared, "pages", "*.html"))) +
             sorted(glob.glob(os.path.join(shared, "pages-intl", "*.html"))) +
             [os.path.join(root, "examples", "latestresults.html")])

def run(binary, page):
    d = tempfile.mkdtemp(prefix="cmp-")
    p = subprocess.run([binary, "--debug", "-o", d + "/", page], capture_output=True, text=True,
                       env={"PATH": "/nonexistent", "HOME": d, "LANG": "C.UTF-8"})
    out = (p.stdout + "\n--stderr--\n" + p.stderr).replace(d, "DIR")
    drafts = {}
    for f in sorted(glob.glob(d + "/*")):
        with open(f, encoding="utf-8", errors="replace") as fh:
            drafts[os.path.basename(f)] = fh.read()
    return p.returncode, out, drafts

def split_json(out):
    lines = out.split("\n")
    try:
        s = lines.index("{")
        e = s + lines[s:].index("}")
    except ValueError:
        return out, None
    ctx = json.loads("\n".join(lines[s:e + 1]))
    rest = "\n".join(lines[:s] + ["<JSON>"] + lines[e + 1:])
    return rest, ctx

def names_of(ctx):
    v = (ctx or {}).get("volunteers") or {}
    return sorted({x.get("name", "") for x in v.get("list", [])}, key=len, reverse=True)

def norm_ctx(ctx):
    if not ctx:
        return ctx
    v = ctx.get("volunteers")
    if isinstance(v, dict):
        cols = []
        for k in list(v):
            if k == "list":
                v[k] = sorted(v[k], key=lambda x: json.dumps(x, sort_keys=True))
            elif re.fullmatch(r"col\d", k):
                cols += v[k]
                v[k] = len(v[k])
        v["all_columns"] = sorted(cols, key=lambda x: json.dumps(x, sort_keys=True))
    return ctx

def norm_draft(text, names):
    if text.startswith('<meta charset="utf-8">\n'):
        text = text[len('<meta charset="utf-8">\n'):]
    for n in names:
        if n:
            text = text.replace(n, "\x00VOL\x00")
    return text

bad = 0
for page in pages:
    a = run(old, page); b = run(new, page)
    ra, ca = split_json(a[1]); rb, cb = split_json(b[1])
    problems = []
    if a[0] != b[0]: problems.append(f"exit {a[0]} vs {b[0]}")
    if ra != rb: problems.append(f"output differs:\n--- old\n{ra}\n--- new\n{rb}")
    if json.dumps(norm_ctx(ca)) != json.dumps(norm_ctx(cb)): problems.append("context differs")
    if sorted(a[2]) != sorted(b[2]): problems.append(f"draft files {sorted(a[2])} vs {sorted(b[2])}")
    else:
        na, nb = names_of(ca), names_of(cb)
        for f in a[2]:
            if norm_draft(a[2][f], na) != norm_draft(b[2][f], nb):
                problems.append(f"draft {f} differs")
    if problems:
        bad += 1
        print(f"DIFFERS {page}: " + "; ".join(problems[:3])[:3000])
print(f"{len(pages) - bad} of {len(pages)} pages identical")
sys.exit(1 if bad else 0)

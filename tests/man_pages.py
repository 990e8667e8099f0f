"""The man pages render cleanly at 80 columns and are complete: sattime(3)
names every function and status code of sattime.h and every environment
variable the library reads (SATTIME_LEAP_FILE first); sattime(1) has its
sections in order, every form of the command's form table and every option
of its option table. A failure names what is missing.

usage: man_pages.py SATTIME_H MAN_DIR SATTIME_COMMAND
"""
import os
import re
import subprocess
import sys

header_path, man_dir, command = sys.argv[1:4]
problems = []


def render(page):
    """The page as text, bold and underline removed, and troff's warnings."""
    done = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-rLL=80n", "-P-cbou", page],
                          capture_output=True, text=True)
    if done.returncode != 0:
        problems.append(f"{page}: groff failed: {done.stderr}")
    if done.stderr:
        problems.append(f"{page}: not rendered cleanly at 80 columns:\n{done.stderr}")
    return done.stdout


def sections(text):
    """Section titles, in order, and the body of each."""
    found = re.findall(r"^([A-Z][A-Z ]+)\n((?:(?![A-Z][A-Z ]+\n).*\n)*)", text, re.M)
    return [title for title, _ in found], dict(found)


def lacking(what, names, text):
    missing = [n for n in names if not re.search(r"(?<![\w-])" + re.escape(n) + r"(?![\w])", text)]
    if missing:
        problems.append(f"{what} lacks: {' '.join(missing)}")


header = re.sub(r"__attribute__\s*\(\(.*?\)\)", "", open(header_path).read())
functions = sorted(set(re.findall(r"^SATTIME_API\b[^;(]*?\b(\w+)\s*\(", header, re.M)))
codes = re.findall(r"^#define (SATTIME_(?:E[A-Z]+|OK|NOEPOCH))\b", header, re.M)
library_variables = ["SATTIME_LEAP_FILE", "QXVARROOT", "TZ"]

page3 = render(os.path.join(man_dir, "sattime.3"))
lacking("sattime(3)", functions, page3)
lacking("sattime(3)", codes, page3)
_, body3 = sections(page3)
environment = body3.get("ENVIRONMENT", "")
lacking("sattime(3) ENVIRONMENT", library_variables, environment)
if environment.find("SATTIME_LEAP_FILE") > environment.find("QXVARROOT"):
    problems.append("sattime(3) ENVIRONMENT: SATTIME_LEAP_FILE does not come first")

page1 = render(os.path.join(man_dir, "sattime.1"))
titles, body1 = sections(page1)
wanted = ["NAME", "SYNOPSIS", "DESCRIPTION", "FORMS", "OPTIONS", "EXAMPLES", "ENVIRONMENT",
          "FILES", "EXIT STATUS", "SEE ALSO"]
if [t for t in titles if t in wanted] != wanted:
    problems.append(f"sattime(1) sections {titles}, not {wanted} in that order")


def words(what):
    return subprocess.run([command, "--complete", what], capture_output=True, text=True,
                          check=True).stdout.split()


forms = sorted(set(words("from") + words("to")))
lacking("sattime(1) FORMS", forms, body1.get("FORMS", ""))
options = [o for o in words("options") if o[2:] not in forms]
lacking("sattime(1) OPTIONS", options, body1.get("OPTIONS", ""))
lacking("sattime(1) ENVIRONMENT", ["SATTIME_LEAP_FILE", "QXVARROOT", "SATTIME_QUIET", "TZ"],
        body1.get("ENVIRONMENT", ""))
# The synopsis is one line per usage, none run together.
synopsis = [line.strip() for line in body1.get("SYNOPSIS", "").splitlines() if line.strip()]
if not synopsis or not all(line.startswith("sattime") for line in synopsis):
    problems.append(f"sattime(1) SYNOPSIS lines do not each start a usage: {synopsis}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)

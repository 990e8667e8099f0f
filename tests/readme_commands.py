"""Every command of the README's sattime block runs, from the source tree,
with the files it reads shipped under examples/ (the --install line, which
rewrites the data tree, is left out).

usage: readme_commands.py README SOURCE_DIR SATTIME_COMMAND
"""
import re
import subprocess
import sys

readme, source, command = sys.argv[1:4]
text = open(readme).read()
section = text[text.index("## The sattime command"):]
block = section[section.index("```sh\n") + 6:section.index("```", section.index("```sh\n") + 6)]
problems = []
ran = 0
for line in block.splitlines():
    line = re.sub(r"\s+#.*$", "", line).strip()
    if not line.startswith("sattime ") or "--install" in line:
        continue
    ran += 1
    done = subprocess.run(command + line[len("sattime"):], shell=True, cwd=source,
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout:
        problems.append(f"{line}: exit {done.returncode}, {done.stderr.strip()}")
if ran == 0:
    problems.append("no sattime command found in the README's sattime block")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)

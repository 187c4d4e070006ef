#!/usr/bin/env bash
# Lint over the files git tracks (a build folder of any name beside the sources is never read):
# clang-format (.clang-format) over every C/C++ source, clang-tidy (.clang-tidy) over each source
# as the native build compiles it and as the Windows build compiles it for i686 MinGW-w64, and
# the shell scripts through shellcheck. Configures a tree that is not configured; exits non-zero on
# any finding, and names each one as FILE:LINE:COL: CHECK: message [build].
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
for tool in clang-format clang-tidy shellcheck python3; do
  command -v "$tool" >/dev/null || { echo "lint.sh: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done

status=0
mapfile -t sources < <(git ls-files -- '*.c' '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#sources[@]} -gt 0 ] || { echo "lint.sh: git lists no sources (not a git checkout?)" >&2; exit 1; }
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "lint.sh: clang-format: the files above differ from .clang-format" >&2
  status=1
fi

mapfile -t scripts < <(git ls-files -- 'scripts/*.sh' .ci/run | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if ! shellcheck -f gcc "${scripts[@]}" >&2; then
  echo "lint.sh: shellcheck found the problems above" >&2
  status=1
fi

[ -f build/native/compile_commands.json ] || cmake --preset native >/dev/null || exit 1
[ -f build/win/compile_commands.json ] || cmake --preset win >/dev/null || exit 1
# clang-tidy reads a copy of each compile database, made for clang: without the charset (clang
# cannot compile narrow literals as CP932), the sanitizer options and the warning options
# (warnings are GCC's to give, and the test trees make them errors; clang's differ). The Windows
# entries name the MinGW-w64 target and the cross GCC's C++ and C library headers, which clang
# does not find by itself; clang's own headers stand in for GCC's built-in ones (intrinsics).
python3 - "${sources[@]}" <<'PY' || status=1
import concurrent.futures, json, os, re, shlex, subprocess, sys

root = os.getcwd() + "/"
tracked = {root + f for f in sys.argv[1:] if f.endswith((".c", ".cpp"))}
dropped = ("-fexec-charset", "-fsanitize", "-fno-sanitize", "-W")

def gcc_search_dirs(gcc, lang):
    """The cross GCC's #include <...> directories for LANG, less its own built-in headers."""
    out = subprocess.run([gcc, "-x", lang, "-E", "-v", "-"], input="", capture_output=True,
                         text=True, check=True).stderr
    own = os.path.normpath(subprocess.run([gcc, "-print-file-name=include"], capture_output=True,
                                          text=True, check=True).stdout.strip())
    dirs = out.split("#include <...> search starts here:\n", 1)[1].split("End of search list.")[0]
    dirs = [os.path.normpath(d.strip()) for d in dirs.splitlines()]
    return [d for d in dirs if d not in (own, own + "-fixed")]

def windows_args(args, is_c, cache={}):
    key = (args[0], is_c)
    if key not in cache:
        lang = "c" if is_c else "c++"
        cache[key] = [a for d in gcc_search_dirs(args[0], lang) for a in ("-isystem", d)]
    return (["clang" if is_c else "clang++", "--target=i686-w64-mingw32", "-nostdinc++",
             "-nostdlibinc"] + cache[key] + args[1:])

jobs = []  # (build, database folder, file)
for build in ("native", "win"):
    entries = {}
    for e in json.load(open(f"build/{build}/compile_commands.json")):
        f = e["file"]
        if f not in tracked:
            continue  # GoogleTest, generated files, resources
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        args = [a for a in args if not a.startswith(dropped)]
        # The core is built twice; the test build's copy holds the most code.
        if f in entries and "-DK318_TEST_HOOKS=1" not in args:
            continue
        if build == "win":
            args = windows_args(args, f.endswith(".c"))
        entries[f] = {"directory": e["directory"], "file": f, "arguments": args}
    folder = f"build/lint/{build}"
    os.makedirs(folder, exist_ok=True)
    json.dump(list(entries.values()), open(f"{folder}/compile_commands.json", "w"), indent=1)
    jobs += [(build, folder, f) for f in sorted(entries)]

def tidy(job):
    build, folder, f = job
    r = subprocess.run(["clang-tidy", "-p", folder, "--quiet", f], capture_output=True, text=True)
    return job, r

head = re.compile(r"^(?:(.*?):(\d+):(\d+): )?(?:warning|error): (.*) \[([^\]]*)\]$")
findings = {}  # (file, line, col, check, message) -> [builds, lines of the first report]
failures = []
with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for (build, _, f), r in pool.map(tidy, jobs):
        report, capture, found = None, None, False
        for line in r.stdout.replace(root, "").splitlines():
            m = head.match(line)
            if m:
                path, ln, col, msg, checks = m.groups()
                check = checks.replace(",-warnings-as-errors", "")
                key = (path or os.path.relpath(f), int(ln or 0), int(col or 0), check, msg)
                # A header's finding is listed once, with the builds that saw it.
                report = None if key in findings else []
                builds, _ = findings.setdefault(key, ([], report))
                if build not in builds:
                    builds.append(build)
                capture, found = report, True
            elif ": note: " in line:
                # Notes in the tree are kept (they explain a finding placed in a system header);
                # those in library headers only trace macro expansions.
                capture = report if not line.startswith("/") else None
                if capture is not None:
                    capture.append(line)
            elif capture is not None:
                capture.append(line)
        if r.returncode != 0 and not found:
            failures.append(f"{os.path.relpath(f)} [{build}]: clang-tidy failed:\n{r.stderr}")

for (path, ln, col, check, msg), (builds, lines) in sorted(findings.items()):
    print(f"{path}:{ln}:{col}: {check}: {msg} [{', '.join(builds)}]", file=sys.stderr)
    for line in lines:
        print("    " + line, file=sys.stderr)
for failure in failures:
    print(failure, file=sys.stderr)
if findings or failures:
    files = len({k[0] for k in findings})
    print(f"lint.sh: clang-tidy: {len(findings)} finding(s) in {files} file(s), listed above "
          f"({len(jobs)} translation units read)", file=sys.stderr)
    sys.exit(1)
PY
exit "$status"

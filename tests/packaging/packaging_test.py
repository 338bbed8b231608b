#!/usr/bin/env python3
"""The installed program: `cmake --install` into a DESTDIR, and the Debian package.

packaging_test.py --build BUILD_DIR --transcript EXPECTED_FILE install
packaging_test.py --build BUILD_DIR package_targets
packaging_test.py --build BUILD_DIR package

install: everything lands under the prefix inside DESTDIR, and the installed binaries run from
there: the piped typical run without a display ends with "Graph Error", status 0 and the reason
on standard error; --help and --version answer; dampplot-png draws.
package_targets: the deb target builds only what the package holds, and CPack builds nothing.
package: the .deb CPack builds (under umask 002, a common default) holds the same files with
Debian's modes whatever that umask, takes its dependencies from the binaries, has binaries built
with Debian's hardening, and lintian finds neither an error nor a warning in it; the desktop
entry passes desktop-file-validate without a hint.
"""

import argparse
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile

PREFIX = "/usr"
INSTALLED = {
    "bin/dampplot",
    "bin/dampplot-png",
    "share/man/man1/dampplot.1.gz",
    "share/man/man1/dampplot-png.1.gz",
    "share/applications/dampplot.desktop",
    "share/icons/hicolor/128x128/apps/dampplot.png",
    "share/doc/dampplot/copyright",
    "share/doc/dampplot/changelog.gz",
}
TYPICAL_ANSWERS = b"0\n10\n2\n0.5\n0\n3\n"
TIMEOUT = 60

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(argv, stdin=b"", env=None, cwd=None):
    return subprocess.run(argv, input=stdin, capture_output=True, env=env, cwd=cwd,
                          timeout=TIMEOUT)


def files_under(root):
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is a PNG file")
    return struct.unpack(">II", header[16:24])


def installed_environment(bindir):
    """No display, and the installed binaries first on PATH, as a user who installed them has."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return env


def check_installed_files(root):
    check(files_under(root) == INSTALLED,
          f"installed files: {sorted(files_under(root) ^ INSTALLED)} differ")
    for page in ("dampplot.1.gz", "dampplot-png.1.gz"):
        with gzip.open(os.path.join(root, "share/man/man1", page)) as text:
            check(text.read().startswith(b".TH "), f"{page} is a manual page")
    # Graphics in the terminal: that it is asked, for how long, and the line that says why not.
    with gzip.open(os.path.join(root, "share/man/man1/dampplot.1.gz")) as text:
        page = text.read().decode()
    for told in (".SH GRAPHICS IN THE TERMINAL", "asks the terminal", "at most 1 second",
                 "dampplot: no terminal graphics: the terminal did not answer"):
        check(told in page, f"dampplot(1) tells {told!r}")
    with open(os.path.join(root, "share/applications/dampplot.desktop")) as entry:
        lines = entry.read().splitlines()
    # The dialogue needs a terminal: without one on standard input the run ends with 106. The
    # terminal the menu opens stays until Enter after an end that is not the normal one.
    for line in ("[Desktop Entry]", "Type=Application", "Exec=dampplot --hold", "Icon=dampplot",
                 "Terminal=true"):
        check(line in lines, f"desktop entry has {line}")
    # One main category, or a menu may show the entry twice; no hint either.
    validated = run(["desktop-file-validate",
                     os.path.join(root, "share/applications/dampplot.desktop")])
    check(validated.returncode == 0 and validated.stdout == b"" and validated.stderr == b"",
          f"desktop-file-validate: {validated.stdout.decode()}{validated.stderr.decode()}")
    check(png_size(os.path.join(root, "share/icons/hicolor/128x128/apps/dampplot.png"))
          == (128, 128), "the icon is 128x128, as its folder says")
    with open(os.path.join(root, "share/doc/dampplot/copyright")) as copyright_file:
        text = copyright_file.read()
    check("dampplot project" in text and "No licence has been chosen" in text,
          "the copyright file names the project and says no licence has been chosen")


def check_installed_programs(root, transcript):
    bindir = os.path.join(root, "bin")
    env = installed_environment(bindir)

    typical = run(["dampplot"], stdin=TYPICAL_ANSWERS, env=env)
    with open(transcript, "rb") as expected:
        check(typical.stdout == expected.read(),
              f"piped typical run: the dialogue then 'Graph Error', got {typical.stdout[-80:]!r}")
    check(typical.stdout.endswith(b"Graph Error"), "'Graph Error' ends standard output")
    check(typical.returncode == 0, f"piped typical run: status {typical.returncode}, expected 0")
    # Standard output keeps the bare words; standard error says why, in one line.
    check(typical.stderr == b"dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
          f"piped typical run: the reason on standard error, got {typical.stderr!r}")

    for args, first_line in ((["--help"], b"Usage: dampplot "),
                             (["-h"], b"Usage: dampplot "),
                             (["--version"], b"dampplot "),
                             (["ignored", "--version", "--help"], b"dampplot ")):
        answer = run(["dampplot", *args], env=env)
        check(answer.returncode == 0 and answer.stdout.startswith(first_line)
              and answer.stderr == b"", f"dampplot {' '.join(args)}: {answer}")
    # The page --help sends the user to is one the installation has.
    for program in ("dampplot", "dampplot-png"):
        named = re.search(rb"^Full documentation: man ([\w-]+)",
                          run([program, "--help"], env=env).stdout, re.M)
        page = named and os.path.join(root, "share/man/man1", named.group(1).decode() + ".1.gz")
        check(page and os.path.isfile(page), f"{program} --help names an installed page: {named}")
    # After "--" nothing is an option: the dialogue starts and finds its input ended.
    after_dashes = run(["dampplot", "--", "--help"], env=env)
    check(after_dashes.returncode == 106, f"dampplot -- --help: {after_dashes.returncode}")

    # An answer that cannot be written is a failure, not a success.
    for program, option in (("dampplot", "--version"), ("dampplot-png", "--help")):
        with open("/dev/full", "wb") as full:
            lost = subprocess.run([program, option], stdout=full, stderr=subprocess.PIPE, env=env,
                                  timeout=TIMEOUT)
        check(lost.returncode == 1 and lost.stderr ==
              f"{program}: cannot write standard output: No space left on device\n".encode(),
              f"{program} {option} > /dev/full: {lost}")

    tool_help = run(["dampplot-png", "--help"], env=env)
    check(tool_help.returncode == 0 and b"--start" in tool_help.stdout,
          f"dampplot-png --help from PATH: {tool_help}")
    with tempfile.TemporaryDirectory() as work:
        picture = os.path.join(work, "plot.png")
        drawn = run(["dampplot-png", "--start=0", "--end=10", "-A", "2", "-a", "0.5", "-b", "0",
                     "-c", "3", "-o", picture], env=env)
        check(drawn.returncode == 0, f"installed dampplot-png: {drawn}")
        if drawn.returncode == 0:
            check(png_size(picture) == (640, 480), "the installed dampplot-png draws 640x480")


def test_install(build, transcript):
    with tempfile.TemporaryDirectory() as destdir:
        env = dict(os.environ, DESTDIR=destdir)
        installed = run(["cmake", "--install", build, "--prefix", PREFIX], env=env)
        check(installed.returncode == 0, f"cmake --install: {installed.stderr.decode()}")
        root = destdir + PREFIX
        check(files_under(destdir) == {PREFIX.lstrip("/") + "/" + f for f in INSTALLED},
              "nothing is installed outside the prefix")
        check_installed_files(root)
        check_installed_programs(root, transcript)


def control_field(deb, field):
    return run(["dpkg-deb", "--field", deb, field]).stdout.decode().strip()


# The modes dpkg-deb lists, by kind: Debian's, whatever the umask the package was built under.
DIRECTORY_MODE, FILE_MODE, PROGRAM_MODE = "drwxr-xr-x", "-rw-r--r--", "-rwxr-xr-x"
# A umask that leaves directories and files writable by the group (Ubuntu's default).
BUILDER_UMASK = 0o002


def expected_mode(path):
    if path.endswith("/"):
        return DIRECTORY_MODE
    return PROGRAM_MODE if "/bin/" in path else FILE_MODE


def hardening_problems(binary):
    """What of Debian's hardening the ELF file lacks, read as hardening-check reads it: a
    position-independent executable, read-only relocations bound at start-up, the stack
    protector and fortified library calls."""
    header = run(["readelf", "--file-header", binary]).stdout.decode()
    dynamic = run(["readelf", "--dynamic", binary]).stdout.decode()
    segments = run(["readelf", "--program-headers", binary]).stdout.decode()
    symbols = run(["readelf", "--dyn-syms", "--wide", binary]).stdout.decode()
    lacks = []
    if "DYN (Position-Independent Executable file)" not in header:
        lacks.append("PIE")
    if "GNU_RELRO" not in segments:
        lacks.append("RELRO")
    if not re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic):
        lacks.append("immediate binding")
    if "__stack_chk_fail" not in symbols:
        lacks.append("the stack protector")
    if "_chk@" not in symbols:
        lacks.append("fortified functions")
    return lacks


def test_package(build):
    with tempfile.TemporaryDirectory() as out:
        umask = os.umask(BUILDER_UMASK)
        try:
            made = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out])
        finally:
            os.umask(umask)
        check(made.returncode == 0, f"cpack: {made.stdout.decode()} {made.stderr.decode()}")
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        check(len(debs) == 1, f"one package: {debs}")
        if len(debs) != 1:
            return
        deb = os.path.join(out, debs[0])
        expected_name = "dampplot_{}_{}.deb".format(control_field(deb, "Version"),
                                                    control_field(deb, "Architecture"))
        check(debs[0] == expected_name, f"package file {debs[0]}, expected {expected_name}")

        listing = run(["dpkg-deb", "--contents", deb]).stdout.decode().splitlines()
        files = {line.split()[-1].lstrip("./") for line in listing if not line.startswith("d")}
        check(files == {PREFIX.lstrip("/") + "/" + f for f in INSTALLED},
              f"package contents: {sorted(files)}")
        wrong_modes = [f"{line.split()[0]} {line.split()[-1]}" for line in listing
                       if line.split()[0] != expected_mode(line.split()[-1])]
        check(not wrong_modes, f"built under umask {BUILDER_UMASK:03o}, modes other than "
                               f"Debian's: {wrong_modes}")

        with tempfile.TemporaryDirectory() as unpacked:
            run(["dpkg-deb", "--extract", deb, unpacked])
            for program in ("dampplot", "dampplot-png"):
                lacks = hardening_problems(os.path.join(unpacked, "usr/bin", program))
                check(not lacks, f"{program} is built without {', '.join(lacks)}")

        # The libraries the binaries link, found by dpkg-shlibdeps, not a list kept by hand.
        depends = control_field(deb, "Depends")
        for library in ("libc6", "libsdl2-2.0-0", "zlib1g"):
            check(library in depends, f"Depends names {library}: {depends}")
        check(control_field(deb, "Recommends") == "libdecor-0-plugin-1-cairo",
              "Recommends: libdecor-0-plugin-1-cairo")

        lint = run(["lintian", "--fail-on", "error,warning", deb])
        check(lint.returncode == 0, f"lintian: {lint.stdout.decode()}")


def make_rules(path):
    """A Makefile's rules as target -> its prerequisites (continuation lines are not used)."""
    rules = {}
    with open(path, encoding="utf-8") as makefile:
        for line in makefile:
            target, colon, prerequisites = line.partition(":")
            if colon and not line.startswith(("\t", "#")) and " " not in target:
                rules.setdefault(target, []).extend(prerequisites.split())
    return rules


def test_package_targets(build):
    """The deb target builds what the package holds and nothing else; CPack builds nothing."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        if "CMAKE_GENERATOR:INTERNAL=Unix Makefiles" not in cache.read():
            print("not a Makefile build: its targets are not read")
            sys.exit(77)
    targets = make_rules(os.path.join(build, "CMakeFiles", "Makefile2"))
    wanted, built = ["packaging/CMakeFiles/deb.dir/all"], set()
    while wanted:
        target = wanted.pop()
        if target not in built:
            built.add(target)
            wanted.extend(targets.get(target, []))
    check("packaging/CMakeFiles/deb.dir/all" in targets, "a deb target")
    for program in ("driver/CMakeFiles/dampplot.dir/all", "tools/CMakeFiles/dampplot-png.dir/all",
                    "packaging/CMakeFiles/installed_data.dir/all"):
        check(program in built, f"the deb target builds {program.split('/')[-2]}")
    extra = sorted(t for t in built if t.startswith(("tests/", "bench/")))
    check(not extra, f"the deb target builds targets the package does not hold: {extra}")
    preinstall = make_rules(os.path.join(build, "Makefile")).get("preinstall", [])
    check("all" not in preinstall, f"CPack's preinstall step builds every target: {preinstall}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--transcript")
    parser.add_argument("case", choices=("install", "package", "package_targets"))
    args = parser.parse_args()
    if args.case == "install":
        test_install(args.build, args.transcript)
    elif args.case == "package_targets":
        test_package_targets(args.build)
    else:
        test_package(args.build)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    print("all checks passed")


if __name__ == "__main__":
    main()

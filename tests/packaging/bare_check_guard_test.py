#!/usr/bin/env python3
"""packaging/bare-debian-check runs what is in its folder as root, so it refuses a folder that
someone else could have filled, and it never removes a tree that still has something mounted in
it (the host's /dev is bound into each system). Needs root and mount; reports itself skipped
otherwise.

bare_check_guard_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def mount_works(scratch):
    point = os.path.join(scratch, "probe")
    os.mkdir(point)
    if subprocess.run(["mount", "-t", "tmpfs", "probe", point], capture_output=True).returncode:
        return False
    subprocess.run(["umount", point], check=True)
    return True


def run_check(source, folder, scratch):
    """The check on a dummy package with a debootstrap that must not be needed."""
    stubs = os.path.join(scratch, "stubs")
    os.makedirs(stubs, exist_ok=True)
    with open(os.path.join(stubs, "debootstrap"), "w", encoding="utf-8") as stub:
        stub.write("#!/bin/sh\necho 'debootstrap was run' >&2\nexit 1\n")
    os.chmod(os.path.join(stubs, "debootstrap"), 0o755)
    deb = os.path.join(scratch, "dummy.deb")
    open(deb, "wb").close()
    env = dict(os.environ, PATH=stubs + ":" + os.environ["PATH"])
    return subprocess.run([os.path.join(source, "packaging", "bare-debian-check"), deb, folder],
                          capture_output=True, env=env, timeout=60, stdin=subprocess.DEVNULL)


def fake_pristine(folder):
    os.makedirs(os.path.join(folder, "pristine", "bin"))
    with open(os.path.join(folder, "pristine", "bin", "sh"), "w", encoding="utf-8") as sh:
        sh.write("#!/bin/false\n")
    os.chmod(os.path.join(folder, "pristine", "bin", "sh"), 0o755)


# Folders the check must not take: (name, owner, mode, the words of its refusal).
REFUSED_FOLDERS = [
    ("another user's", 65534, 0o700, "is not root's"),
    ("world-writable, sticky", 0, 0o1777, "may be written by others"),
    ("group-writable", 0, 0o770, "may be written by others"),
]


def test_refused_folders(source, scratch):
    for name, owner, mode, words in REFUSED_FOLDERS:
        folder = os.path.join(scratch, name.replace(" ", "_").replace(",", ""))
        fake_pristine(folder)
        os.chown(folder, owner, 0)
        os.chmod(folder, mode)
        before = sorted(os.listdir(folder))
        done = run_check(source, folder, scratch)
        err = done.stderr.decode()
        check(done.returncode != 0, f"{name} folder: status {done.returncode}, expected a refusal")
        check(words in err, f"{name} folder: the refusal says {words!r}: {err!r}")
        check(sorted(os.listdir(folder)) == before, f"{name} folder: its contents changed")


def test_busy_mount_is_not_removed(source, scratch):
    folder = os.path.join(scratch, "private")
    os.mkdir(folder, 0o700)
    fake_pristine(folder)
    dev = os.path.join(folder, "run", "dev")
    os.makedirs(dev)
    subprocess.run(["mount", "-t", "tmpfs", "stands-for-dev", dev], check=True)
    sentinel = os.path.join(dev, "null")
    open(sentinel, "w", encoding="utf-8").close()
    # A process whose working folder is in the mount keeps it from being unmounted.
    holder = subprocess.Popen(["sleep", "60"], cwd=dev)
    try:
        done = run_check(source, folder, scratch)
        err = done.stderr.decode()
        check(done.returncode != 0, f"a busy mount in the tree: status {done.returncode}")
        check("still mounted" in err, f"the refusal names the mount: {err!r}")
        check(os.path.exists(sentinel), "what was mounted in the tree was removed")
    finally:
        holder.kill()
        holder.wait()
        subprocess.run(["umount", dev], check=False)


def main():
    source = sys.argv[1]
    if os.geteuid() != 0:
        print("not root: the check's folder guards are not tried")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as scratch:
        if not mount_works(scratch):
            print("mount is not allowed here: the check's folder guards are not tried")
            sys.exit(77)
        test_refused_folders(source, scratch)
        test_busy_mount_is_not_removed(source, scratch)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    print("all checks passed")


if __name__ == "__main__":
    main()

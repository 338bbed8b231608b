"""Debian's OpenSSH server on loopback, of a test's own: a host key and a user key made for it in
its folder, a port of its own, a configuration of its own (-f) that takes the user's keys from
that folder alone and lets only them in, started and stopped by the test. Nothing of the
machine's own server, its configuration or a user's files is read or changed; as root, only
the run-time folder the server's privilege separation needs is made when it is missing, as its
service does at boot.

`command(argv)` is the client's command line that runs argv on the server with a terminal
(ssh -tt), the server's key checked against the one made here."""

import getpass
import os
import shlex
import socket
import subprocess
import time

from processes import kill_group

SSHD = "/usr/sbin/sshd"
PRIVILEGE_SEPARATION_DIR = "/run/sshd"
START_TIMEOUT = 10.0
PORT_TRIES = 5


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5) as s:
            return s.recv(4).startswith(b"SSH")
    except OSError:
        return False


class SshServer:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.host_key = os.path.join(folder, "host_key")
        self.user_key = os.path.join(folder, "user_key")
        for key in (self.host_key, self.user_key):
            for stale in (key, key + ".pub"):
                if os.path.exists(stale):
                    os.remove(stale)
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key],
                           check=True, timeout=30)
        self.authorized_keys = os.path.join(folder, "authorized_keys")
        with open(self.user_key + ".pub") as public, open(self.authorized_keys, "w") as out:
            out.write(public.read())
        if os.geteuid() == 0:
            os.makedirs(PRIVILEGE_SEPARATION_DIR, mode=0o755, exist_ok=True)
        self.user = getpass.getuser()
        self.proc = None
        self.log = os.path.join(folder, "sshd.log")
        for _ in range(PORT_TRIES):
            self.port = _free_port()
            if self._start():
                break
        else:
            raise RuntimeError("sshd did not start:\n" + self._log_text())
        self.known_hosts = os.path.join(folder, "known_hosts")
        with open(self.host_key + ".pub") as public, open(self.known_hosts, "w") as out:
            out.write(f"[127.0.0.1]:{self.port} {public.read()}")

    def _config(self):
        path = os.path.join(self.folder, "sshd_config")
        with open(path, "w") as f:
            f.write("\n".join([
                f"Port {self.port}", "ListenAddress 127.0.0.1", f"HostKey {self.host_key}",
                f"AuthorizedKeysFile {self.authorized_keys}",
                # The test's folder may lie under one any user can write to (/tmp).
                "StrictModes no",
                f"PidFile {os.path.join(self.folder, 'sshd.pid')}",
                f"AllowUsers {self.user}", "PermitRootLogin prohibit-password",
                "PubkeyAuthentication yes", "PasswordAuthentication no",
                "KbdInteractiveAuthentication no", "UsePAM no", "PrintMotd no",
                "PrintLastLog no", "X11Forwarding no", "AllowTcpForwarding no",
                "LogLevel ERROR", ""]))
        return path

    def _start(self):
        log = open(self.log, "w")
        try:
            self.proc = subprocess.Popen([SSHD, "-D", "-e", "-f", self._config()],
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         start_new_session=True)
        finally:
            log.close()
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return False
            if _accepts(self.port):
                return True
            time.sleep(0.05)
        self.close()
        return False

    def _log_text(self):
        with open(self.log) as f:
            return f.read()[-2000:]

    def command(self, argv):
        """ssh's command line that runs argv (quoted for the remote shell) with a terminal."""
        return ["ssh", "-tt", "-F", "/dev/null", "-p", str(self.port), "-i", self.user_key,
                "-o", "IdentitiesOnly=yes", "-o", "IdentityAgent=none", "-o", "BatchMode=yes",
                "-o", "StrictHostKeyChecking=yes", "-o", f"UserKnownHostsFile={self.known_hosts}",
                "-o", "LogLevel=ERROR", f"{self.user}@127.0.0.1", shlex.join(argv)]

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            kill_group(self.proc, grace=5.0)

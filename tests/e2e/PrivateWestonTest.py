#!/usr/bin/env python3
"""scripts/with-private-weston.sh starts its command only once the compositor
takes clients. A stand-in compositor binds its socket and listens only a
while later, as a busy machine can make weston do; a client connecting as
soon as the script starts it must not be refused."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE_DIR = os.environ.get("KESTROVA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "with-private-weston.sh")

FAKE_WESTON = textwrap.dedent("""\
    #!{python}
    import os, socket, sys, time
    name = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--socket=")][0]
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(os.path.join(os.environ["XDG_RUNTIME_DIR"], name))
    time.sleep(1.0)
    s.listen(8)
    while True:
        s.accept()
    """)

CLIENT = ("import os, socket; s = socket.socket(socket.AF_UNIX); "
          "s.connect(os.path.join(os.environ['XDG_RUNTIME_DIR'], os.environ['WAYLAND_DISPLAY'])); print('connected')")


class PrivateWestonTest(unittest.TestCase):
    def test_the_command_starts_once_the_compositor_listens(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            fake = os.path.join(bin_dir, "weston")
            with open(fake, "w") as f:
                f.write(FAKE_WESTON.format(python=sys.executable))
            os.chmod(fake, 0o755)
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
            run = subprocess.run([SCRIPT, sys.executable, "-c", CLIENT], env=env, capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), "connected")


if __name__ == "__main__":
    unittest.main()

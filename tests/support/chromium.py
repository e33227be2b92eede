"""Headless Chromium (Debian's), driven through the DevTools protocol over a
pipe, so that no port is opened, with a fresh profile and nothing of its own
on the network: no background requests, no updates, no QUIC."""
import fcntl
import json
import os
import subprocess
import time


class Browser:
    def __init__(self, chromium, profile, size=(1280, 900)):
        to_browser = os.pipe()
        from_browser = os.pipe()
        # High numbers first, so that moving them to 3 and 4 clobbers nothing.
        read_end = fcntl.fcntl(to_browser[0], fcntl.F_DUPFD, 10)
        write_end = fcntl.fcntl(from_browser[1], fcntl.F_DUPFD, 10)

        def give_pipes():
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                f"--window-size={size[0]},{size[1]}", "about:blank"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=give_pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in (to_browser[0], from_browser[1], read_end, write_end):
            os.close(fd)
        self.out = os.fdopen(to_browser[1], "wb")
        self.inp = os.fdopen(from_browser[0], "rb")
        self.next_id = 0
        self.session = None
        self.requests = []  # Every URL a page of the browser asked for.

    def call(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        self.out.flush()
        while True:
            reply = json.loads(self.read_message())
            if reply.get("method") == "Network.requestWillBeSent":
                self.requests.append(reply["params"]["request"]["url"])
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply["result"]

    def read_message(self):
        data = bytearray()
        while True:
            chunk = self.inp.read(1)
            if not chunk:
                raise RuntimeError("Chromium closed the pipe")
            if chunk == b"\0":
                return data.decode()
            data += chunk

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(expression + ": " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if self.value(expression):
                    return
            except RuntimeError:
                pass  # no document yet
            time.sleep(0.025)
        raise RuntimeError("the page never came to: " + expression)

    def close(self):
        self.session = None
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        self.process.wait(timeout=30)

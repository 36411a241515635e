#!/usr/bin/python3
"""The example web page in headless Chromium against the real program.

The page is served by a small local HTTP server; the program runs with the
service on (its window on the X server this test runs under) and reads the
virtual card. Served as http://127.0.0.1:<port> the page is an allowed origin
and shows the holder; served as http://localhost:<port> it is not, and shows
the refusal.

    example_page_test.py PROGRAM VCARD EXAMPLES_DIR CARDS_DIR
"""
import functools
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PROGRAM, VCARD, EXAMPLES, CARDS = sys.argv[1:5]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class ExamplePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if subprocess.run(["pidof", "pcscd"], capture_output=True).returncode != 0:
            subprocess.run(["pcscd"], check=True)
        cls.folder = tempfile.TemporaryDirectory()
        cls.http_port = free_port()
        handler = functools.partial(QuietHandler, directory=EXAMPLES)
        cls.http = http.server.ThreadingHTTPServer(("127.0.0.1", cls.http_port), handler)
        threading.Thread(target=cls.http.serve_forever, daemon=True).start()

        cls.service_port = free_port()
        ini = os.path.join(cls.folder.name, "koraven.INI")
        with open(ini, "w", encoding="utf-8") as settings:
            settings.write(
                "[MAIN]\nAUTORUN=1\nPICTURE=1\n[CONFIG]\nPATH=%s\n"
                "[SERVICE]\nENABLED=1\nPORT=%d\nORIGINS=http://127.0.0.1:%d\n"
                % (cls.folder.name, cls.service_port, cls.http_port))
        cls.program = subprocess.Popen([PROGRAM, "--no-splash", "--ini", ini])
        if not wait_until(lambda: listening(cls.service_port)):
            cls.program.kill()
            raise RuntimeError("the program's service did not listen")

        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage"):
            options.add_argument(argument)
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.program.terminate()
        cls.program.wait(10)
        cls.http.shutdown()
        cls.folder.cleanup()

    def open_page(self, host):
        self.browser.get("http://%s:%d/index.html?port=%d"
                         % (host, self.http_port, self.service_port))

    def text(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_for_text(self, element_id, predicate):
        WebDriverWait(self.browser, 30).until(lambda _: predicate(self.text(element_id)))

    def test_an_allowed_page_shows_the_holder_and_photo(self):
        self.open_page("127.0.0.1")
        self.wait_for_text("status", lambda text: text.startswith("Connected to KORAVEN"))
        card = subprocess.Popen([VCARD, os.path.join(CARDS, "somchai.card")],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            self.wait_for_text("thaiName", lambda text: text == "นาย สมชาย ใจดี")
            self.assertEqual(self.text("englishName"), "Mr. Somchai Jaidee")
            self.assertEqual(self.text("citizenId"), "3409900123451")
            self.assertEqual(self.text("birthDate"), "1987-04-15")
            photo = self.browser.find_element(By.ID, "photo")
            self.assertGreater(
                self.browser.execute_script("return arguments[0].naturalWidth", photo), 0)
        finally:
            card.communicate(b"quit\n", timeout=10)

    def test_a_page_of_another_origin_shows_the_refusal(self):
        self.open_page("localhost")
        self.wait_for_text("status", lambda text: text.startswith("Refused"))
        self.assertEqual(self.text("status"), "Refused by KORAVEN: origin not allowed.")
        self.assertEqual(self.text("thaiName"), "")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

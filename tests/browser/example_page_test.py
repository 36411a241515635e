#!/usr/bin/python3
"""The example web page in headless Chromium against the real program.

The page is served by a small local HTTP server; the program runs with the
service on (its window on the X server this test runs under) and reads the
virtual card. Served as http://127.0.0.1:<port> the page is an allowed origin
and shows the holder; served as http://localhost:<port> it is not, and shows
the refusal with the origin to allow. The page tries again, a little later
each time, while the program is away.

    example_page_test.py PROGRAM VCARD EXAMPLES_DIR CARDS_DIR SCREENSHOT_DIR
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

PROGRAM, VCARD, EXAMPLES, CARDS, SCREENSHOTS = sys.argv[1:6]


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
        cls.ini = os.path.join(cls.folder.name, "koraven.INI")
        with open(cls.ini, "w", encoding="utf-8") as settings:
            settings.write(
                "[MAIN]\nAUTORUN=1\nPICTURE=1\n[CONFIG]\nPATH=%s\n"
                "[SERVICE]\nENABLED=1\nPORT=%d\nORIGINS=http://127.0.0.1:%d\n"
                % (cls.folder.name, cls.service_port, cls.http_port))
        cls.start_program()

        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage"):
            options.add_argument(argument)
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def start_program(cls):
        cls.program = subprocess.Popen([PROGRAM, "--no-splash", "--ini", cls.ini])
        if not wait_until(lambda: listening(cls.service_port)):
            cls.program.kill()
            raise RuntimeError("the program's service did not listen")

    @classmethod
    def stop_program(cls):
        cls.program.terminate()
        cls.program.wait(10)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.stop_program()
        cls.http.shutdown()
        cls.folder.cleanup()

    def open_page(self, host):
        self.browser.get("http://%s:%d/index.html?port=%d"
                         % (host, self.http_port, self.service_port))

    def text(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_for_text(self, element_id, predicate):
        WebDriverWait(self.browser, 30).until(lambda _: predicate(self.text(element_id)))

    def photo_shown(self):
        return self.browser.find_element(By.ID, "photo").is_displayed()

    def read_button_enabled(self):
        return self.browser.find_element(By.ID, "read").is_enabled()

    def test_an_allowed_page_shows_the_holder_and_photo(self):
        self.open_page("127.0.0.1")
        self.wait_for_text("status", lambda text: text.startswith("เชื่อมต่อ KORAVEN"))
        self.assertFalse(self.photo_shown(), "no empty picture box before a read")
        self.assertTrue(self.read_button_enabled())
        card = subprocess.Popen([VCARD, os.path.join(CARDS, "somchai.card")],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            self.wait_for_text("thaiName", lambda text: text == "นาย สมชาย ใจดี")
            self.assertEqual(self.text("englishName"), "Mr. Somchai Jaidee")
            self.assertEqual(self.text("citizenId"), "3409900123451")
            self.assertEqual(self.text("birthDate"), "1987-04-15")
            self.assertEqual(self.text("progress"), "อ่านบัตรเรียบร้อย")
            photo = self.browser.find_element(By.ID, "photo")
            self.assertTrue(self.photo_shown())
            self.assertGreater(
                self.browser.execute_script("return arguments[0].naturalWidth", photo), 0)
            os.makedirs(SCREENSHOTS, exist_ok=True)
            self.browser.set_window_size(900, 700)
            self.browser.save_screenshot(os.path.join(SCREENSHOTS, "example_page.png"))
        finally:
            card.communicate(b"quit\n", timeout=10)

    def test_a_refused_read_shows_the_services_words(self):
        self.open_page("127.0.0.1")
        WebDriverWait(self.browser, 30).until(lambda _: self.read_button_enabled())
        self.browser.find_element(By.ID, "read").click()
        self.wait_for_text("progress", lambda text: text.startswith("อ่านบัตรไม่สำเร็จ"))
        self.assertEqual(self.text("progress"),
                         "อ่านบัตรไม่สำเร็จ: A read is running, or no reader holds a card "
                         "ready to read.")

    def test_a_page_of_another_origin_shows_the_origin_to_allow(self):
        self.open_page("localhost")
        self.wait_for_text("status", lambda text: "ORIGINS" in text)
        self.assertIn("http://localhost:%d" % self.http_port, self.text("status"))
        self.assertFalse(self.read_button_enabled())
        self.assertEqual(self.text("thaiName"), "")

    def test_the_page_connects_again_when_the_program_comes_back(self):
        self.open_page("127.0.0.1")
        self.wait_for_text("status", lambda text: text.startswith("เชื่อมต่อ KORAVEN"))
        self.stop_program()
        try:
            self.wait_for_text("status", lambda text: "จะลองใหม่ใน" in text)
            self.assertFalse(self.read_button_enabled())
        finally:
            self.start_program()
        self.wait_for_text("status", lambda text: text.startswith("เชื่อมต่อ KORAVEN"))
        self.assertTrue(self.read_button_enabled())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

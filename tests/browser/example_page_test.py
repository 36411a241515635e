#!/usr/bin/python3
"""The example web page in headless Chromium against the real program.

The page is served by a small local HTTP server; the program runs with the
service on (its window on the X server this test runs under) and reads the
virtual card. Served as http://127.0.0.1:<port> the page is an allowed origin
and shows the holder; served as http://localhost:<port> it is not, and shows
the refusal with the origin to allow. The page tries again, a little later
each time, while the program is away.

    example_page_test.py PROGRAM VCARD WEB_DIR CARDS_DIR SCREENSHOT_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from page_harness import PageReading, Program, chromium, free_port, serve

PROGRAM, VCARD, WEB, CARDS, SCREENSHOTS = sys.argv[1:6]


class ExamplePage(unittest.TestCase, PageReading):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.http_port = serve(WEB)
        cls.program = Program(PROGRAM, cls.folder.name, free_port(),
                              ["http://127.0.0.1:%d" % cls.http_port])
        cls.program.start()
        cls.browser = chromium()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.program.stop()
        cls.folder.cleanup()

    def open_page(self, host):
        self.browser.get("http://%s:%d/index.html?port=%d"
                         % (host, self.http_port, self.program.port))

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

    def test_a_refused_read_is_told_in_thai(self):
        self.open_page("127.0.0.1")
        WebDriverWait(self.browser, 30).until(lambda _: self.read_button_enabled())
        self.browser.find_element(By.ID, "read").click()
        self.wait_for_text("progress", lambda text: text.startswith("อ่านบัตรไม่สำเร็จ"))
        self.assertEqual(self.text("progress"),
                         "อ่านบัตรไม่สำเร็จ: กำลังอ่านบัตรอยู่ "
                         "หรือไม่มีบัตรที่พร้อมอ่านในเครื่องอ่าน")

    def test_a_page_of_another_origin_shows_the_origin_to_allow(self):
        self.open_page("localhost")
        self.wait_for_text("status", lambda text: "ORIGINS" in text)
        self.assertIn("http://localhost:%d" % self.http_port, self.text("status"))
        self.assertFalse(self.read_button_enabled())
        self.assertEqual(self.text("thaiName"), "")

    def test_the_page_connects_again_when_the_program_comes_back(self):
        self.open_page("127.0.0.1")
        self.wait_for_text("status", lambda text: text.startswith("เชื่อมต่อ KORAVEN"))
        self.program.stop()
        try:
            self.wait_for_text("status", lambda text: "จะลองใหม่ใน" in text)
            self.assertFalse(self.read_button_enabled())
        finally:
            self.program.start()
        self.wait_for_text("status", lambda text: text.startswith("เชื่อมต่อ KORAVEN"))
        self.assertTrue(self.read_button_enabled())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

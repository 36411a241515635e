#!/usr/bin/python3
"""The example page served from addresses that Chromium guards the computer's
own addresses from (Local Network Access), against the real program.

The page servers all listen on 127.0.0.1; Chromium is told to take one https
and one http server as public addresses and another http server as a private
one, and to find every *.example name at 127.0.0.1. Each case checks the
words the page shows: what a clerk reads, and what they can do about it.

    public_page_test.py PROGRAM VCARD WEB_DIR CARDS_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.support.ui import WebDriverWait

from page_harness import (PageReading, Program, chromium, free_port, self_signed_certificate,
                          serve)

PROGRAM, VCARD, WEB, CARDS = sys.argv[1:5]

NOT_RUNNING = "ORIGINS"
PERMISSION_DENIED = "รีเซ็ตสิทธิ์ของเว็บไซต์นี้ (Reset permission)"
HTTP_BLOCKED = "เปิดหน้านี้ด้วย https"
FRAME_NOT_ALLOWED = 'allow="loopback-network"'
WAITING = "คลิก “Allow” (อนุญาต)"
CONNECTED = "เชื่อมต่อ KORAVEN"


class PagesOfOtherAddresses(unittest.TestCase, PageReading):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        certificate = self_signed_certificate(cls.folder.name)
        cls.public_https = serve(WEB, certificate)
        cls.public_http = serve(WEB)
        cls.private_http = serve(WEB)
        origins = ["https://%s.example:%d" % (name, cls.public_https)
                   for name in ("denied", "asking", "counter", "framed")]
        origins += ["http://counter.example:%d" % cls.public_http,
                    "http://intranet.example:%d" % cls.private_http]
        cls.program = Program(PROGRAM, cls.folder.name, free_port(), origins)
        cls.program.start()
        cls.browser = cls.chromium_with_addresses()

    @classmethod
    def chromium_with_addresses(cls, headless=True):
        return chromium(
            "--ignore-certificate-errors",
            "--host-resolver-rules=MAP *.example 127.0.0.1",
            "--ip-address-space-overrides=127.0.0.1:%d=public,127.0.0.1:%d=public,"
            "127.0.0.1:%d=private" % (cls.public_https, cls.public_http, cls.private_http),
            headless=headless)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.program.stop()
        cls.folder.cleanup()

    def page(self, origin, service_port=None):
        return "%s/index.html?port=%d" % (origin, service_port or self.program.port)

    def https_origin(self, name):
        return "https://%s.example:%d" % (name, self.public_https)

    def grant(self, origin):
        self.browser.execute_cdp_cmd("Browser.setPermission", {
            "permission": {"name": "loopback-network"}, "setting": "granted", "origin": origin})

    def status_after_trying(self, url):
        """The page's words once its first try has ended, in the page or in
        the frame of a /frame.html page."""
        self.browser.switch_to.default_content()
        self.browser.get(url)
        if "/frame.html" in url:
            self.browser.switch_to.frame(0)
        self.wait_for_text("status", lambda text: not text.startswith("กำลังเชื่อมต่อ"))
        return self.text("status")

    def test_an_https_page_whose_permission_is_refused_says_how_to_give_it(self):
        # Headless Chromium answers the browser's question with Block at once.
        status = self.status_after_trying(self.page(self.https_origin("denied")))
        self.assertIn(PERMISSION_DENIED, status)
        self.assertNotIn(NOT_RUNNING, status)
        self.assertFalse(self.read_button_enabled())

    def test_an_https_page_waiting_for_the_permission_says_where_to_click(self):
        # Chromium with a window asks, and waits for the answer.
        headless, self.browser = self.browser, self.chromium_with_addresses(headless=False)
        try:
            self.browser.get(self.page(self.https_origin("asking")))
            self.wait_for_text("status", lambda text: WAITING in text)
            self.assertFalse(self.read_button_enabled())
        finally:
            self.browser.quit()
            self.browser = headless

    def test_an_https_page_with_the_permission_shows_the_holder(self):
        origin = self.https_origin("counter")
        self.grant(origin)
        self.assertIn(CONNECTED, self.status_after_trying(self.page(origin)))
        card = subprocess.Popen([VCARD, os.path.join(CARDS, "somchai.card")],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            self.wait_for_text("thaiName", lambda text: text == "นาย สมชาย ใจดี")
            self.assertTrue(self.photo_shown())
        finally:
            card.communicate(b"quit\n", timeout=10)
        # The same page, with the program away: the words of a program that
        # is not running, not those of the browser's permission.
        status = self.status_after_trying(self.page(origin, service_port=free_port()))
        self.assertIn(NOT_RUNNING, status)
        self.assertNotIn(PERMISSION_DENIED, status)

    def test_an_http_page_of_a_public_address_is_told_to_use_https(self):
        status = self.status_after_trying(
            self.page("http://counter.example:%d" % self.public_http))
        self.assertIn(HTTP_BLOCKED, status)
        self.assertNotIn(NOT_RUNNING, status)

    def test_a_frame_of_another_origin_connects_only_with_allow(self):
        framed = self.page(self.https_origin("framed")).replace("?", "%3F").replace("=", "%3D")
        portal = self.https_origin("portal")
        self.grant(portal)
        status = self.status_after_trying("%s/frame.html?allow=1&src=%s" % (portal, framed))
        self.assertIn(CONNECTED, status)
        status = self.status_after_trying("%s/frame.html?src=%s"
                                          % (self.https_origin("hub"), framed))
        self.assertIn(FRAME_NOT_ALLOWED, status)
        self.assertFalse(self.read_button_enabled())

    def test_a_page_of_a_private_address_needs_nothing(self):
        status = self.status_after_trying(
            self.page("http://intranet.example:%d" % self.private_http))
        self.assertIn(CONNECTED, status)
        WebDriverWait(self.browser, 10).until(lambda _: self.read_button_enabled())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

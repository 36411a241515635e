"""What the browser tests share: web servers for the counter pages, the
program with its service on, and headless Chromium."""
import functools
import http.server
import os
import socket
import ssl
import subprocess
import tempfile
import threading
import time
from urllib.parse import parse_qs

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

START_PCSCD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                           "start-pcscd.sh")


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


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder, and /frame.html?src=URL[&allow=1]: a page that holds
    URL in an <iframe>, given allow="loopback-network" when asked."""

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path != "/frame.html":
            return super().do_GET()
        arguments = parse_qs(query)
        allow = ' allow="loopback-network"' if arguments.get("allow") else ""
        body = ('<!DOCTYPE html><meta charset="utf-8"><iframe src="%s"%s width="800" '
                'height="600"></iframe>' % (arguments["src"][0], allow)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def serve(directory, certificate=None):
    """Serves the folder on 127.0.0.1, over https with a (certificate, key)
    pair; returns the port. The server stops with the test process."""
    port = free_port()
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(PageHandler, directory=directory))
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return port


def self_signed_certificate(folder):
    certificate, key = os.path.join(folder, "page.pem"), os.path.join(folder, "page.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=counter.example", "-keyout", key, "-out", certificate],
                   check=True, capture_output=True)
    return certificate, key


class Program:
    """The program with its service on, its window on this test's X server."""

    def __init__(self, program, folder, service_port, origins):
        self.path = program
        self.port = service_port
        self.ini = os.path.join(folder, "koraven.INI")
        with open(self.ini, "w", encoding="utf-8") as settings:
            settings.write("[MAIN]\nAUTORUN=1\nPICTURE=1\n[CONFIG]\nPATH=%s\n"
                           "[SERVICE]\nENABLED=1\nPORT=%d\nORIGINS=%s\n"
                           % (folder, service_port, " ".join(origins)))
        self.process = None

    def start(self):
        subprocess.run(["bash", START_PCSCD], check=True)
        self.process = subprocess.Popen([self.path, "--no-splash", "--ini", self.ini])
        if not wait_until(lambda: listening(self.port)):
            self.stop()
            raise RuntimeError("the program's service did not listen")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def chromium(*arguments, headless=True):
    """Chromium, headless unless asked to show its window (and its
    questions) on this test's X server."""
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new",) * headless + ("--no-sandbox", "--disable-gpu",
                                                      "--disable-dev-shm-usage") + arguments:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class PageReading:
    """Reading the example page's words, in the page or frame in focus."""

    def text(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_for_text(self, element_id, predicate, seconds=30):
        WebDriverWait(self.browser, seconds).until(
            lambda _: predicate(self.text(element_id)))

    def read_button_enabled(self):
        return self.browser.find_element(By.ID, "read").is_enabled()

    def photo_shown(self):
        return self.browser.find_element(By.ID, "photo").is_displayed()

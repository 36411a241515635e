// KORAVEN's client for counter pages: connects to the local service, hands
// the page the service's messages as events, and says in a counter clerk's
// words why it cannot connect. No dependencies; include it with
// <script src="koraven-client.js"></script>.
//
//   const koraven = new KoravenClient({ port: 47811 });
//   koraven.addEventListener("state", (event) => show(event.detail.text));
//   koraven.addEventListener("read.completed", (event) => show(event.detail.card));
//   koraven.start();
//   button.onclick = () => koraven.read();
//
// See "The client script" in the service's documentation for every option,
// state and event.
"use strict";

(function (global) {
  // A browser guards the computer's own addresses from pages of public
  // addresses, and shows a refused connection to the page as code 1006, the
  // same as a program that is not running. What the page can still see tells
  // the cases apart.
  const permissionNames = ["loopback-network", "local-network-access"];

  async function permissionState() {
    if (!global.navigator || !navigator.permissions) {
      return "unknown";
    }
    for (const name of permissionNames) {
      try {
        return (await navigator.permissions.query({ name: name })).state;
      } catch (unknownName) {
        // An older or another browser: try the next name.
      }
    }
    return "unknown";
  }

  // False only in a frame that the browser knows the permission of and that
  // was not given it (the <iframe> lacks allow="loopback-network").
  function frameMayConnect() {
    const policy = global.document && document.featurePolicy;
    if (!policy || global.top === global) {
      return true;
    }
    const known = permissionNames.filter((name) => policy.features().includes(name));
    return known.length === 0 || known.some((name) => policy.allowsFeature(name));
  }

  // An address that no browser guards from the computer's own: this
  // computer, a private network, link-local. Names cannot be told apart.
  function isPrivateAddress(host) {
    const address = host.replace(/^\[|\]$/g, "").toLowerCase();
    const v4 = address.match(/^(\d+)\.(\d+)\.(\d+)\.(\d+)$/);
    if (v4) {
      const [a, b] = [Number(v4[1]), Number(v4[2])];
      return a === 10 || a === 127 || (a === 172 && b >= 16 && b <= 31) ||
             (a === 192 && b === 168) || (a === 169 && b === 254);
    }
    return address === "localhost" || address === "::1" || /^f[cd]/.test(address) ||
           /^fe[89ab]/.test(address);
  }

  function tokenFromAddress() {
    return new URLSearchParams(global.location ? location.hash.slice(1) : "").get("token");
  }

  const tokenAdvice = {
    "token needed": "KORAVEN ต้องการรหัส (TOKEN): เปิดหน้านี้ด้วย #token=... ต่อท้ายที่อยู่",
    "wrong token": "รหัส (TOKEN) ไม่ตรงกับที่ตั้งไว้ใน KORAVEN",
  };

  // The words of each state, in Thai; a page may replace any of them.
  const texts = {
    connecting: () => "กำลังเชื่อมต่อ KORAVEN …",
    connected: (hello) => "เชื่อมต่อ KORAVEN " + hello.programVersion + " แล้ว เครื่องอ่าน: " +
                          (hello.readers.join(", ") || "ไม่มี"),
    "waiting-for-permission": () =>
      "เบราว์เซอร์กำลังถามว่าจะให้หน้านี้เชื่อมต่อ KORAVEN หรือไม่: คลิก “Allow” (อนุญาต) " +
      "ที่คำถาม “Access other apps and services on this device” ใต้แถบที่อยู่",
    refused: (reason) => (tokenAdvice[reason] || "KORAVEN ปฏิเสธการเชื่อมต่อ") + " (" + reason + ")",
    lost: () => "การเชื่อมต่อกับ KORAVEN ขาดไป",
    unreachable: (origin) => "เชื่อมต่อ KORAVEN ไม่ได้: โปรแกรมไม่ได้เปิด ไม่ได้เปิดบริการ " +
                             "หรือยังไม่ได้เพิ่ม " + origin +
                             " ใน ORIGINS ของหมวด [SERVICE] ในไฟล์ตั้งค่า",
    "permission-denied": () =>
      "เบราว์เซอร์ไม่อนุญาตให้หน้านี้เชื่อมต่อ KORAVEN: คลิกไอคอนหน้าแถบที่อยู่ " +
      "แล้วรีเซ็ตสิทธิ์ของเว็บไซต์นี้ (Reset permission) แล้วโหลดหน้าใหม่ " +
      "หรือขอให้ผู้ดูแลระบบตั้งนโยบายของเบราว์เซอร์ตามคู่มือของ KORAVEN",
    "insecure-page": () =>
      "เบราว์เซอร์ไม่ให้หน้าเว็บ http จากที่อยู่สาธารณะเชื่อมต่อ KORAVEN: " +
      "เปิดหน้านี้ด้วย https หรือขอให้ผู้ดูแลระบบตั้งนโยบายของเบราว์เซอร์ตามคู่มือของ KORAVEN " +
      "(ถ้าหน้านี้มาจากเครือข่ายภายใน ให้ตรวจว่าเปิดโปรแกรม KORAVEN และบริการไว้แล้ว)",
    "frame-not-allowed": () =>
      "หน้านี้อยู่ในกรอบ (iframe) ที่ไม่ได้รับสิทธิ์เชื่อมต่อ KORAVEN: " +
      "ให้ผู้พัฒนาเว็บเพิ่ม allow=\"loopback-network\" ที่แท็ก <iframe> " +
      "หรือขอให้ผู้ดูแลระบบตั้งนโยบายของเบราว์เซอร์ตามคู่มือของ KORAVEN",
    retry: (seconds) => " จะลองใหม่ใน " + seconds + " วินาที",
  };

  class KoravenClient extends EventTarget {
    constructor(options = {}) {
      super();
      this.port = options.port || 47811;
      this.host = options.host || "127.0.0.1";
      this.token = options.token !== undefined ? options.token : tokenFromAddress();
      this.firstRetryMs = options.firstRetryMs || 1000;
      this.longestRetryMs = options.longestRetryMs || 30000;
      this.questionAfterMs = options.questionAfterMs || 1500;
      this.texts = Object.assign({}, texts, options.texts);
      this.state = "stopped";
      this.retryMs = this.firstRetryMs;
      this.socket = null;
      this.timers = [];
    }

    start() {
      this.stop();
      this.connect();
    }

    stop() {
      this.timers.forEach(clearTimeout);
      this.timers = [];
      if (this.socket) {
        const socket = this.socket;
        this.socket = null;
        socket.onclose = socket.onmessage = socket.onopen = null;
        socket.close();
      }
      this.state = "stopped";
    }

    // Asks for a read, as the program's read button does. False while not
    // connected.
    read() {
      return this.send({ type: "read" });
    }

    status() {
      return this.send({ type: "status" });
    }

    send(message) {
      if (this.state !== "connected") {
        return false;
      }
      this.socket.send(JSON.stringify(message));
      return true;
    }

    later(action, ms) {
      this.timers.push(setTimeout(action, ms));
    }

    setState(state, argument, retryMs) {
      this.state = state;
      let text = this.texts[state](argument);
      if (retryMs !== undefined) {
        text += this.texts.retry(Math.round(retryMs / 1000));
      }
      const detail = { state: state, text: text };
      if (state === "refused") {
        detail.reason = argument;
      }
      if (retryMs !== undefined) {
        detail.retryInSeconds = Math.round(retryMs / 1000);
      }
      this.dispatchEvent(new CustomEvent("state", { detail: detail }));
    }

    connect() {
      const socket = new WebSocket("ws://" + this.host + ":" + this.port + "/");
      this.socket = socket;
      const attempt = { greeted: false, refusal: null };
      // A retry keeps the last words up until it knows better.
      if (this.state === "stopped") {
        this.setState("connecting");
      }
      this.later(() => this.noticeQuestion(socket), this.questionAfterMs);
      socket.onopen = () => {
        if (this.token) {
          socket.send(JSON.stringify({ type: "token", token: this.token }));
        }
      };
      socket.onmessage = (event) => this.receive(JSON.parse(event.data), attempt);
      socket.onclose = () => this.closed(attempt);
    }

    // A socket still connecting after a while, with the permission not yet
    // given, is the browser's question waiting for the user.
    async noticeQuestion(socket) {
      if (socket !== this.socket || socket.readyState !== WebSocket.CONNECTING) {
        return;
      }
      if ((await permissionState()) === "prompt" && socket === this.socket &&
          socket.readyState === WebSocket.CONNECTING) {
        this.setState("waiting-for-permission");
      }
    }

    receive(message, attempt) {
      if (message.type === "hello") {
        attempt.greeted = true;
        this.retryMs = this.firstRetryMs;
        this.setState("connected", message);
      } else if (message.type === "refused") {
        attempt.refusal = message.reason;
        this.setState("refused", message.reason);
      }
      this.dispatchEvent(new CustomEvent(message.type, { detail: message }));
    }

    async closed(attempt) {
      this.socket = null;
      const retryMs = this.retryMs;
      this.retryMs = Math.min(this.retryMs * 2, this.longestRetryMs);
      // The program may be started again, its settings mended or the
      // permission given: try again, each time a little later.
      this.later(() => this.connect(), retryMs);
      if (attempt.refusal !== null) {
        return;
      }
      const state = attempt.greeted ? "lost" : await this.whyUnreachable();
      this.setState(state, location.origin, retryMs);
    }

    async whyUnreachable() {
      if (!frameMayConnect()) {
        return "frame-not-allowed";
      }
      if (!global.isSecureContext && !isPrivateAddress(location.hostname)) {
        return "insecure-page";
      }
      if (global.isSecureContext && (await permissionState()) === "denied") {
        return "permission-denied";
      }
      return "unreachable";
    }
  }

  global.KoravenClient = KoravenClient;
})(typeof window !== "undefined" ? window : globalThis);

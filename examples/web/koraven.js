// Connects to KORAVEN's local service and shows the card holder of each read.
// Page address: index.html?port=47811 (the service's PORT). With a TOKEN set
// in the service, give it after "#": index.html?port=47811#token=... The part
// after "#" never leaves the browser, so the token stays out of server logs,
// of the Referer header and of the history of the servers the page talks to.
"use strict";

const port = new URLSearchParams(location.search).get("port") || "47811";
const token = new URLSearchParams(location.hash.slice(1)).get("token");
const $ = (id) => document.getElementById(id);

const firstRetryMs = 1000;
const longestRetryMs = 30000;
let retryMs = firstRetryMs;

function setStatus(text, kind) {
  $("status").textContent = text;
  $("status").className = kind || "";
}

function showCard(card) {
  $("citizenId").textContent = card.citizenId + (card.cidValid ? "" : " (เลขตรวจสอบไม่ถูกต้อง)");
  $("thaiName").textContent = card.thaiFullName;
  $("englishName").textContent = card.englishFullName;
  $("birthDate").textContent = card.birthDateIso || card.birthDate;
  $("address").textContent = card.address;
  $("cardStatus").textContent = card.cardStatus;
  $("photo").hidden = !card.photo;
  $("photo").src = card.photo ? "data:image/jpeg;base64," + card.photo : "";
}

// The service's refusals in words a user can act on; the service's own
// reason follows in brackets.
function refusalText(reason) {
  const advice = {
    "token needed": "KORAVEN ต้องการรหัส (TOKEN): เปิดหน้านี้ด้วย #token=... ต่อท้ายที่อยู่",
    "wrong token": "รหัส (TOKEN) ไม่ตรงกับที่ตั้งไว้ใน KORAVEN",
  }[reason] || "KORAVEN ปฏิเสธการเชื่อมต่อ";
  return advice + " (" + reason + ")";
}

function connect() {
  const socket = new WebSocket("ws://127.0.0.1:" + port + "/");
  let greeted = false;
  let refusal = null;
  socket.onopen = () => {
    if (token) {
      socket.send(JSON.stringify({ type: "token", token: token }));
    }
  };
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    switch (message.type) {
      case "hello":
        greeted = true;
        retryMs = firstRetryMs;
        setStatus("เชื่อมต่อ KORAVEN " + message.programVersion + " แล้ว เครื่องอ่าน: " +
                  (message.readers.join(", ") || "ไม่มี"), "connected");
        $("read").disabled = false;
        break;
      case "refused":
        refusal = message.reason;
        setStatus(refusalText(message.reason), "refused");
        $("read").disabled = true;
        break;
      case "card.inserted":
        $("progress").textContent = "มีบัตรใน " + message.reader;
        break;
      case "card.removed":
        $("progress").textContent = "ไม่มีบัตร";
        break;
      case "read.progress":
        $("progress").textContent = (message.stage === "photo" ? "กำลังอ่านรูปถ่าย " : "กำลังอ่านข้อมูล ") +
                                    message.step + "/" + message.of;
        break;
      case "read.completed":
        $("progress").textContent = "อ่านบัตรเรียบร้อย";
        showCard(message.card);
        break;
      case "read.failed":
        $("progress").textContent = "อ่านบัตรไม่สำเร็จ: " + (message.message || message.reason);
        break;
    }
  };
  socket.onclose = () => {
    $("read").disabled = true;
    if (refusal === null) {
      setStatus((greeted ? "การเชื่อมต่อกับ KORAVEN ขาดไป" :
                           "เชื่อมต่อ KORAVEN ไม่ได้: โปรแกรมไม่ได้เปิด ไม่ได้เปิดบริการ " +
                           "หรือยังไม่ได้เพิ่ม " + location.origin +
                           " ใน ORIGINS ของหมวด [SERVICE] ในไฟล์ตั้งค่า") +
                " จะลองใหม่ใน " + Math.round(retryMs / 1000) + " วินาที", "refused");
    }
    // The program may be started again, or its settings mended: try again,
    // each time a little later.
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, longestRetryMs);
  };
  $("read").onclick = () => socket.send(JSON.stringify({ type: "read" }));
}

connect();

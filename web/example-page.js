// Shows the card holder of each read of KORAVEN, through koraven-client.js.
// Page address: index.html?port=47811 (the service's PORT). With a TOKEN set
// in the service, give it after "#": index.html?port=47811#token=... The part
// after "#" never leaves the browser, so the token stays out of server logs,
// of the Referer header and of the history of the servers the page talks to.
"use strict";

const $ = (id) => document.getElementById(id);
const koraven = new KoravenClient({
  port: new URLSearchParams(location.search).get("port") || 47811,
});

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

// Why a read failed, by the service's reason, in the clerk's words; the
// service's own message (English, for the program's log) only for a reason
// that this page does not know yet.
const failureWords = {
  incomplete: "อ่านข้อมูลได้ไม่ครบ กรุณาเสียบบัตรใหม่อีกครั้ง",
  "not a Thai ID card": "บัตรนี้ไม่ใช่บัตรประจำตัวประชาชน",
  refused: "กำลังอ่านบัตรอยู่ หรือไม่มีบัตรที่พร้อมอ่านในเครื่องอ่าน",
};

const progressWords = {
  "card.inserted": (message) => "มีบัตรใน " + message.reader,
  "card.removed": () => "ไม่มีบัตร",
  "read.progress": (message) =>
    (message.stage === "photo" ? "กำลังอ่านรูปถ่าย " : "กำลังอ่านข้อมูล ") + message.step + "/" +
    message.of,
  "read.completed": () => "อ่านบัตรเรียบร้อย",
  "read.failed": (message) =>
    "อ่านบัตรไม่สำเร็จ: " + (failureWords[message.reason] || message.message || message.reason),
};

koraven.addEventListener("state", (event) => {
  const state = event.detail.state;
  $("status").textContent = event.detail.text;
  $("status").className = { connected: "connected", connecting: "",
                            "waiting-for-permission": "waiting" }[state] ?? "refused";
  $("read").disabled = state !== "connected";
});
for (const [type, words] of Object.entries(progressWords)) {
  koraven.addEventListener(type, (event) => {
    $("progress").textContent = words(event.detail);
  });
}
koraven.addEventListener("read.completed", (event) => showCard(event.detail.card));
$("read").onclick = () => koraven.read();
koraven.start();

// Connects to KORAVEN's local service and shows the card holder of each read.
// Page parameters: ?port=47811 (the service's PORT) and &token=... (its TOKEN).
"use strict";

const parameters = new URLSearchParams(location.search);
const port = parameters.get("port") || "47811";
const token = parameters.get("token");
const url = "ws://127.0.0.1:" + port + "/" + (token ? "?token=" + encodeURIComponent(token) : "");
const $ = (id) => document.getElementById(id);

function setStatus(text, kind) {
  $("status").textContent = text;
  $("status").className = kind || "";
}

function showCard(card) {
  $("citizenId").textContent = card.citizenId + (card.cidValid ? "" : " (check digit wrong)");
  $("thaiName").textContent = card.thaiFullName;
  $("englishName").textContent = card.englishFullName;
  $("birthDate").textContent = card.birthDateIso || card.birthDate;
  $("address").textContent = card.address;
  $("cardStatus").textContent = card.cardStatus;
  $("photo").src = card.photo ? "data:image/jpeg;base64," + card.photo : "";
}

let refused = false;
let greeted = false;
const socket = new WebSocket(url);
socket.onmessage = (event) => {
  const message = JSON.parse(event.data);
  switch (message.type) {
    case "hello":
      greeted = true;
      setStatus("Connected to KORAVEN " + message.programVersion + ", readers: " +
                (message.readers.join(", ") || "none"), "connected");
      break;
    case "refused":
      refused = true;
      setStatus("Refused by KORAVEN: " + message.reason + ".", "refused");
      break;
    case "card.inserted":
      $("progress").textContent = "Card in " + message.reader;
      break;
    case "card.removed":
      $("progress").textContent = "No card";
      break;
    case "read.progress":
      $("progress").textContent = "Reading " + message.stage + " " + message.step + " of " + message.of;
      break;
    case "read.completed":
      $("progress").textContent = "Read";
      showCard(message.card);
      break;
    case "read.failed":
      $("progress").textContent = "Read failed: " + message.reason;
      break;
  }
};
socket.onclose = () => {
  if (!refused && !greeted) {
    setStatus("Refused or not reachable: KORAVEN is not running, its service is off, " +
              "or this page is not allowed to use it.", "refused");
  } else if (!refused) {
    setStatus("KORAVEN closed the connection.", "refused");
  }
};
$("read").onclick = () => socket.send(JSON.stringify({ type: "read" }));

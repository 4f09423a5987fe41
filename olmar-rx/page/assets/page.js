// The station page: the chart drawn as its lines arrive, the reception's
// state, the tuning strip and the gallery, all from the server's event
// stream (/events). The page only reads.
"use strict";

const $ = (id) => document.getElementById(id);

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The chart being received: its greys, one byte a pixel, kept to redraw it
// when the canvas grows.
const chart = {
  id: 0, width: 0, lines: 0, final: false, greys: new Uint8Array(0),
  canvas: $("chart"),

  begin(picture) {
    this.id = picture.id;
    this.width = picture.width;
    this.final = picture.final;
    this.lines = 0;
    this.greys = new Uint8Array(picture.width * Math.max(picture.lines, 64));
    this.canvas.width = Math.max(picture.width, 1);
    this.canvas.height = Math.max(picture.lines, 1);
  },

  draw(first, count) {
    if (count <= 0 || this.width <= 0) return;
    const image = new ImageData(this.width, count);
    const from = first * this.width;
    for (let i = 0; i < count * this.width; ++i) {
      const g = this.greys[from + i];
      image.data[4 * i] = g; image.data[4 * i + 1] = g; image.data[4 * i + 2] = g; image.data[4 * i + 3] = 255;
    }
    this.canvas.getContext("2d").putImageData(image, 0, first);
  },

  add(message) {
    if (message.id !== this.id || message.width !== this.width || message.first !== this.lines) return;
    const rows = bytesOf(message.greys);
    const needed = (message.first + message.count) * this.width;
    if (needed > this.greys.length) {
      const grown = new Uint8Array(Math.max(needed, this.greys.length * 2));
      grown.set(this.greys);
      this.greys = grown;
    }
    this.greys.set(rows.subarray(0, message.count * this.width), message.first * this.width);
    this.lines = message.first + message.count;
    // While lines arrive the canvas grows in steps of 128 lines (growing
    // clears it, so what came is drawn again).
    if (this.lines > this.canvas.height) {
      this.canvas.height = this.final ? this.lines : Math.ceil(this.lines / 128) * 128;
      this.draw(0, this.lines);
    } else {
      this.draw(message.first, message.count);
    }
  },
};

const stageWords = { waiting: "waiting for a start tone", "start tone": "start tone", phasing: "phasing",
  picture: "picture", stop: "stop tone" };

function signed(value, unit) {
  return (value > 0 ? "+" : value < 0 ? "−" : "±") + Math.abs(value).toFixed(0) + " " + unit;
}

function showState(state) {
  let words = stageWords[state.stage] || state.stage;
  if (state.stage === "picture" || state.stage === "stop") {
    words = (state.stage === "stop" ? "stop tone, " : "") + "picture line " + state.line +
      (state.expected > 0 ? " of about " + state.expected : "");
  }
  $("stage").textContent = words;
  $("stage").dataset.stage = state.stage;
  const receiving = state.stage !== "waiting";
  $("ioc").textContent = receiving ? (state.ioc ? String(state.ioc) : "none (torva's own)") : "–";
  $("lpm").textContent = state.lpm > 0 ? state.lpm.toFixed(0) : "–";
  $("tuning").textContent = state.lpm > 0 ? signed(state.tuning, "Hz") : "–";
  $("ppm").textContent = state.lpm > 0 ? signed(state.ppm, "ppm") : "–";
  const place = (id, hz) => { $(id).style.left = (100 * (hz - 1000) / 1800) + "%"; };
  const offset = state.lpm > 0 ? state.tuning : 0;
  place("mark-black", state.black + offset);
  place("mark-white", state.white + offset);
}

// The tuning strip: a waterfall, newest row on top.
function showSpectrum(spectrum) {
  $("level").textContent = spectrum.level.toFixed(0) + " dBFS";
  const canvas = $("waterfall");
  const columns = bytesOf(spectrum.columns);
  if (canvas.width !== columns.length) canvas.width = columns.length;
  const context = canvas.getContext("2d");
  context.drawImage(canvas, 0, 1);
  const row = new ImageData(columns.length, 1);
  for (let i = 0; i < columns.length; ++i) {
    const v = columns[i];
    row.data[4 * i] = Math.min(255, v * 1.6); row.data[4 * i + 1] = Math.max(0, v * 2 - 255);
    row.data[4 * i + 2] = Math.max(0, 255 - 2 * Math.abs(v - 96)); row.data[4 * i + 3] = 255;
  }
  context.putImageData(row, 0, 0);
}

function caption(entry) {
  const when = new Date(entry.time * 1000);
  const mode = (entry.ioc ? "IOC " + entry.ioc : "") + (entry.lpm > 0 ? ", " + entry.lpm.toFixed(0) + " lpm" : "");
  return when.toLocaleString() + (mode ? " · " + mode : "") + " · " + entry.width + " × " + entry.lines;
}

function openViewer(entry) {
  $("viewer-image").src = "/files/" + entry.name + ".png";
  $("viewer-image").alt = entry.name;
  $("viewer-caption").textContent = entry.name + ": " + caption(entry);
  $("viewer-png").href = "/files/" + entry.name + ".png";
  $("viewer-fax").href = "/files/" + entry.name + ".001";
  $("viewer").showModal();
}

function showGallery(entries) {
  const list = $("gallery");
  list.replaceChildren(...entries.map((entry) => {
    const item = document.createElement("li");
    item.dataset.name = entry.name;
    const image = document.createElement("img");
    image.loading = "lazy";
    image.alt = entry.name;
    image.src = "/files/" + entry.name + ".png";
    const text = document.createElement("p");
    text.textContent = caption(entry);
    item.append(image, text);
    item.addEventListener("click", () => openViewer(entry));
    return item;
  }));
  $("empty").hidden = entries.length > 0;
}

const events = new EventSource("/events");
events.addEventListener("picture", (e) => chart.begin(JSON.parse(e.data)));
events.addEventListener("lines", (e) => chart.add(JSON.parse(e.data)));
events.addEventListener("state", (e) => showState(JSON.parse(e.data)));
events.addEventListener("spectrum", (e) => showSpectrum(JSON.parse(e.data)));
events.addEventListener("gallery", (e) => showGallery(JSON.parse(e.data)));
events.addEventListener("error", () => { $("stage").textContent = "connection lost: trying again"; });

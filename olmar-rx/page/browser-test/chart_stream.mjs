// What the station page's browser test and its measurements share: the
// test chart, torva's transmission of it as a WAV stream, Chromium.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

// An 8-bit grey PNG: columns of steps, a frame, a ramp.
export function writeChart(file, width, height) {
  const rows = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; ++y) {
    rows[y * (width + 1)] = 0;
    for (let x = 0; x < width; ++x) {
      let v = (Math.floor(x / 25) + Math.floor(y / 10)) % 2 ? 255 : 0;
      if (y >= height * 2 / 3) v = Math.round((x * 255) / (width - 1));
      if (x < 4 || x >= width - 4) v = 0;
      rows[y * (width + 1) + 1 + x] = v;
    }
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;  // 8 bits, grey
  fs.writeFileSync(file, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), chunk("IHDR", ihdr),
    chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]));
}

// zlib's CRC-32 of PNG chunks (node's own zlib.crc32 is newer than some nodes).
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


// The chart made by kavrel in folder and sent by torva (with torvaArguments)
// into a WAV stream on its standard output: sizes 0xFFFFFFFF, as a pipe has them.
export function chartTransmission(buildDir, folder, torvaArguments, width = 300, height = 60) {
  writeChart(path.join(folder, "chart.png"), width, height);
  execFileSync(path.join(buildDir, "kavrel", "kavrel"), ["-6", "chart.png", "chart"], { cwd: folder, stdio: "ignore" });
  const sent = spawnSync(path.join(buildDir, "torva", "torva"), ["--send", "chart.001", "--rate", "11025",
    ...torvaArguments, "--audio", "-"], { cwd: folder, maxBuffer: 1 << 28 });
  if (sent.status !== 0) throw new Error("torva failed: " + sent.stderr);
  return sent.stdout;
}

// Chromium headless without its background connections (this machine has
// no network), and without its sandbox only when run as root, which it
// refuses otherwise.
export function chromiumArguments() {
  const root = process.getuid && process.getuid() === 0;
  return ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", ...(root ? ["--no-sandbox"] : [])];
}

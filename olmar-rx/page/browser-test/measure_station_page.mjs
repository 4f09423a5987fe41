// Measurements of the station page as whole processes (not a test; the
// README's station page section and the figures of its note come from here):
//   node measure_station_page.mjs BUILD_DIR SCRATCH_DIR firstview    the page's first view, 50 charts in the gallery
//   node measure_station_page.mjs BUILD_DIR SCRATCH_DIR cpu N S      receiver CPU, N pages open, S s of real time
//   node measure_station_page.mjs BUILD_DIR SCRATCH_DIR latency      lines event against the audio that gave it
//   node measure_station_page.mjs BUILD_DIR SCRATCH_DIR hours [plain]  memory over a 2-hour stream, fed at once
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { chartTransmission, chromiumArguments, findChromium, sleep, writeChart } from "./chart_stream.mjs";

const [buildDir, scratch] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const [mode, ...rest] = process.argv.slice(4);
const rate = 11025;
fs.rmSync(scratch, { recursive: true, force: true });
fs.mkdirSync(path.join(scratch, "out"), { recursive: true });

function startRx(serve = true) {
  const rx = spawn(path.join(buildDir, "olmar-rx", "olmar-rx"),
    ["--live", "-", ...(serve ? ["--serve", "127.0.0.1:0"] : []), "out/rx"], { cwd: scratch, stdio: ["pipe", "ignore", "pipe"] });
  rx.log = "";
  rx.stderr.on("data", (d) => { rx.log += d; });
  rx.write = (bytes) => new Promise((resolve) => (rx.stdin.write(bytes) ? resolve() : rx.stdin.once("drain", resolve)));
  return rx;
}
async function urlOf(rx) {
  for (;;) {
    const m = rx.log.match(/station page at (http:\S+)/);
    if (m) return m[1];
    await sleep(20);
  }
}
const cpuSeconds = (pid) => {
  const f = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(f[11]) + Number(f[12])) / 100;
};
const memory = (pid) => {
  const s = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  return { rssKiB: Number(s.match(/VmRSS:\s+(\d+)/)[1]), peakKiB: Number(s.match(/VmHWM:\s+(\d+)/)[1]) };
};
const launch = () => puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArguments() });
// The stream at real time, in tenths of a second; calls each(n) after piece n.
async function paced(rx, wav, each = () => {}) {
  const piece = (rate * 2) / 10, started = Date.now();
  for (let at = 0, n = 0; at < wav.length; at += piece, ++n) {
    const due = started + n * 100;
    if (due > Date.now()) await sleep(due - Date.now());
    rx.stdin.write(wav.subarray(at, at + piece));
    if (each(n) === false) break;
  }
}

if (mode === "firstview") {
  writeChart(path.join(scratch, "big.png"), 1809, 1200);
  execFileSync(path.join(buildDir, "kavrel", "kavrel"), ["-6", "-m576", "big.png", "big"], { cwd: scratch, stdio: "ignore" });
  for (let i = 0; i < 50; ++i)
    for (const ext of ["png", "001"]) fs.copyFileSync(path.join(scratch, `big.${ext}`), path.join(scratch, "out", `chart-${i}.${ext}`));
  const rx = startRx();
  const url = await urlOf(rx);
  const browser = await launch();
  for (let n = 0; n < 5; ++n) {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    const started = Date.now();
    await page.goto(url, { waitUntil: "domcontentloaded" });
    const html = Date.now() - started;
    await page.waitForFunction(() => document.querySelectorAll(".gallery li").length === 50);
    const gallery = Date.now() - started;
    await page.waitForFunction(() => [...document.querySelectorAll(".gallery img")].slice(0, 4).every((i) => i.complete));
    console.log(JSON.stringify({ html, gallery, firstThumbnails: Date.now() - started }));
    await page.close();
  }
  await browser.close();
  rx.kill("SIGINT");
}

if (mode === "cpu") {
  const [clients, seconds] = [Number(rest[0] || 0), Number(rest[1] || 60)];
  const wav = chartTransmission(buildDir, scratch, ["--mode", "wefax576"], 800, 600);
  const rx = startRx();
  const url = await urlOf(rx);
  const browser = clients ? await launch() : null;
  for (let i = 0; i < clients; ++i) await (await browser.newPage()).goto(url);
  let from = null;
  await paced(rx, wav, (n) => {
    if (n === 200) from = { cpu: cpuSeconds(rx.pid), at: Date.now() };  // 20 s in: the picture under way
    return n < 200 + seconds * 10;
  });
  const wall = (Date.now() - from.at) / 1000;
  console.log(JSON.stringify({ clients, seconds: wall, cpuPercent: (100 * (cpuSeconds(rx.pid) - from.cpu)) / wall, ...memory(rx.pid) }));
  if (browser) await browser.close();
  rx.kill("SIGINT");
}

if (mode === "latency") {
  const wav = chartTransmission(buildDir, scratch, ["--mode", "wefax288", "--lpm", "240"]);
  const rx = startRx();
  const browser = await launch();
  const page = await browser.newPage();
  await page.goto(await urlOf(rx));
  await page.evaluate(() => {
    window.arrivals = [];
    new EventSource("/events").addEventListener("lines", () => window.arrivals.push(Date.now()));
  });
  const writes = [];
  await paced(rx, wav, () => { writes.push(Date.now()); });
  await sleep(1000);
  const delays = (await page.evaluate(() => window.arrivals))
    .map((t) => t - Math.max(...writes.filter((w) => w <= t))).sort((a, b) => a - b);
  console.log(JSON.stringify({ linesEvents: delays.length, medianMs: delays[delays.length >> 1],
    p95Ms: delays[Math.floor(delays.length * 0.95)], maxMs: delays[delays.length - 1] }));
  await browser.close();
  rx.kill("SIGINT");
}

if (mode === "hours") {
  // Transmissions with 20 s of quiet after each, two hours of them, as fast
  // as the receiver takes them; one client reading, one that never reads.
  const serve = rest[0] !== "plain";
  const wav = chartTransmission(buildDir, scratch, ["--mode", "wefax576"]);
  const rx = startRx(serve);
  let reader = null, stalled = null;
  if (serve) {
    const url = await urlOf(rx);
    reader = spawn("curl", ["-s", "-N", url + "events", "-o", "/dev/null"]);
    stalled = net.connect(Number(url.match(/:(\d+)\//)[1]), "127.0.0.1", () => stalled.write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n"));
    stalled.pause();
  }
  const body = wav.subarray(44), quiet = Buffer.alloc(rate * 2 * 20);
  await rx.write(wav.subarray(0, 44));
  const samples = [];
  let seconds = 0;
  for (let n = 1; seconds < 7200; ++n) {
    await rx.write(body);
    await rx.write(quiet);
    seconds += body.length / 2 / rate + 20;
    if (n % 10 === 0) samples.push({ streamMinutes: Math.round(seconds / 60), ...memory(rx.pid) });
  }
  rx.stdin.end();
  const status = await new Promise((resolve) => rx.on("exit", resolve));
  console.log(JSON.stringify({ serve, streamSeconds: Math.round(seconds), status,
    pictures: fs.readdirSync(path.join(scratch, "out")).filter((f) => f.endsWith(".png")).length, samples }));
  if (reader) reader.kill();
  if (stalled) stalled.destroy();
}

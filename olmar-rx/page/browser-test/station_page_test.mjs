// The station page end to end in a real browser: torva's rendering of a
// test chart is paced into `olmar-rx --live - --serve 127.0.0.1:0` on its
// standard input; headless Chromium opens the page and sees the lines
// arrive while the stream runs, the mode found, the chart in the gallery
// after the stop tone, and the chart drawn on the page equal to the PNG
// written (pixel values read back from the page's canvas).
//
//   node station_page_test.mjs BUILD_DIR SCRATCH_DIR
// Exit 0 passed, 1 failed, 77 skipped (no Chromium or no puppeteer-core,
// outside CI only). STATION_PAGE_PACE sets how many times real time the
// stream is fed (default 4); STATION_PAGE_SCREENSHOT names a PNG for the
// page as a phone shows it while the chart arrives.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { findChromium, chartTransmission, chromiumArguments, sleep } from "./chart_stream.mjs";

const [buildDir, scratch] = process.argv.slice(2).map((p) => path.resolve(p));
const pace = Number(process.env.STATION_PAGE_PACE || 4);
const rate = 11025;

function skipOrFail(reason) {
  if (process.env.CI) {
    console.error(`station page test: ${reason} (needed in CI: tools/install-deps installs it)`);
    process.exit(1);
  }
  console.log(`station page test skipped: ${reason}`);
  process.exit(77);
}

async function waitFor(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const chromium = findChromium();
if (!chromium) skipOrFail("no chromium on PATH");
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  skipOrFail("puppeteer-core is not installed (npm ci in olmar-rx/page/browser-test)");
}

fs.rmSync(scratch, { recursive: true, force: true });
const out = path.join(scratch, "out");
fs.mkdirSync(out, { recursive: true });
const tool = (folder, name) => path.join(buildDir, folder, name);

// The test chart as torva sends it (IOC 288 at 240 lines per minute), as
// a WAV stream of unknown length, the way a pipe carries it, then quiet for
// the receiver to see the stop tone end while the stream still runs.
const stream = Buffer.concat([chartTransmission(buildDir, scratch, ["--mode", "wefax288", "--lpm", "240"]),
  Buffer.alloc(rate * 2 * 8)]);

// A chart already in the folder from an earlier run.
fs.copyFileSync(path.join(scratch, "chart.png"), path.join(out, "earlier.png"));
fs.copyFileSync(path.join(scratch, "chart.001"), path.join(out, "earlier.001"));

const receiver = spawn(tool("olmar-rx", "olmar-rx"), ["--live", "-", "--serve", "127.0.0.1:0", "out/rx"],
  { cwd: scratch, stdio: ["pipe", "ignore", "pipe"] });
let log = "";
receiver.stderr.on("data", (data) => { log += data; });
const exited = new Promise((resolve) => receiver.on("exit", (code) => resolve(code)));
const url = await waitFor("the station page's address", () => (log.match(/station page at (http:\S+)/) || [])[1], 10);

const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: chromiumArguments() });
let failed = false;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  failed ||= !ok;
};
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });  // a phone
  const opened = Date.now();
  await page.goto(url, { waitUntil: "load" });
  console.log(`first view: ${Date.now() - opened} ms`);
  await waitFor("the gallery of the folder", () => page.$('li[data-name="earlier"]'), 10);
  check((await page.$eval("#stage", (e) => e.textContent)).includes("waiting"), "the page waits for a start tone");

  // The stream at its pace, in pieces of a tenth of a second (of the stream).
  const piece = Math.round((rate * 2) / 10);
  const fedAt = [];
  const feeding = (async () => {
    const started = Date.now();
    for (let at = 0, n = 0; at < stream.length; at += piece, ++n) {
      const due = started + (n * 100) / pace;
      if (due > Date.now()) await sleep(due - Date.now());
      receiver.stdin.write(stream.subarray(at, at + piece));
      fedAt.push(Date.now());
    }
    receiver.stdin.end();
  })();

  // Lines while the stream runs.
  const seen = [];
  let state = null;
  let streamDone = false;
  let shot = false;
  feeding.then(() => { streamDone = true; });
  while (!streamDone) {
    const now = await page.evaluate(() => ({ lines: chart.final ? -1 : chart.lines,
      stage: document.getElementById("stage").textContent, ioc: document.getElementById("ioc").textContent,
      lpm: document.getElementById("lpm").textContent }));
    if (now.lines > 0) seen.push(now.lines);
    if (now.lines > 0 && !state) state = now;
    if (now.lines > 40 && process.env.STATION_PAGE_SCREENSHOT && !shot) {
      shot = true;
      await page.screenshot({ path: process.env.STATION_PAGE_SCREENSHOT });
    }
    if (await page.$('li[data-name="rx-1"]')) break;
    await sleep(50);
  }
  check(seen.length >= 3 && seen[seen.length - 1] > seen[0], `lines appear as the stream runs (${seen[0]} … ${seen[seen.length - 1]})`);
  check(state && state.stage.includes("picture line") && state.ioc === "288" && state.lpm === "240",
    `the state shows the mode found (${state && `${state.stage}, IOC ${state.ioc}, ${state.lpm} lpm`})`);

  await waitFor("the chart in the gallery", () => page.$('li[data-name="rx-1"]'), 30);
  const order = await page.$$eval(".gallery li", (items) => items.map((i) => i.dataset.name));
  check(order[0] === "rx-1" && order.includes("earlier"), `the gallery, newest first: ${order.join(", ")}`);
  await waitFor("the written chart on the page", () => page.evaluate(() => chart.final), 10);

  // The chart on the page against the PNG written, pixel by pixel.
  const png = fs.readFileSync(path.join(out, "rx-1.png"));
  const compared = await page.evaluate(async (pngBase64) => {
    const image = new Image();
    image.src = "data:image/png;base64," + pngBase64;
    await image.decode();
    const canvas = document.getElementById("chart");
    const reference = new OffscreenCanvas(image.width, image.height).getContext("2d");
    reference.drawImage(image, 0, 0);
    const want = reference.getImageData(0, 0, image.width, image.height).data;
    if (canvas.width !== image.width || canvas.height !== image.height)
      return { size: `${canvas.width} x ${canvas.height} against ${image.width} x ${image.height}` };
    const got = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; ++i) differing += got[i] !== want[i];
    return { size: `${image.width} x ${image.height}`, differing };
  }, png.toString("base64"));
  check(compared.differing === 0, `the chart on the page equals rx-1.png (${compared.size}, ${compared.differing} values differ)`);

  // The viewer offers the chart whole and both files.
  await page.click('li[data-name="rx-1"]');
  const links = await page.$eval("#viewer", (v) => v.open && [v.querySelector("#viewer-png").getAttribute("href"),
    v.querySelector("#viewer-fax").getAttribute("href")]);
  check(links && links[0] === "/files/rx-1.png" && links[1] === "/files/rx-1.001", "a click shows the chart and offers its PNG and .001");
  await feeding;
} finally {
  await browser.close();
}
const status = await exited;
check(status === 0, `olmar-rx ended with status ${status}`);
if (failed) console.log(log);
process.exit(failed ? 1 : 0);

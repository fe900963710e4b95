// Tilequill's browser tests: the page in Debian's Chromium, headless, driven by puppeteer-core.
// run.sh serves the page and the content server and passes their addresses. Each test prints a
// line; the last line is "N passed, N failed". Screenshots go to <scratch>/shots/ (TQ_WEB_KEEP=1
// keeps them).
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const argv = process.argv.slice(2);
const opt = (name, fallback = '') => {
  const i = argv.indexOf('--' + name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
};
const PAGE = opt('page');
const SERVER = opt('server');
const SERVER_LOG = opt('server-log');
const REFERENCE = opt('reference');
const SCRATCH = opt('scratch', process.env.TQ_WEB_SCRATCH || fs.mkdtempSync(path.join(os.tmpdir(), 'tilequill-web-')));
const ONLY = opt('only');
const SHOTS = path.join(SCRATCH, 'shots');
fs.mkdirSync(SHOTS, { recursive: true });
// The page's picture: 480 by 640 points, the design's 3:4 shape at 0.625 of its 768 by 1024.
const VIEW = { width: 480, height: 640 };
const K = VIEW.width / 768;
// A point of the design (origin top left, y down, 768 by 1024) in the page.
const at = (x, y) => ({ x: x * K, y: y * K });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the browser -------------------------------------------------------------------------------

// Software WebGL: headless without a GPU draws through SwiftShader, which this Chromium only
// allows when asked.
function chromiumArgs(profile, extra = []) {
  const args = ['--headless=new', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-extensions',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--autoplay-policy=no-user-gesture-required', '--user-data-dir=' + profile, ...extra];
  // Chromium's sandbox refuses to run as root; only then is it switched off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

async function launch(profile, extra) {
  try {
    return await puppeteer.launch({ executablePath: process.env.TQ_CHROMIUM || '/usr/bin/chromium', headless: true,
                                    args: chromiumArgs(profile, extra), defaultViewport: VIEW,
                                    protocolTimeout: 60000, timeout: 30000 });
  } catch (e) {
    throw new Error('the browser cannot start: ' + e.message.split('\n')[0]);
  }
}

// A page of the game, its console kept, loaded from the page server with these parameters.
async function openGame(browser, query = {}, { before } = {}) {
  const page = await browser.newPage();
  await page.setViewport(VIEW);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  if (before) await page.evaluateOnNewDocument(before);
  const q = new URLSearchParams({ nosw: '1', log: 'info', ...query });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const net = { bytes: 0 };
  cdp.on('Network.loadingFinished', (e) => { net.bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(PAGE + '?' + q.toString(), { waitUntil: 'domcontentloaded' });
  return { page, lines, cdp, net, t0 };
}

async function events(page) {
  return page.evaluate(() => (window.tqEvents || []).map((e) => e.what + (e.detail ? ': ' + e.detail : '')));
}

async function waitFor(what, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await sleep(200);
  }
  throw new Error('timed out waiting for ' + what);
}

async function waitForEvent(page, name, timeoutMs = 30000) {
  return waitFor('the page event "' + name + '" (saw: ' + (await events(page)).join(', ') + ')',
                 async () => (await events(page)).some((e) => e === name || e.startsWith(name + ':')), timeoutMs);
}

const logHas = (g, text) => g.lines.some((l) => l.includes(text));

// --- pictures ----------------------------------------------------------------------------------

let comparer; // a blank page of its own that decodes and compares pictures

async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (name) fs.writeFileSync(path.join(SHOTS, name + '.png'), png);
  return png;
}

// Mean difference (0 to 255) of two pictures over a 24 by 32 grid of block averages: animations
// and the GPU's rounding move it a little, another screen a lot.
async function difference(a, b) {
  return comparer.evaluate(async (a, b) => {
    const load = (src) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => bad(new Error('not a picture'));
      img.src = src;
    });
    const grid = async (src) => {
      const img = await load(src);
      const c = document.createElement('canvas');
      c.width = 24; c.height = 32;
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, 0, 0, 24, 32);
      return g.getImageData(0, 0, 24, 32).data;
    };
    const [x, y] = await Promise.all([grid(a), grid(b)]);
    let sum = 0, n = 0;
    for (let i = 0; i < x.length; i += 4) {
      for (let k = 0; k < 3; ++k) sum += Math.abs(x[i + k] - y[i + k]);
      n += 3;
    }
    return sum / n;
  }, 'data:image/png;base64,' + a.toString('base64'), 'data:image/png;base64,' + b.toString('base64'));
}

async function waitForPicture(page, reference, what, limit = 12, timeoutMs = 30000) {
  let best = 1e9;
  try {
    return await waitFor(what, async () => {
      const d = await difference(await shot(page), reference);
      best = Math.min(best, d);
      return d < limit ? d + 0.001 : 0;
    }, timeoutMs);
  } catch (e) {
    await shot(page, 'failed-' + what.replace(/\W+/g, '-'));
    throw new Error(e.message + ' (closest: ' + best.toFixed(1) + ')');
  }
}

// Until the picture has moved away from before by more than limit and then holds still.
async function waitForChange(page, before, what, limit = 8, timeoutMs = 20000) {
  let prev = null;
  return waitFor(what, async () => {
    const now = await shot(page);
    const moved = (await difference(now, before)) > limit;
    const still = prev && (await difference(now, prev)) < 2.5;
    prev = now;
    return moved && still ? now : null;
  }, timeoutMs);
}

// --- input -------------------------------------------------------------------------------------

async function tap(page, p) {
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await sleep(80);
  await page.mouse.up();
}

// A finger: touchstart, moves to the end point, touchend (the browser's own touch events).
async function swipeByTouch(g, from, to) {
  const send = (type, p) => g.cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [] });
  await send('touchStart', from);
  for (let i = 1; i <= 4; ++i) {
    await sleep(30);
    await send('touchMove', { x: from.x + ((to.x - from.x) * i) / 4, y: from.y + ((to.y - from.y) * i) / 4 });
  }
  await sleep(30);
  await send('touchEnd');
}

export { launch, openGame, events, waitFor, waitForEvent, shot, difference, waitForPicture, waitForChange, tap,
         swipeByTouch, at, sleep, logHas, PAGE, SERVER, SERVER_LOG, REFERENCE, SCRATCH, SHOTS, ONLY, VIEW };
export function setComparer(p) { comparer = p; }

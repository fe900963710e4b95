// Figures for the README (not a test): bytes and time until the menu shows and is playable, on loopback as it is
// and at a throttled 10 Mbit/s; the page's CPU (Chromium's renderer and GPU processes) on the menu
// and on the game screen, each left alone for 10 s. Same arguments as browser_test.mjs.
import fs from 'node:fs';
import path from 'node:path';
import * as T from './lib.mjs';

const menuRef = fs.readFileSync(path.join(T.REFERENCE, 'menu.png'));
const browser = await T.launch(path.join(T.SCRATCH, 'profile-measure'));
T.setComparer(await browser.newPage());
const sysinfo = await browser.target().createCDPSession();

async function pageCpu() {
  const { processInfo } = await sysinfo.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer' || p.type === 'GPU').reduce((s, p) => s + p.cpuTime, 0);
}
async function cpuOver(seconds) {
  const a = await pageCpu();
  await T.sleep(seconds * 1000);
  return ((await pageCpu()) - a) / seconds;
}

for (const [label, mbit] of [['loopback', 0], ['10 Mbit/s', 10]]) {
  const context = await browser.createBrowserContext();
  const g = await T.openGame(context, {});
  if (mbit) {
    await g.cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20,
      downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: (mbit * 1e6) / 8 });
    await g.page.reload({ waitUntil: 'domcontentloaded' });
    g.net.bytes = 0;
    g.t0 = Date.now();
  }
  await T.waitForEvent(g.page, 'running', 120000);
  const startBytes = g.net.bytes, startAt = Date.now() - g.t0;
  // The menu is up (its PLAY can be pressed) when the game says so; its picture settles when its
  // opening animation has played.
  await T.waitFor('the menu screen', async () => (await T.events(g.page)).some((e) => e.startsWith('screen: menu;')), 120000);
  const upBytes = g.net.bytes, upAt = Date.now() - g.t0;
  // Playable: and the package PLAY waits for is in (at once when it came first).
  await T.waitForEvent(g.page, 'content: screens', 120000);
  const playBytes = Math.max(upBytes, g.net.bytes), playAt = Math.max(upAt, Date.now() - g.t0);
  await T.waitForPicture(g.page, menuRef, 'the menu', 12, 120000);
  const menuBytes = g.net.bytes, menuAt = Date.now() - g.t0;
  let listAt = 0;
  if (mbit) {
    // And a press then opens the category list (the press at once, the list when it has drawn).
    const before = await T.shot(g.page);
    const t = Date.now();
    await T.tap(g.page, T.at(384, 448));
    await T.waitForChange(g.page, before, 'the category list', 8, 30000);
    listAt = Date.now() - t;
  }
  await T.waitForEvent(g.page, 'content: all', 120000);
  const allAt = Date.now() - g.t0;
  console.log(`${label}: logo after ${(startAt / 1000).toFixed(1)} s and ${(startBytes / 1e6).toFixed(2)} MB; ` +
              `menu up after ${(upAt / 1000).toFixed(1)} s and ${(upBytes / 1e6).toFixed(2)} MB; ` +
              `menu playable after ${(playAt / 1000).toFixed(1)} s and ${(playBytes / 1e6).toFixed(2)} MB; ` +
              `its picture settled after ${(menuAt / 1000).toFixed(1)} s and ${(menuBytes / 1e6).toFixed(2)} MB` +
              (listAt ? ` (a press then showed the category list ${(listAt / 1000).toFixed(1)} s later)` : '') + '; ' +
              `all content after ${(allAt / 1000).toFixed(1)} s and ${(g.net.bytes / 1e6).toFixed(2)} MB`);
  if (!mbit) {
    await T.sleep(4000);
    console.log(`cpu on the menu, its idle animations at the slow rate: ${(100 * (await cpuOver(10))).toFixed(1)} % of a core`);
    await T.sleep(8000);
    console.log(`cpu on the menu, asleep (20 s after the last input): ${(100 * (await cpuOver(10))).toFixed(1)} % of a core`);
    // The game screen: PLAY, the first category (opened for coins), level 1.
    await T.tap(g.page, T.at(384, 448)); await T.sleep(1500);
    await T.tap(g.page, T.at(240, 224)); await T.sleep(1200);
    await T.tap(g.page, T.at(485, 682)); await T.sleep(1200);
    await T.tap(g.page, T.at(240, 224)); await T.sleep(2500);
    await T.tap(g.page, T.at(82, 854)); await T.sleep(1500);
    await T.tap(g.page, T.at(384, 677)); await T.sleep(5000);
    await T.shot(g.page, 'measure-game');
    console.log(`cpu on the game screen, the first lesson's hand moving: ${(100 * (await cpuOver(10))).toFixed(1)} % of a core`);
    // Playing: a swap by touch every second (the lesson's one, then tries on the board).
    const a = await pageCpu();
    for (let i = 0; i < 10; ++i) {
      await T.swipeByTouch(g, T.at(132, 386), T.at(132, 302));
      await T.sleep(850);
    }
    console.log(`cpu while playing (a swipe a second): ${(100 * ((await pageCpu()) - a) / 10).toFixed(1)} % of a core`);
    await T.sleep(22000);
    console.log(`cpu on the game screen, asleep: ${(100 * (await cpuOver(10))).toFixed(1)} % of a core`);
    await g.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await T.sleep(500);
    console.log(`cpu with the page hidden: ${(100 * (await cpuOver(10))).toFixed(1)} % of a core`);
  }
  await context.close();
}
await browser.close();

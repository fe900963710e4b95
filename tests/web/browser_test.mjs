// Tilequill's browser tests (run.sh starts the servers and passes their addresses): the page in
// Debian's Chromium, headless, driven by puppeteer-core, by pointer and touch events as a player
// would. One browser with a kept profile plays the main way (menu, PLAY, a category, its map, a
// level, a swap by touch, hidden and shown, a reload); fresh browser contexts try the servers that
// are down or never answer, refused storage, a browser without WebGL and a second tab. Prints a
// line per test and "N passed, N failed" last; exit code 1 when any failed.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import * as T from './lib.mjs';

const results = [];
async function test(name, fn) {
  if (T.ONLY && !name.includes(T.ONLY)) return;
  const t0 = Date.now();
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
function check(ok, what) {
  if (!ok) throw new Error(what);
}

const menuRef = fs.readFileSync(path.join(T.REFERENCE, 'menu.png'));
// Design points (768 by 1024, from the top left) of what the tests press.
const PLAY = T.at(384, 448);
const CATEGORY_1 = T.at(240, 224);
const UNLOCK = T.at(485, 682);
const LEVEL_1 = T.at(82, 854);
const POPUP_PLAY = T.at(384, 677);
const cell = (c, r) => T.at(48 + 84 * c, 134 + 84 * r);

async function savedGame(page) {
  return page.evaluate(() => {
    try {
      const bytes = Module.FS.readFile('/tilequill/tquill1.dat');
      let s = '';
      for (const b of bytes) s += String.fromCharCode(b);
      return btoa(s);
    } catch (e) {
      return null;
    }
  });
}
// What the browser's storage holds for the documents folder (the IndexedDB of the folder's mount).
async function storedFiles(page) {
  return page.evaluate(() => new Promise((ok) => {
    const req = indexedDB.open('/tilequill');
    req.onerror = () => ok([]);
    req.onsuccess = () => {
      const db = req.result;
      try {
        const keys = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => ok(keys.result.map(String));
        keys.onerror = () => ok([]);
      } catch (e) {
        ok([]);
      }
    };
  }));
}
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
async function eventCount(page, name) {
  return (await T.events(page)).filter((e) => e === name || e.startsWith(name + ':')).length;
}

// A server that takes connections and never answers.
const silent = net.createServer(() => {});
await new Promise((ok) => silent.listen(0, '127.0.0.1', ok));
const SILENT = `http://127.0.0.1:${silent.address().port}/`;
// A server that is down: a port that was free a moment ago.
const downSocket = net.createServer();
await new Promise((ok) => downSocket.listen(0, '127.0.0.1', ok));
const DOWN = `http://127.0.0.1:${downSocket.address().port}/`;
await new Promise((ok) => downSocket.close(ok));

let browser;
try {
  browser = await T.launch(path.join(T.SCRATCH, 'profile'));
} catch (e) {
  console.log(`FAIL the browser starts: ${e.message}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
T.setComparer(await browser.newPage());

let g; // the main game page
let mapShot;

await test('the page loads and the menu shows', async () => {
  // Offline first: the menu as the desktop draws it (with a server, its news comes over it).
  g = await T.openGame(browser, {});
  await T.waitForEvent(g.page, 'running');
  const d = await T.waitForPicture(g.page, menuRef, 'the menu', 12, 40000);
  const png = await T.shot(g.page, 'menu');
  console.log(`     menu after ${((Date.now() - g.t0) / 1000).toFixed(1)} s, ${(g.net.bytes / 1048576).toFixed(2)} MB ` +
              `downloaded, picture ${d.toFixed(1)} from the desktop's; ${path.join(T.SHOTS, 'menu.png')}`);
  check(png.length > 1000, 'no picture');
  check(!g.lines.some((l) => l.startsWith('pageerror')), 'page errors: ' + g.lines.filter((l) => l.startsWith('pageerror')).join('; '));
  check(await g.page.evaluate(() => getComputedStyle(document.getElementById('loader')).display === 'none'),
        'the loading screen is still up');
});

await test("the content server's news shows", async () => {
  check(g, 'no game page');
  const log = () => (fs.existsSync(T.SERVER_LOG) ? fs.readFileSync(T.SERVER_LOG, 'utf8') : '');
  // The page again, now with the content server: the menu asks it for its status and news.
  await g.page.goto(T.PAGE + '?' + new URLSearchParams({ nosw: '1', log: 'info', server: T.SERVER }),
                    { waitUntil: 'domcontentloaded' });
  await T.waitForEvent(g.page, 'running');
  await T.waitFor('the status file and the news picture fetched', async () =>
    / "GET \/status\/status\.php[^"]*" 200 /.test(log()) && / "GET \/news\/news_001\.png[^"]*" 200 /.test(log()), 20000);
  // Downloaded into the documents folder (the CORS headers let the page read it), and shown
  // over the menu.
  const found = await T.waitFor('the news picture in the documents folder', () => g.page.evaluate(() => {
    const walk = (dir) => {
      let out = [];
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const p = dir + '/' + name;
        if (Module.FS.isDir(Module.FS.stat(p).mode)) out = out.concat(walk(p));
        else if (/news_001\.png$/.test(name) && Module.FS.stat(p).size > 1000) out.push(p);
      }
      return out;
    };
    return walk('/tilequill').length > 0;
  }), 20000);
  check(found, 'no news picture');
  await T.waitFor('the news over the menu', async () => (await T.difference(await T.shot(g.page), menuRef)) > 25, 15000);
  await T.sleep(800);
  await T.shot(g.page, 'menu-news');
  // Closed with its X, the menu is back.
  await T.tap(g.page, T.at(662, 162));
  await T.waitForPicture(g.page, menuRef, 'the menu after the news', 12, 15000);
});

await test('PLAY, a category, its map and a level by pointer events', async () => {
  check(g, 'no game page');
  let before = await T.shot(g.page);
  await T.tap(g.page, PLAY);
  before = await T.waitForChange(g.page, before, 'the category list');
  await T.shot(g.page, 'categories');
  await T.tap(g.page, CATEGORY_1);
  before = await T.waitForChange(g.page, before, 'the locked category popup');
  await T.shot(g.page, 'locked');
  await T.tap(g.page, UNLOCK);
  await T.sleep(1200);
  await T.tap(g.page, CATEGORY_1);
  mapShot = await T.waitForChange(g.page, before, 'the map', 8, 25000);
  await T.shot(g.page, 'map');
  await T.tap(g.page, LEVEL_1);
  before = await T.waitForChange(g.page, mapShot, 'the level popup');
  await T.shot(g.page, 'level-popup');
  await T.tap(g.page, POPUP_PLAY);
  await T.waitForChange(g.page, before, 'the game screen', 8, 25000);
  await T.sleep(3000); // the board drops in and the first lesson starts
  await T.shot(g.page, 'game');
});

await test('a swap by touch events changes the board', async () => {
  check(g, 'no game page');
  let moved = false;
  for (let attempt = 0; attempt < 4 && !moved; ++attempt) {
    const before = await T.shot(g.page);
    await T.swipeByTouch(g, cell(1, 3), cell(1, 2));
    try {
      await T.waitFor('the move', async () => T.logHas(g, 'move: (1,3) with (1,2)'), 4000);
      await T.waitForChange(g.page, before, 'the board after the swap', 3, 8000);
      moved = true;
    } catch (e) {
      await T.sleep(1500); // the lesson may not be up yet
    }
  }
  await T.shot(g.page, 'after-swap');
  check(moved, 'the touch swap did not change the board');
  // The match's effects come with the game screen's package, after the logo's preload looked
  // for them: the game screen loads them when the match shows them, and none is missing.
  await T.sleep(1500);
  const failed = g.lines.filter((l) => /cannot load|cannot be shown|preloading .* failed/.test(l));
  check(!failed.length, 'content the game screen could not load: ' + failed.slice(0, 3).join('; '));
  const absent = g.lines.find((l) => /preloaded for the game screen are not in the content yet/.test(l));
  if (absent) console.log('     ' + absent.replace(/^.*?(\d+ of the)/, '$1'));
});

await test('the page hidden then shown pauses and saves', async () => {
  check(g, 'no game page');
  const saves = await eventCount(g.page, 'saved');
  await setHidden(g.page, true);
  await T.waitForEvent(g.page, 'paused', 5000);
  check((await eventCount(g.page, 'saved')) > saves, 'no save when the page was hidden');
  await T.waitFor('the saved game in the browser\'s storage', async () =>
    (await storedFiles(g.page)).includes('/tilequill/tquill1.dat') &&
    !(await g.page.evaluate(() => Module._tq_web_storage_pending())), 10000);
  const framesHidden = await g.page.evaluate(() => Module._tq_web_frames());
  await T.sleep(600);
  check((await g.page.evaluate(() => Module._tq_web_frames())) === framesHidden, 'frames went on while paused');
  await setHidden(g.page, false);
  await T.waitForEvent(g.page, 'resumed', 5000);
  check(T.logHas(g, 'paused, sound off (the page was hidden)') && T.logHas(g, 'resumed'), 'the log does not say so');
});

await test('a reload keeps the progress', async () => {
  check(g, 'no game page');
  await setHidden(g.page, true); // saved, and written to the browser's storage
  await T.waitForEvent(g.page, 'paused', 5000);
  await T.waitFor('the write-back', async () => !(await g.page.evaluate(() => Module._tq_web_storage_pending())), 10000);
  const saved = await savedGame(g.page);
  check(saved, 'no saved game before the reload');
  g.lines.length = 0;
  // The page opened again, offline (the news of the content server is not shown a second
  // time over the menu it is compared with).
  await g.page.goto(T.PAGE + '?' + new URLSearchParams({ nosw: '1', log: 'info' }), { waitUntil: 'domcontentloaded' });
  await T.waitForEvent(g.page, 'running');
  check(T.logHas(g, 'the saved game is kept in this browser'), 'the storage was not kept');
  const again = await savedGame(g.page);
  check(again === saved, 'the saved game read back differs from the one written');
  // The category opened before is open: it goes straight to its map.
  await T.waitForPicture(g.page, menuRef, 'the menu', 12, 40000);
  let before = await T.shot(g.page);
  await T.tap(g.page, PLAY);
  before = await T.waitForChange(g.page, before, 'the category list');
  await T.tap(g.page, CATEGORY_1);
  const map = await T.waitForChange(g.page, before, 'the map', 8, 25000);
  await T.shot(g.page, 'map-after-reload');
  const d = await T.difference(map, mapShot);
  check(d < 14, `the category list did not open the map as before (picture ${d.toFixed(1)} from it)`);
});

await test('a second tab of the game is refused with a message', async () => {
  check(g, 'no game page');
  const second = await T.openGame(browser, {});
  await T.waitForEvent(second.page, 'message', 10000);
  const text = (await T.events(second.page)).join(' ');
  check(/already open/.test(text), 'no message: ' + text);
  await second.page.close();
});

// Fresh browser contexts: storage of their own, nothing kept.
async function fresh(query, before) {
  const context = await browser.createBrowserContext();
  const game = await T.openGame(context, query, { before });
  game.context = context;
  return game;
}
async function playsWith(server, name, { backKey = false } = {}) {
  const game = await fresh({ server });
  try {
    await T.waitForEvent(game.page, 'running');
    await T.waitForPicture(game.page, menuRef, 'the menu', 12, 40000);
    const before = await T.shot(game.page);
    await T.tap(game.page, PLAY);
    await T.waitForChange(game.page, before, 'the category list');
    await T.shot(game.page, name);
    if (backKey) {
      // The keyboard as on the desktop: Escape is the back key; the first puts the list's
      // first-time bubble away, the second goes back to the menu.
      await game.page.keyboard.press('Escape');
      await T.sleep(700);
      await game.page.keyboard.press('Escape');
      await T.waitForPicture(game.page, menuRef, 'the menu after the back key', 12, 15000);
    }
  } finally {
    await game.context.close();
  }
}

await test('a server that is down does not stop play (and the back key works from the keyboard)', async () => {
  await playsWith(DOWN, 'server-down', { backKey: true });
});

await test('a server that never answers does not stop play', async () => {
  await playsWith(SILENT, 'server-silent');
});

await test('storage refused: a notice says progress is not kept, and the game plays', async () => {
  const game = await fresh({}, () => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
  });
  try {
    await T.waitForEvent(game.page, 'notice', 20000);
    const text = (await T.events(game.page)).join(' ');
    check(/progress will not be kept/.test(text), 'the notice: ' + text);
    await T.waitForPicture(game.page, menuRef, 'the menu', 14, 40000);
    await T.shot(game.page, 'storage-refused');
  } finally {
    await game.context.close();
  }
});

await test('without WebGL the page says so', async () => {
  const game = await fresh({}, () => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/.test(type) ? null : real.call(this, type, ...rest);
    };
  });
  try {
    await T.waitForEvent(game.page, 'message', 10000);
    const text = (await T.events(game.page)).join(' ');
    check(/WebGL/.test(text), 'the message: ' + text);
    await T.shot(game.page, 'no-webgl');
  } finally {
    await game.context.close();
  }
});

await test('a damaged saved game in the browser is kept aside as error.dat and the game plays on', async () => {
  const game = await fresh({});
  try {
    await T.waitForEvent(game.page, 'running');
    await T.waitForPicture(game.page, menuRef, 'the menu', 12, 40000);
    // Saved twice (the backup is written after the main file), and in the browser's storage.
    for (let i = 0; i < 2; ++i) {
      await setHidden(game.page, true);
      await T.waitForEvent(game.page, 'paused', 5000);
      await setHidden(game.page, false);
      await T.sleep(300);
    }
    await T.waitFor('the backup in storage', async () =>
      (await storedFiles(game.page)).includes('/tilequill/backup_tquill1.dat') &&
      !(await game.page.evaluate(() => Module._tq_web_storage_pending())), 10000);
    const damaged = 'not a saved game at all';
    await game.page.evaluate((text) => new Promise((ok, bad) => {
      Module.FS.writeFile('/tilequill/tquill1.dat', text);
      Module.FS.syncfs(false, (err) => (err ? bad(err) : ok()));
    }), damaged);
    await game.page.goto(T.PAGE + '?' + new URLSearchParams({ nosw: '1', log: 'info' }), { waitUntil: 'domcontentloaded' });
    await T.waitForEvent(game.page, 'running');
    await T.waitForPicture(game.page, menuRef, 'the menu after the damaged saved game', 12, 40000);
    const kept = await game.page.evaluate(() => {
      try { return Module.FS.readFile('/tilequill/error.dat', { encoding: 'utf8' }); } catch (e) { return null; }
    });
    check(kept === damaged, 'error.dat does not hold the damaged saved game: ' + kept);
    const now = await savedGame(game.page);
    check(now && atob(now) !== damaged, 'the damaged saved game is still the saved game');
  } finally {
    await game.context.close();
  }
});

await test('the category list opens after the first packages only; a map waits for its own, which can be retried', async () => {
  // The game screen's and the maps' packages held back by the test (the browser's own request
  // interception, for those files only); the first try of the first category's map fails.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  const held = [];
  let hold = true;
  let failedOnce = false;
  let holdHelp = true;
  const heldHelp = [];
  await cdp.send('Fetch.enable', { patterns: [{ urlPattern: '*content-game.data*' }, { urlPattern: '*content-map-*.data*' },
                                              { urlPattern: '*content-help.data*' }] });
  cdp.on('Fetch.requestPaused', (e) => {
    const go = () => cdp.send('Fetch.continueRequest', { requestId: e.requestId }).catch(() => {});
    if (/content-help\.data/.test(e.request.url)) return holdHelp ? heldHelp.push(go) : go();
    if (!hold) return go();
    if (/content-map-actors\.data/.test(e.request.url) && !failedOnce) {
      failedOnce = true;
      return cdp.send('Fetch.failRequest', { requestId: e.requestId, errorReason: 'Failed' }).catch(() => {});
    }
    held.push({ url: e.request.url, go });
  });
  try {
    await page.setViewport(T.VIEW);
    await page.goto(T.PAGE + '?nosw=1&log=info', { waitUntil: 'domcontentloaded' });
    await T.waitForEvent(page, 'running');
    await T.waitForPicture(page, menuRef, 'the menu', 12, 40000);
    await T.waitForEvent(page, 'content: screens', 20000);
    // The menu's settings button waits for help and the settings (held back here): the press is
    // held with a word of the download, and nothing opens.
    let before = await T.shot(page);
    await T.tap(page, T.at(50, 975));
    await T.sleep(800);
    const loading = await page.evaluate(() => document.getElementById('notice').textContent);
    check(/Loading the next screen/.test(loading), 'no word of the download the press waits for: ' + loading);
    // (The notice and the menu's idle animations move the picture a little; the settings a lot.)
    const moved = await T.difference(await T.shot(page, 'menu-settings-held'), before);
    check(moved < 12, `the settings opened without their package (picture moved ${moved.toFixed(1)})`);
    await page.setViewport({ width: 900, height: 500 });
    await T.sleep(500);
    await T.shot(page, 'menu-settings-held-wide');
    await page.setViewport(T.VIEW);
    await T.sleep(800);
    // PLAY does not wait for it.
    before = await T.shot(page);
    await T.tap(page, PLAY);
    before = await T.waitForChange(page, before, 'the category list');
    check(!(await T.events(page)).includes('content: help'), 'help arrived before PLAY was tried');
    holdHelp = false;
    heldHelp.splice(0).forEach((go) => go());
    await T.waitForEvent(page, 'content: help', 20000);
    await T.shot(page, 'categories-first-packages');
    const arrived = (await T.events(page)).filter((e) => /^content: (game|map-)/.test(e));
    check(arrived.length === 0, 'packages arrived that were held back: ' + arrived.join(', '));
    check(held.some((r) => /content-game\.data/.test(r.url)), 'the game screen\'s package was not asked for behind the menu');
    // A locked category's popup needs nothing more; opened for coins, its map is waited for.
    // The list's first-time bubble put away (a tap on it; grass when it is not up), then the
    // first category's popup.
    await T.sleep(1000);
    await T.tap(page, T.at(384, 850));
    await T.sleep(1000);
    before = await T.shot(page);
    await T.tap(page, CATEGORY_1);
    await T.waitForChange(page, before, 'the locked category popup');
    await T.shot(page, 'locked-first-packages');
    await T.tap(page, UNLOCK);
    await T.waitFor('the first category open', async () =>
      (await T.events(page)).some((e) => /^screen: category;maps=actors/.test(e)), 10000);
    await T.sleep(1200);
    await T.waitForEvent(page, 'content-failed', 10000);
    before = await T.shot(page);
    await T.tap(page, CATEGORY_1);
    await T.sleep(1500);
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    check(/could not be downloaded/.test(notice) && /Try again/.test(notice), 'no word of the failed package: ' + notice);
    const still = await T.difference(await T.shot(page, 'map-package-failed'), before);
    check(still < 6, `a screen opened without its package (picture moved ${still.toFixed(1)})`);
    // Let through, tried again: the map's package arrives and the press opens the map.
    hold = false;
    held.splice(0).forEach((r) => r.go());
    await page.click('#notice button.retry');
    await T.waitForEvent(page, 'content: map-actors', 20000);
    await T.tap(page, CATEGORY_1);
    const map = await T.waitForChange(page, before, 'the map', 8, 25000);
    await T.shot(page, 'map-after-retry');
    if (mapShot) check((await T.difference(map, mapShot)) < 14, 'not the map the main test saw');
  } finally {
    await context.close();
  }
});

await test('a first download that fails is named with Try again, which starts the game', async () => {
  // The page server's first answer for the file is an error (the browser's own request
  // interception answers it with 503), every later one the file.
  for (const file of ['tilequill.wasm', 'content-core.data']) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    let failedOnce = false;
    await cdp.send('Fetch.enable', { patterns: [{ urlPattern: '*' + file + '*' }] });
    cdp.on('Fetch.requestPaused', (e) => {
      if (failedOnce) return cdp.send('Fetch.continueRequest', { requestId: e.requestId }).catch(() => {});
      failedOnce = true;
      return cdp.send('Fetch.fulfillRequest', { requestId: e.requestId, responseCode: 503, body: '' }).catch(() => {});
    });
    try {
      await page.setViewport(T.VIEW);
      await page.goto(T.PAGE + '?nosw=1&log=info', { waitUntil: 'domcontentloaded' });
      await T.waitForEvent(page, 'first-failed', 20000);
      const text = await page.evaluate(() => document.getElementById('message').textContent);
      check(text.includes(file) && /HTTP 503/.test(text) && /Try again/.test(text), 'the failure is not named: ' + text);
      const name = file.replace(/\W+/g, '-');
      await T.shot(page, 'first-failed-' + name);
      await page.setViewport({ width: 900, height: 500 });
      await T.shot(page, 'first-failed-' + name + '-wide');
      await page.setViewport(T.VIEW);
      await page.click('#message button.retry');
      await T.waitForEvent(page, 'running', 30000);
      await T.waitForPicture(page, menuRef, 'the menu after trying again', 12, 40000);
      const shown = await page.evaluate(() => getComputedStyle(document.getElementById('message')).display);
      check(shown === 'none', 'the failure is still shown over the game');
    } finally {
      await context.close();
    }
  }
});

await test('a visited page starts and plays with the network gone (service worker)', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport(T.VIEW);
    await page.goto(T.PAGE, { waitUntil: 'domcontentloaded' });
    await T.waitForEvent(page, 'running');
    await T.waitFor('the page in the cache', () => page.evaluate(async () => {
      if (!navigator.serviceWorker || !navigator.serviceWorker.controller) {
        await navigator.serviceWorker.ready;
      }
      const names = await caches.keys();
      if (!names.length) return false;
      const c = await caches.open(names[0]);
      return (await c.keys()).length >= 14;
    }), 30000);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'domcontentloaded' });
    await T.waitForEvent(page, 'running');
    await T.waitForPicture(page, menuRef, 'the menu offline', 12, 40000);
    await T.shot(page, 'offline');
  } finally {
    await context.close();
  }
});

await browser.close();
silent.close();
const passed = results.filter((r) => r[1]).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length && results.length > 0 ? 0 : 1);

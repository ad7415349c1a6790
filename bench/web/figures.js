// The web build's figures in headless Chromium on this machine, medians of several runs:
// first frame after navigation, the game's frame (its step and drawing) on the menu and in
// stage 7 on a 390×844 phone at a pixel ratio of 3, the same under a 4× CPU throttle, the
// site's size gzipped, and memory (WebAssembly memory and the JavaScript heap).
//
//   node bench/web/figures.js --site build/web/site --tolvar build/release/src/programs/tolvar
//        [--server build/release/src/programs/tolvar-server] [--runs N]
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openBrowser, startServer, option} = require('../../tests/web/web_support');

const site = path.resolve(option('--site', 'build/web/site'));
const tolvar = path.resolve(option('--tolvar', 'build/release/src/programs/tolvar'));
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const runs = Number(option('--runs', '5'));
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// A data folder with stage 7 open, made by the game itself (bench/web/stage_seven.play).
function stageSevenFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvar-figures-'));
  const script = path.join(__dirname, 'stage_seven.play');
  execFileSync(tolvar, ['--headless', '--script', script, '--data-dir', folder], {stdio: 'ignore'});
  const id = fs.readFileSync(script, 'utf8').match(/^device-id (\S+)$/m)[1];
  fs.writeFileSync(path.join(folder, 'device-id'), id);
  const files = {};
  for (const name of ['settings.json', 'tolvar.db', 'device-id']) files[name] = [...fs.readFileSync(path.join(folder, name))];
  fs.rmSync(folder, {recursive: true, force: true});
  return files;
}

async function newPage(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.tolvar && window.tolvar.firstFrame > 0, {timeout: 20000});
  return page;
}

async function where(page, name) { return page.evaluate((n) => window.tolvar.locate(n), name); }

async function tapUntil(page, name, next) {
  for (let i = 0; i < 40; ++i) {
    const r = await where(page, name);
    if (r) {
      await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
      for (let j = 0; j < 20; ++j) { if (await where(page, next)) return; await sleep(50); }
    } else {
      await sleep(100);
    }
  }
  throw new Error(`tapping ${name} never showed ${next}`);
}

// The median of the game's frames over `seconds`.
async function frameTime(page, seconds) {
  await page.evaluate(() => { window.tolvar.frameTimes.length = 0; });
  await sleep(seconds * 1000);
  return page.evaluate(() => {
    const s = [...window.tolvar.frameTimes].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  });
}

async function throttled(page, rate, measure) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', {rate: rate});
  try { return await measure(); } finally { await session.send('Emulation.setCPUThrottlingRate', {rate: 1}); }
}

async function main() {
  const files = stageSevenFolder();
  const server = await startServer(serverProgram, site, {siteOnly: true});
  const results = {firstFrame: [], menu: [], menuThrottled: [], stage: [], stageThrottled: [], wasm: [], jsHeap: []};
  try {
    for (let run = 0; run < runs; ++run) {
      const browser = await openBrowser(['--enable-precise-memory-info']);
      try {
        const page = await newPage(browser, server.url, PHONE);
        results.firstFrame.push(await page.evaluate(() => window.tolvar.firstFrame));
        await sleep(2000);
        results.menu.push(await frameTime(page, 3));
        results.menuThrottled.push(await throttled(page, 4, () => frameTime(page, 3)));
        // The player of the stored folder, stage 7 open.
        await page.evaluate(async (stored) => {
          const db = await new Promise((resolve, reject) => {
            const r = indexedDB.open('tolvar', 1);
            r.onsuccess = () => resolve(r.result);
            r.onerror = () => reject(r.error);
          });
          const t = db.transaction('files', 'readwrite');
          t.objectStore('files').clear();
          for (const [name, bytes] of Object.entries(stored)) t.objectStore('files').put(new Uint8Array(bytes), name);
          await new Promise((resolve) => { t.oncomplete = resolve; });
        }, files);
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => window.tolvar && window.tolvar.firstFrame > 0, {timeout: 20000});
        await tapUntil(page, '/Menu/GameObject/Main/PlayButton', 'LevelButton6');
        await tapUntil(page, 'LevelButton6', '/Ranking/Area/Container/StartBtn');
        await tapUntil(page, '/Ranking/Area/Container/StartBtn', '/Game/Top/StageTitle');
        await sleep(5000);  // past the start signal: the clock runs
        results.stage.push(await frameTime(page, 3));
        results.stageThrottled.push(await throttled(page, 4, () => frameTime(page, 3)));
        const memory = await page.evaluate(() => window.tolvar.memory());
        results.wasm.push(memory.wasm / 1048576);
        results.jsHeap.push(memory.jsHeap / 1048576);
        if (run === 0) await page.screenshot({path: path.join(os.tmpdir(), 'tolvar-figures-stage7.png')});
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.stop();
  }
  // Each file as a browser taking gzip gets it: its gzip copy where the build made one.
  let gzipped = 0;
  for (const name of fs.readdirSync(site)) {
    if (/\.(br|gz)$/.test(name)) continue;
    const copy = path.join(site, name + '.gz');
    gzipped += fs.statSync(fs.existsSync(copy) ? copy : path.join(site, name)).size;
  }
  const row = (what, value, unit, target) => console.log(`${what.padEnd(44)} ${value.toFixed(2).padStart(8)} ${unit.padEnd(3)} ${target}`);
  console.log(`web figures: medians of ${runs} runs, headless Chromium, a 390x844 phone at pixel ratio 3`);
  row('first frame after navigation', median(results.firstFrame), 'ms', '<= 300 ms');
  row('frame on the menu', median(results.menu), 'ms', '<= 5 ms');
  row('frame on the menu, 4x CPU throttle', median(results.menuThrottled), 'ms', '<= 16 ms');
  row('frame in stage 7', median(results.stage), 'ms', '<= 5 ms');
  row('frame in stage 7, 4x CPU throttle', median(results.stageThrottled), 'ms', '<= 16 ms');
  row('site, gzipped', gzipped / 1048576, 'MB', '<= 1 MB');
  row('WebAssembly memory in stage 7', median(results.wasm), 'MB', '');
  row('JavaScript heap in stage 7', median(results.jsHeap), 'MB', 'memory <= 40 MB');
}

main().catch((error) => {
  console.error(`web figures: ${error.stack || error}`);
  process.exit(1);
});

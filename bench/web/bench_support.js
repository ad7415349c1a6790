// What the web build's measurements share: the phone they run on, the stage 7 they play,
// taps by an object's name, and the CPU throttle.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// A data folder with stage 7 open, made by the game itself (bench/web/stage_seven.play).
function stageSevenFolder(tolvar) {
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

// The player of the stored folder (stageSevenFolder) in the page, reloaded, and stage 7
// started from the menu; back once its clock runs.
async function openStageSeven(page, files) {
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
}

async function throttled(page, rate, measure) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', {rate: rate});
  try { return await measure(); } finally { await session.send('Emulation.setCPUThrottlingRate', {rate: 1}); }
}

module.exports = {PHONE, sleep, median, stageSevenFolder, newPage, where, tapUntil, openStageSeven, throttled};

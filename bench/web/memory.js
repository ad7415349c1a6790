// Where the page's memory goes over a long play, in headless Chromium as a 390×844 phone at
// a pixel ratio of 3: the renderer process's private memory (from /proc, beside a blank
// tab's in the same browser), the JavaScript heap (DevTools' Performance metrics), the
// WebAssembly memory, and the canvases' backing stores the page still holds (every canvas
// made, followed while it lives), at the menu and after each round of play: level
// selection, stage 1 with its clock running for 20 s, the pause menu, leaving (a life
// each: a new player has five rounds).
//
//   node bench/web/memory.js --site build/web/site --server build/release/src/programs/tolvar-server
'use strict';
const fs = require('fs');
const path = require('path');
const {openBrowser, startServer, option} = require('../../tests/web/web_support');

const site = path.resolve(option('--site', 'build/web/site'));
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every canvas the page makes, held weakly: those still alive and their pixels' bytes.
function followCanvases() {
  const made = [];
  const create = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const element = create.call(this, name, options);
    if (String(name).toLowerCase() === 'canvas') made.push(new WeakRef(element));
    return element;
  };
  window.tolvarCanvases = () => {
    let count = 0, bytes = 0, largest = 0;
    for (const ref of made) {
      const canvas = ref.deref();
      if (!canvas) continue;
      ++count;
      bytes += canvas.width * canvas.height * 4;
      largest = Math.max(largest, canvas.width * canvas.height * 4);
    }
    const main = document.getElementById('game');
    return {count, bytes, largest, main: main ? main.width * main.height * 4 : 0};
  };
}

// Private memory of this browser's renderer processes, by their command lines.
function rendererKilobytes(browserPid) {
  const sizes = [];
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const parent = Number(status.match(/^PPid:\s+(\d+)/m)[1]);
      const line = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!line.includes('--type=renderer') || !isDescendant(parent, browserPid)) continue;
      // Private pages only: the browser's own code and fonts, shared by every tab, are left out.
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number((rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm')) || [0, 0])[1]);
      sizes.push({pid: Number(pid), kb: field('Private_Clean') + field('Private_Dirty')});
    } catch (e) { /* gone meanwhile */ }
  }
  return sizes;
}

function isDescendant(pid, ancestor) {
  for (let hops = 0; pid > 1 && hops < 8; ++hops) {
    if (pid === ancestor) return true;
    try { pid = Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^PPid:\s+(\d+)/m)[1]); } catch (e) { return false; }
  }
  return false;
}

async function figures(page, session, label, blankPid) {
  await session.send('HeapProfiler.collectGarbage');
  const metrics = Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const inPage = await page.evaluate(() => ({canvases: window.tolvarCanvases(), ...window.tolvar.memory()}));
  const renderers = rendererKilobytes(page.browser().process().pid);
  const game = renderers.filter((r) => r.pid !== blankPid).reduce((sum, r) => Math.max(sum, r.kb), 0);
  const blank = (renderers.find((r) => r.pid === blankPid) || {kb: 0}).kb;
  const mb = (bytes) => (bytes / 1048576).toFixed(1);
  console.log(`${label.padEnd(22)} renderer ${mb(game * 1024)} MB (blank tab ${mb(blank * 1024)})  ` +
              `JS heap ${mb(metrics.JSHeapUsedSize)}/${mb(metrics.JSHeapTotalSize)} MB  wasm ${mb(inPage.wasm)} MB  ` +
              `canvases ${inPage.canvases.count} holding ${mb(inPage.canvases.bytes)} MB ` +
              `(the view ${mb(inPage.canvases.main)}, the largest other ${mb(inPage.canvases.largest)})`);
}

async function main() {
  const server = await startServer(serverProgram, site, {siteOnly: true});
  const browser = await openBrowser(['--enable-precise-memory-info']);
  try {
    const blank = await browser.newPage();
    await blank.goto('about:blank');
    const blankPid = rendererKilobytes(browser.process().pid).map((r) => r.pid)[0];
    const page = await browser.newPage();
    await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
    await page.evaluateOnNewDocument(followCanvases);
    const session = await page.target().createCDPSession();
    await session.send('Performance.enable');
    await page.goto(server.url);
    const at = (name) => page.evaluate((n) => window.tolvar && window.tolvar.locate(n), name);
    const until = async (check) => { for (let i = 0; i < 400 && !(await check()); ++i) await sleep(50); };
    // Taps `name` until `next` shows.
    const tap = async (name, next) => {
      for (let i = 0; i < 40; ++i) {
        let r = null;
        await until(async () => (r = await at(name)) && page.evaluate(() => window.tolvar.settled()));
        if (!r) break;
        await page.touchscreen.touchStart(r.x + r.width / 2, r.y + r.height / 2);
        await sleep(60);
        await page.touchscreen.touchEnd();
        for (let j = 0; j < 20; ++j, await sleep(50)) if (await at(next)) return;
      }
      throw new Error(`tapping ${name} never showed ${next}`);
    };
    await until(() => page.evaluate(() => window.tolvar && window.tolvar.flag('GameManager', 'isIntroLoadingComplete')));
    await sleep(2000);
    await figures(page, session, 'menu', blankPid);
    await tap('/Menu/GameObject/Main/PlayButton', '/Tutorial/Navigation/Container/Close');
    await tap('/Tutorial/Navigation/Container/Close', 'LevelButton0');
    for (let round = 1; round <= 5; ++round) {
      if (!(await at('LevelButton0'))) await tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
      await tap('LevelButton0', '/Ranking/Area/Container/StartBtn');
      await tap('/Ranking/Area/Container/StartBtn', 'Tile 3 1');
      await sleep(20000);  // the clock and the gauge run
      await tap('/Game/Top/Pause', '/PauseMenu/bg/Menu');
      await tap('/PauseMenu/bg/Menu', '/LostLife/bg/Confirm');
      await tap('/LostLife/bg/Confirm', 'LevelButton0');
      await sleep(1000);
      await figures(page, session, `after round ${round}`, blankPid);
    }
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(`memory: ${error.stack || error}`);
  process.exit(1);
});

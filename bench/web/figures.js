// The web build's figures in headless Chromium on this machine, medians of several runs:
// first frame after navigation, the game's frame (its step and drawing) on the menu and in
// stage 7 on a 390×844 phone at a pixel ratio of 3, the same under a 4× CPU throttle, the
// site's size gzipped, and memory (WebAssembly memory and the JavaScript heap).
//
//   node bench/web/figures.js --site build/web/site --tolvar build/release/src/programs/tolvar
//        [--server build/release/src/programs/tolvar-server] [--runs N]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openBrowser, startServer, option} = require('../../tests/web/web_support');
const {PHONE, sleep, median, stageSevenFolder, newPage, openStageSeven, throttled} = require('./bench_support');

const site = path.resolve(option('--site', 'build/web/site'));
const tolvar = path.resolve(option('--tolvar', 'build/release/src/programs/tolvar'));
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const runs = Number(option('--runs', '5'));
// The median of the game's frames over `seconds`.
async function frameTime(page, seconds) {
  await page.evaluate(() => { window.tolvar.frameTimes.length = 0; });
  await sleep(seconds * 1000);
  return page.evaluate(() => {
    const s = [...window.tolvar.frameTimes].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  });
}

async function main() {
  const files = stageSevenFolder(tolvar);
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
        await openStageSeven(page, files);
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

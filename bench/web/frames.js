// Browser frames of the web build on a 390×844 phone at a pixel ratio of 3 (a 1170×2532
// canvas), beside a blank full-screen canvas redrawn every frame in the same browser:
// frames a second as requestAnimationFrame runs them, and the main thread's busy share
// (the DevTools protocol's Performance metrics, TaskDuration over wall time), at normal speed
// and under a 4× CPU throttle. Screens at rest (the menu, the pause menu) and screens that
// move (stage 7 in play with its clock's gauge, the pause menu opening and closing, a block
// sliding to and fro). With --before-url, each run measures that site too (an earlier build,
// its stage 7 from a folder its own tolvar made), the two taking turns, so a change is
// measured beside what it changed, in the same runs.
//
//   node bench/web/frames.js --site build/web/site --tolvar build/release/src/programs/tolvar
//        [--server build/release/src/programs/tolvar-server] [--before-url URL --before-tolvar ITS_TOLVAR] [--runs N]
'use strict';
const path = require('path');
const {openBrowser, startServer, option} = require('../../tests/web/web_support');
const {PHONE, sleep, median, stageSevenFolder, newPage, where, tapUntil, openStageSeven, throttled} =
  require('./bench_support');

// Each site plays stage 7 from a data folder its own game made.
const sites = {site: {root: option('--site', 'build/web/site'), tolvar: option('--tolvar', 'build/release/src/programs/tolvar')}};
// An earlier build's site served as it was then (its own server, or any plain file server).
if (option('--before-url', '')) sites.before = {url: option('--before-url', ''), tolvar: option('--before-tolvar', '')};
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const runs = Number(option('--runs', '5'));
const SECONDS = 4;

// Frames and busy share over SECONDS, while `during` (if any) acts again and again.
async function measure(page, during) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await page.evaluate(() => {
    if (window.benchFrames !== undefined) return;
    window.benchFrames = 0;
    const tick = () => { ++window.benchFrames; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const read = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    const value = (name) => metrics.find((m) => m.name === name).value;
    return {at: value('Timestamp'), busy: value('TaskDuration'), frames: await page.evaluate(() => window.benchFrames)};
  };
  const start = await read();
  const end = Date.now() + SECONDS * 1000;
  while (Date.now() < end) {
    if (during) await during();
    else await sleep(100);
  }
  const stop = await read();
  await session.detach();
  const wall = stop.at - start.at;
  return {fps: (stop.frames - start.frames) / wall, busy: 100 * (stop.busy - start.busy) / wall};
}

// Both speeds: [normal, throttled].
async function bothSpeeds(page, during) {
  return [await measure(page, during), await throttled(page, 4, () => measure(page, during))];
}

// A canvas of the same pixels, filled anew every frame.
async function blank(browser) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  await page.setContent(`<body style="margin:0"><canvas id="c" style="display:block;width:100vw;height:100vh"></canvas>
    <script>
      const c = document.getElementById('c'), g = c.getContext('2d', {alpha: false});
      c.width = Math.round(innerWidth * devicePixelRatio);
      c.height = Math.round(innerHeight * devicePixelRatio);
      let n = 0;
      const frame = () => { g.fillStyle = n++ % 2 ? '#1e2233' : '#1e2234'; g.fillRect(0, 0, c.width, c.height);
                            requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
    </script></body>`);
  await sleep(1000);
  const result = await bothSpeeds(page);
  await page.close();
  return result;
}

async function drag(page, from, to) {
  const a = await where(page, from), b = await where(page, to);
  if (!a || !b) throw new Error(`no ${a ? to : from} to drag`);
  const ax = a.x + a.width / 2, ay = a.y + a.height / 2, bx = b.x + b.width / 2, by = b.y + b.height / 2;
  await page.touchscreen.touchStart(ax, ay);
  for (let i = 1; i <= 8; ++i) {
    await sleep(20);
    await page.touchscreen.touchMove(ax + (bx - ax) * i / 8, ay + (by - ay) * i / 8);
  }
  await page.touchscreen.touchEnd();
  await sleep(400);  // the slide runs on
}

async function game(browser, url, files) {
  const page = await newPage(browser, url, PHONE);
  await sleep(3000);  // the loader's bar filled, the menu at rest
  const out = {menu: await bothSpeeds(page)};
  try {
    await openStageSeven(page, files);
  } catch (error) {  // a site that cannot reach the stage still has its menu measured
    process.stderr.write(`${url}: ${error.message}; its stage not measured\n`);
    await page.close();
    return out;
  }
  out.stage = await bothSpeeds(page);
  // Block 3 of stage 7 slides one cell right and back (tolvar-levels show 7; rows count from the bottom).
  let right = true;
  out.slides = await bothSpeeds(page, async () => {
    await drag(page, right ? 'Tile 3 1' : 'Tile 3 2', right ? 'Tile 3 2' : 'Tile 3 1');
    right = !right;
  });
  await tapUntil(page, '/Game/Top/Pause', '/PauseMenu/bg/Resume');
  await sleep(1500);
  out.pause = await bothSpeeds(page);
  out.popups = await bothSpeeds(page, async () => {
    await tapUntil(page, '/PauseMenu/bg/Resume', '/Game/Top/Pause');
    await sleep(700);
    await tapUntil(page, '/Game/Top/Pause', '/PauseMenu/bg/Resume');
    await sleep(700);
  });
  await page.close();
  return out;
}

async function main() {
  const servers = {}, files = {};
  for (const [name, {root, url, tolvar}] of Object.entries(sites)) {
    servers[name] = url ? {url: url, stop: () => {}} : await startServer(serverProgram, path.resolve(root), {siteOnly: true});
    files[name] = stageSevenFolder(path.resolve(tolvar));
  }
  const results = {};  // what -> screen -> [normal, throttled] -> runs
  const keep = (what, screens) => {
    for (const [screen, speeds] of Object.entries(screens)) {
      const r = ((results[what] = results[what] || {})[screen] = results[what][screen] || [[], []]);
      speeds.forEach((m, i) => r[i].push(m));
    }
  };
  try {
    for (let run = 0; run < runs; ++run) {
      const browser = await openBrowser();
      try {
        keep('blank', {canvas: await blank(browser)});
        const order = Object.keys(sites);
        if (run % 2) order.reverse();
        for (const name of order) keep(name, await game(browser, servers[name].url, files[name]));
      } finally {
        await browser.close();
      }
      process.stderr.write(`run ${run + 1} of ${runs} done\n`);
    }
  } finally {
    for (const server of Object.values(servers)) server.stop();
  }
  console.log(`browser frames: medians of ${runs} runs, headless Chromium, a 390x844 phone at pixel ratio 3`);
  console.log(`${'what'.padEnd(22)} ${'fps'.padStart(6)} ${'busy %'.padStart(7)}   ${'fps 4x'.padStart(6)} ${'busy %'.padStart(7)}`);
  for (const [what, screens] of Object.entries(results))
    for (const [screen, [normal, slow]] of Object.entries(screens)) {
      const cell = (list, key) => median(list.map((m) => m[key])).toFixed(1);
      console.log(`${(what + ' ' + screen).padEnd(22)} ${cell(normal, 'fps').padStart(6)} ${cell(normal, 'busy').padStart(7)}   ` +
                  `${cell(slow, 'fps').padStart(6)} ${cell(slow, 'busy').padStart(7)}`);
    }
}

main().catch((error) => {
  console.error(`web frames: ${error.stack || error}`);
  process.exit(1);
});

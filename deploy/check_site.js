// The site through the proxy in front, in headless Chromium over HTTPS, as deploy/check
// runs it: the service worker registers and takes the page, the game starts on the
// backend behind the proxy, and stage 1's clear keeps its record there.
//   node deploy/check_site.js --url https://127.0.0.1:PORT/ --metrics http://127.0.0.1:PORT/metrics
// Exit 0 when every step held; otherwise the step that failed.
'use strict';
const path = require('path');
const {openBrowser, option} = require(path.join(__dirname, '../tests/web/web_support'));

const url = option('--url', '');
const metrics = option('--metrics', '');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, check, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = await check();
    if (found) return found;
    if (Date.now() > end) throw new Error(`${what} did not happen within ${seconds} s`);
    await sleep(50);
  }
}

// The calls the backend counted, by function, and those it failed.
async function calls() {
  const text = await (await fetch(metrics)).text();
  const counts = {};
  for (const [, kind, fn, n] of text.matchAll(/^tolvar_calls_(total|failures_total)\{function="([^"]+)"\} (\d+)$/gm)) {
    counts[fn] = counts[fn] || {calls: 0, failed: 0};
    counts[fn][kind === 'total' ? 'calls' : 'failed'] = Number(n);
  }
  return counts;
}

async function main() {
  // The proxy's certificate is a throwaway one of the check's own.
  const browser = await openBrowser(['--ignore-certificate-errors']);
  const before = await calls();  // the check's own refusals came before
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 540, height: 960});
    await page.goto(url, {waitUntil: 'load'});
    const where = (object) => page.evaluate((n) => window.tolvar && window.tolvar.locate(n), object);
    const shown = (object) => until(`${object} shown`, () => where(object));
    // Taps `object` until `next` shows (a button may show before the game takes input).
    const tap = async (object, next) => {
      await until(`tapping ${object} showing ${next}`, async () => {
        const r = await shown(object);
        await page.mouse.click(r.x + r.width / 2, r.y + r.height / 2, {delay: 60});
        for (const end = Date.now() + 1000; Date.now() < end; await sleep(50)) if (await where(next)) return true;
        return false;
      });
    };
    const drag = async (from, to) => {
      const a = await shown(from), b = await shown(to);
      await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
      await page.mouse.down();
      await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, {steps: 8});
      await page.mouse.up();
    };

    await until('the service worker controlling the page', () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return !!navigator.serviceWorker.controller || (await navigator.serviceWorker.getRegistration()).active !== null;
    }));
    await shown('/Menu/GameObject/Main/PlayButton');
    await sleep(2500);  // the loader's bar fills before the menu takes taps
    await tap('/Menu/GameObject/Main/PlayButton', '/Tutorial/Navigation/Container/Close');
    await tap('/Tutorial/Navigation/Container/Close', '/Menu/GameObject/Main/PlayButton');
    await tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
    await tap('LevelButton0', '/Ranking/Area/Container/StartBtn');
    await tap('/Ranking/Area/Container/StartBtn', 'Tile 3 1');
    await until('the stage running', async () => !(await where('StartFlag')));
    // Each block slides right to the wall; "123" then reads down the last column.
    for (const row of [3, 2, 1]) {
      await drag(`Tile ${row} ${4 - row}`, `Tile ${row} 4`);
      await sleep(600);
    }
    await shown('/WinPanel/Image/Container/NextButton');
    const counts = await until('the clear\'s record at the backend', async () => {
      const now = await calls();
      return now['tolvar-score-to-cache'] && now['tolvar-score-to-cache'].calls > 0 && now;
    });
    for (const fn of ['GetId', 'GetCredentialsForIdentity', 'tolvar-user', 'tolvar-leaderboard'])
      if (!counts[fn] || !counts[fn].calls) throw new Error(`no ${fn} reached the backend`);
    const failed = Object.entries(counts).filter(([fn, c]) => c.failed > (before[fn] ? before[fn].failed : 0))
                                         .map(([fn, c]) => `${fn} ${c.failed}`);
    if (failed.length) throw new Error(`calls the backend refused: ${failed.join(', ')}`);
  } finally {
    await browser.close();
  }
}

main().then(() => process.exit(0), async (error) => {
  console.error(`check_site: ${error.message}; the backend's calls: ${JSON.stringify(await calls().catch(() => ({})))}`);
  process.exit(1);
});

// A player's first visit on a phone's network: headless Chromium as a 390×844 phone at a
// pixel ratio of 3 behind a throttled network (1.6 Mbps down, 750 kbps up, 150 ms round
// trip, DevTools' Network.emulateNetworkConditions), from navigation to a menu that answers
// a tap (the loader's bar full, the Play button drawn, a press reaching it). Cold: a new
// browser, nothing kept; warm: the same browser opening the page again (its service worker
// and HTTP cache). The site as tolvar-server --site-only serves it, and the same site with
// its compressed copies taken away (every file sent as it is), in alternating runs; medians,
// and the bytes that crossed the network for the page.
//
//   node bench/web/first_visit.js --site build/web/site --server build/release/src/programs/tolvar-server [--runs N]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openBrowser, startServer, option} = require('../../tests/web/web_support');

const site = path.resolve(option('--site', 'build/web/site'));
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const runs = Number(option('--runs', '5'));
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const NETWORK = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// The site with no .br or .gz copies: what a server sending files as they are delivers.
function plainCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvar-plain-site-'));
  for (const name of fs.readdirSync(site)) if (!/\.(br|gz)$/.test(name)) fs.copyFileSync(path.join(site, name), path.join(folder, name));
  return folder;
}

// One navigation: milliseconds to a menu that answers a tap, and the bytes received.
async function visit(page, url) {
  const session = await page.target().createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', NETWORK);
  let bytes = 0;
  session.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; });
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  const menu = await page.waitForFunction(() => {
    const t = window.tolvar;
    return t && t.flag('GameManager', 'isIntroLoadingComplete') && t.settled() &&
           t.locate('/Menu/GameObject/Main/PlayButton') && performance.now();
  }, {polling: 'raf', timeout: 120000});
  const ms = await menu.jsonValue();
  await session.detach();
  return {ms, bytes};
}

async function main() {
  const plain = plainCopy();
  const servers = {compressed: await startServer(serverProgram, site, {siteOnly: true}),
                   plain: await startServer(serverProgram, plain, {siteOnly: true})};
  const results = {};
  try {
    for (let run = 0; run < runs; ++run) {
      for (const [kind, server] of Object.entries(servers)) {
        const browser = await openBrowser();
        try {
          const page = await browser.newPage();
          await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
          const cold = await visit(page, server.url);
          await page.evaluate(() => navigator.serviceWorker.ready);
          const warm = await visit(page, server.url);
          for (const [when, figure] of Object.entries({cold, warm})) {
            const row = results[`${kind} ${when}`] = results[`${kind} ${when}`] || {ms: [], bytes: []};
            row.ms.push(figure.ms);
            row.bytes.push(figure.bytes);
          }
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    for (const server of Object.values(servers)) server.stop();
    fs.rmSync(plain, {recursive: true, force: true});
  }
  console.log(`first visit: medians of ${runs} runs, a phone at 1.6 Mbps and 150 ms round trip, to a menu that answers a tap`);
  for (const [what, row] of Object.entries(results)) {
    console.log(`${what.padEnd(16)} ${(median(row.ms) / 1000).toFixed(2).padStart(6)} s  ` +
                `(${row.ms.map((ms) => (ms / 1000).toFixed(2)).join(' ')})  ${(median(row.bytes) / 1e6).toFixed(3)} MB`);
  }
}

main().catch((error) => {
  console.error(`first visit: ${error.stack || error}`);
  process.exit(1);
});

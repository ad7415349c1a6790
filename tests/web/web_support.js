// What the browser test and the web figures share: headless Chromium, tolvar-server serving
// the site on a loopback port (alone, or with its backend), and the command line.
'use strict';
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tools/web/node_modules/puppeteer-core'));

// The value after `name` on the command line, or `fallback`.
function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

// --chromium PATH, else TOLVAR_CHROMIUM, else the first browser on PATH.
function chromiumPath() {
  const given = option('--chromium', process.env.TOLVAR_CHROMIUM);
  if (given) return given;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch (e) { /* not this one */ }
  }
  throw new Error('no Chromium on PATH: install chromium (scripts/setup) or pass --chromium PATH');
}

function openBrowser(extra = []) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-quic', ...extra];
  // The sandbox cannot run as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args: args,
                           userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'tolvar-chromium-'))});
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

// tolvar-server serving the site and its backend on one origin, in a fresh folder; with
// `siteOnly`, the site alone, whose page then plays on its own backend.
async function startServer(program, site, {siteOnly = false} = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvar-server-'));
  const port = await freePort();
  const args = siteOnly ? ['--site-only']
                        : ['--store', `sqlite:${path.join(folder, 'tolvar.db')}`, '--secret-file', path.join(folder, 'secret')];
  const child = spawn(program, ['--listen', `127.0.0.1:${port}`, '--web', site, ...args], {stdio: ['ignore', 'ignore', 'pipe']});
  let said = '';
  child.stderr.on('data', (chunk) => { said += chunk; });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    if (child.exitCode !== null) throw new Error(`tolvar-server stopped: ${said.trim()}`);
    const up = await new Promise((resolve) => http.get(url, (a) => { a.resume(); resolve(a.statusCode === 200); })
                                              .on('error', () => resolve(false)));
    if (up) return {url: url, stop: () => { child.kill(); fs.rmSync(folder, {recursive: true, force: true}); }};
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  child.kill();
  throw new Error(`tolvar-server did not answer on ${url}: ${said.trim()}`);
}

module.exports = {option, openBrowser, startServer, freePort};

// The web build played end to end in real headless Chromium, by mouse (540×960) and by
// touch (a 390×844 phone at a pixel ratio of 3) side by side: boot, menu, level selection,
// stage 1 left and come back to (the page hidden; by touch, the phone sideways), solved by
// real drags, the clear popup held until IndexedDB keeps the clear (a commit held back, a
// commit failed), a tab closed at once that keeps the progress, a reload with no network,
// stage 2 by keyboard alone (mouse mode), the puzzle of the day, a new name typed on the
// phone's keyboard (touch mode), back and Quit, and the game against a local tolvar-server
// (and opened again with it down). A screenshot of each step goes to --shots.
//
//   node tests/web/browser_test.js --site build/web/site --server build/release/src/programs/tolvar-server
//        [--shots DIR] [--chromium PATH]
// Exit 0 when every step held; otherwise the step that failed and why.
'use strict';
const fs = require('fs');
const path = require('path');
const {openBrowser, startServer, option} = require('./web_support');

const site = path.resolve(option('--site', 'build/web/site'));
const serverProgram = path.resolve(option('--server', 'build/release/src/programs/tolvar-server'));
const shots = path.resolve(option('--shots', 'build/web/shots'));
fs.mkdirSync(shots, {recursive: true});

const MODES = {
  mouse: {viewport: {width: 540, height: 960, deviceScaleFactor: 1}},
  touch: {viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One player in one tab, by mouse or by finger.
class Player {
  constructor(page, mode, name) {
    this.page = page;
    this.mode = mode;
    this.name = name;
  }

  async where(object) { return this.page.evaluate((n) => window.tolvar && window.tolvar.locate(n), object); }

  async until(what, check, seconds = 10) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const found = await check();
      if (found) return found;
      if (Date.now() > end) {
        await this.shot('failed');
        throw new Error(`${this.name}: ${what} did not happen within ${seconds} s (see ${this.name}-failed.png)`);
      }
      await sleep(50);
    }
  }

  shown(object, seconds) { return this.until(`${object} shown`, () => this.where(object), seconds); }
  hidden(object, seconds) { return this.until(`${object} hidden`, async () => !(await this.where(object)), seconds); }

  // `check` run in the page at every animation frame until it holds.
  async inPage(what, check, arg, seconds = 10) {
    try {
      return await (await this.page.waitForFunction(check, {polling: 'raf', timeout: seconds * 1000}, arg)).jsonValue();
    } catch (error) {
      await this.shot('failed');
      throw new Error(`${this.name}: ${what} did not happen within ${seconds} s (see ${this.name}-failed.png)`);
    }
  }

  // The menu once the loader's bar has filled: it answers a tap.
  atMenu() {
    return this.inPage('the menu', () => window.tolvar && window.tolvar.flag('GameManager', 'isIntroLoadingComplete') &&
                                          window.tolvar.locate('/Menu/GameObject/Main/PlayButton'), null, 20);
  }

  // Where `object` is once it has stopped moving (an entrance over): the same over a few frames.
  async settled(object, seconds = 10) {
    await this.page.evaluate((name) => { if (window.tolvarSettling) delete window.tolvarSettling[name]; }, object);
    return this.inPage(`${object} at rest`, (name) => {
      const at = window.tolvar && window.tolvar.locate(name), seen = window.tolvarSettling || (window.tolvarSettling = {});
      const key = JSON.stringify(at), last = seen[name];
      if (!at || !last || last.key !== key) { seen[name] = {key: key, frames: 0}; return null; }
      return ++last.frames >= 4 ? at : null;
    }, object, seconds);
  }

  // What `gesture` does, and a block's slide that it sets off, to its end (a block slides
  // while the finger is still down).
  async slides(gesture) {
    await this.page.evaluate(() => {
      const slide = window.tolvarSlide = {seen: false};
      const watch = () => {
        if (window.tolvarSlide !== slide) return;
        if (window.tolvar.flag('GameManager', 'isMoving')) slide.seen = true;
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await gesture();
    await this.inPage('a block\'s slide', () => window.tolvarSlide.seen && !window.tolvar.flag('GameManager', 'isMoving'));
    await this.page.evaluate(() => { window.tolvarSlide = null; });
  }

  // A few of the game's frames.
  frames(count = 3) {
    return this.page.evaluate((n) => new Promise((resolve) => {
      const next = () => (n-- > 0 ? requestAnimationFrame(next) : resolve());
      next();
    }), count);
  }

  async press(x, y) {
    await this.inPage('the screen settled', () => window.tolvar.settled());  // as a player waits
    if (this.mode === 'touch') await this.page.touchscreen.touchStart(x, y);
    else { await this.page.mouse.move(x, y); await this.page.mouse.down(); }
  }
  async move(x, y) {
    if (this.mode === 'touch') await this.page.touchscreen.touchMove(x, y);
    else await this.page.mouse.move(x, y);
  }
  async release() {
    if (this.mode === 'touch') await this.page.touchscreen.touchEnd();
    else await this.page.mouse.up();
  }

  // One tap on the middle of `object`, once it shows.
  async tapOn(object) {
    const r = await this.shown(object);
    await this.tapAt(r.x + r.width / 2, r.y + r.height / 2);
  }

  async tapAt(x, y) {
    await this.press(x, y);
    await sleep(60);
    await this.release();
  }

  // Taps `object` until `next` shows (a button may be shown before the game takes touches).
  async tap(object, next, seconds = 10) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const r = await this.shown(object, seconds);
      await this.tapAt(r.x + r.width / 2, r.y + r.height / 2);
      const waitUntil = Date.now() + 1000;
      while (Date.now() < waitUntil) {
        if (await this.where(next)) return;
        await sleep(50);
      }
      if (Date.now() > end) throw new Error(`${this.name}: tapping ${object} never showed ${next}`);
    }
  }

  // A finger's drag from the middle of one object to the middle of another, in small steps.
  async drag(from, to) {
    const a = await this.shown(from), b = await this.shown(to);
    const ax = a.x + a.width / 2, ay = a.y + a.height / 2, bx = b.x + b.width / 2, by = b.y + b.height / 2;
    await this.slides(async () => {
      await this.press(ax, ay);
      for (let i = 1; i <= 8; ++i) {
        await sleep(20);
        await this.move(ax + (bx - ax) * i / 8, ay + (by - ay) * i / 8);
      }
      await sleep(40);
      await this.release();
    });
  }

  async shot(step) {
    const file = path.join(shots, `${this.name}-${step}.png`);
    await this.page.screenshot({path: file});
  }
}

// IndexedDB's commits held back on the test's word: a read-write transaction begun while
// they are held stays open (one more request after each answer keeps it from committing)
// until let go, to commit or to fail. Runs in the page before its own scripts.
function holdableCommits() {
  const held = [];
  let holding = false;
  const begin = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode, options) {
    const transaction = begin.call(this, names, mode, options);
    if (mode !== 'readwrite' || !holding) return transaction;
    const store = transaction.objectStore([].concat(names)[0]);
    const entry = {outcome: null};
    transaction.commit = () => {};
    const keepOpen = () => {
      if (entry.outcome === 'fail') transaction.abort();
      else if (entry.outcome !== 'commit') store.count().onsuccess = keepOpen;
    };
    keepOpen();
    held.push(entry);
    return transaction;
  };
  window.tolvarCommits = {
    hold() { holding = true; },
    release(outcome) {
      holding = false;
      for (const entry of held.splice(0)) entry.outcome = outcome;
    },
  };
}

// A new tab at `url`; with `from`, opened there first, so the game has a page before it;
// `alone`, with none before it at all (not even the blank page a new tab starts on).
// Any error in its console is a problem, but for failed requests once its server is gone.
async function open(browser, mode, url, name, {from = null, alone = false} = {}) {
  let page;
  if (alone) {
    const session = await browser.target().createCDPSession();
    const opened = browser.waitForTarget((t) => t.type() === 'page' && t.url() === url);
    await session.send('Target.createTarget', {url: url});
    page = await (await opened).page();
  } else {
    page = await browser.newPage();
  }
  await page.emulate({viewport: MODES[mode].viewport, userAgent: await browser.userAgent()});
  await page.evaluateOnNewDocument(holdableCommits);
  const player = new Player(page, mode, name);
  const problems = player.problems = [], said = player.said = [];  // said: every line of its console
  player.serverGone = false;
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (line) => {
    const text = line.text();
    said.push(text);
    if (line.type() === 'error' && player.serverGone && /^Failed to load resource: net::ERR_/.test(text)) return;
    if (line.type() === 'error' || /Aborted|RuntimeError|cannot/.test(text)) problems.push(text);
  });
  if (from) await page.goto(from);
  if (alone) await page.reload({waitUntil: 'load'});  // as emulated, the first entry still the game's
  else await page.goto(url, {waitUntil: 'load'});
  return player;
}

// The browser's back, as its button gives it.
const back = (p) => p.page.goBack();

// The page is alive: no line over it, and the game still steps.
async function stillPlays(p) {
  const before = await p.page.evaluate(() => window.tolvar.steps);
  await p.frames(10);
  const {steps, line} = await p.page.evaluate(() => ({steps: window.tolvar.steps,
                                                      line: document.getElementById('status').hidden ? '' : document.getElementById('status').textContent}));
  if (line || steps <= before) throw new Error(`${p.name}: the game stopped (${line || 'no frame'})`);
}

// A page opens no store app: the coin shop and Settings show no control that would only
// open one (More Offers, More Games).
async function storeLinksLeftOut(p) {
  await p.tap('/Menu/GameObject/TOP/Coin', '/CoinShop/GameObject/Panel/Close');
  const close = await p.settled('/CoinShop/GameObject/Panel/Close');
  if (await p.where('/CoinShop/GameObject/Panel/Scroll/Viewport/Contents/More'))
    throw new Error(`${p.name}: the coin shop shows More Offers, which a page cannot open`);
  await p.tapAt(close.x + close.width / 2, close.y + close.height / 2);
  await p.hidden('/CoinShop/GameObject/Panel/Close', 5);
  await p.tap('/SettingButton/Button', '/Setting/GameObject/Panel/Close');
  const settingsClose = await p.settled('/Setting/GameObject/Panel/Close');
  if (await p.where('/Setting/GameObject/Panel/Shell/MoreGame'))
    throw new Error(`${p.name}: Settings shows More Games, which a page cannot open`);
  await p.tapAt(settingsClose.x + settingsClose.width / 2, settingsClose.y + settingsClose.height / 2);
  await p.hidden('/Setting/GameObject/Panel/Close', 5);
}

// Back and Quit in a page. Back closes what is open, as the game's back key does, and the
// page's history does not grow; back on the menu asks "Quit?", and a second back leaves to
// the page before, as Quit does. In a tab with no page before, Quit leaves the game playing.
async function backAndQuit(browser, mode, url) {
  // Settings opened and closed by back, then the menu's "Quit?" by back.
  const askQuit = async (p) => {
    await p.atMenu();
    await storeLinksLeftOut(p);
    await p.tap('/SettingButton/Button', '/Setting/GameObject/Panel/Close');
    const entries = await p.page.evaluate(() => history.length);
    await back(p);
    await p.hidden('/Setting/GameObject/Panel/Close', 5);
    await back(p);
    await p.shown('/ExitPopup/Frame/BtnOk', 5);
    const grown = await p.page.evaluate(() => history.length) - entries;
    if (grown) throw new Error(`${p.name}: the page's history grew by ${grown} with two backs`);
  };
  const p = await open(browser, mode, url, `${mode}-back`, {from: 'about:blank'});
  await askQuit(p);
  await p.shot('10-quit-asked');
  await back(p);
  await p.until('the page before, after a second back on the menu', () => p.page.url() === 'about:blank', 5);
  const q = await open(browser, mode, url, `${mode}-quit`, {from: 'about:blank'});
  await askQuit(q);
  await q.tapOn('/ExitPopup/Frame/BtnOk');
  await q.until('the page before, after Quit', () => q.page.url() === 'about:blank', 5);
  const alone = await open(browser, mode, url, `${mode}-quit-alone`, {alone: true});
  if (await alone.page.evaluate(() => history.length) !== 1) throw new Error(`${mode}: the lone tab has a page before it`);
  await askQuit(alone);
  await alone.tapOn('/ExitPopup/Frame/BtnOk');
  await stillPlays(alone);
  await alone.tapOn('/ExitPopup/Frame/BtnCancel');
  await alone.hidden('/ExitPopup/Frame', 5);
  await alone.shot('11-quit-alone');
  const problems = [...p.problems, ...q.problems, ...alone.problems];
  for (const tab of [p, q, alone]) await tab.page.close();
  return problems;
}

// On a screen not 9:16 the bars beside the view stay black, as on the desktop: nothing is
// drawn past the view's edges (the canvas's first and last rows of pixels).
async function barsAreBlack(p) {
  const lit = await p.page.evaluate(() => {
    const canvas = document.getElementById('game'), context = canvas.getContext('2d');
    let count = 0;
    for (const y of [0, canvas.height - 1]) {
      const row = context.getImageData(0, y, canvas.width, 1).data;
      for (let i = 0; i < row.length; i += 4) if (row[i] || row[i + 1] || row[i + 2]) ++count;
    }
    return count;
  });
  if (lit) throw new Error(`${p.name}: ${lit} pixels of the bars beside the view are drawn on`);
}

// The first play offers the tutorial; closed, it goes on to the stages (or leaves the menu,
// while the stages are still loading).
async function pastTheFirstOffer(p) {
  await p.tap('/Menu/GameObject/Main/PlayButton', '/Tutorial/Navigation/Container/Close');
  const close = await p.settled('/Tutorial/Navigation/Container/Close');
  await p.tapAt(close.x + close.width / 2, close.y + close.height / 2);
  await p.hidden('/Tutorial/Navigation/Container/Close');
  await p.frames();
  if (!(await p.where('LevelButton0'))) await p.tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
}

// The player away from a running stage and back: the page hidden (another tab in front),
// or, by touch, the phone held sideways (844×390), where the page asks in the player's
// language for it upright, in letters of at least 16 CSS pixels, while the game waits.
// Back, the stage waits under the pause menu, and Resume goes on.
async function awayAndBack(p, how) {
  const stepsAway = () => p.page.evaluate(() => window.tolvar.steps);
  if (how === 'hidden') {
    const other = await p.page.browser().newPage();
    await other.bringToFront();
    await p.until('the page hidden', () => p.page.evaluate(() => document.hidden));
    await p.page.bringToFront();
    await other.close();
  } else {
    await p.page.setViewport({...MODES.touch.viewport, width: 844, height: 390, isLandscape: true});
    const notice = await p.inPage('the notice to turn the phone', () => {
      const turn = document.getElementById('turn');
      return !turn.hidden && {text: turn.textContent, px: parseFloat(getComputedStyle(turn).fontSize)};
    });
    if (!/upright/.test(notice.text) || notice.px < 16) throw new Error(`${p.name}: sideways, the page showed ${JSON.stringify(notice)}`);
    const before = await stepsAway();
    await p.frames(10);
    if (await stepsAway() !== before) throw new Error(`${p.name}: the game went on while the phone was sideways`);
    await p.shot('3-sideways');
    await p.page.setViewport(MODES.touch.viewport);
  }
  await p.settled('/PauseMenu/bg/Resume', 5);
  await p.tapOn('/PauseMenu/bg/Resume');
  await p.hidden('/PauseMenu', 5);  // gone whole: a touch on a closing panel reaches nothing
}

// Opened sideways in Indonesian, the page asks for the phone upright in Indonesian.
async function sidewaysInIndonesian(browser, url) {
  const p = await open(browser, 'touch', url + '?lang=id', 'touch-sideways-id');
  await p.page.setViewport({...MODES.touch.viewport, width: 844, height: 390, isLandscape: true});
  await p.inPage('the notice in Indonesian', () => !document.getElementById('turn').hidden &&
                                                    /tegak/.test(document.getElementById('turn').textContent));
  await p.shot('sideways');
  await p.page.close();
  return p.problems;
}

// Menu, level selection, stage 1 by three drags, the clear popup. A new player is offered
// the tutorial first; `away` lists the ways the player leaves the running stage and comes
// back (awayAndBack); `beforeLastDrag` runs before the drag that clears the stage.
async function playStageOne(p, {newPlayer = true, away = [], beforeLastDrag = async () => {}} = {}) {
  await p.atMenu();
  await p.shot('1-menu');
  if (newPlayer) await pastTheFirstOffer(p);
  else await p.tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
  await p.shot('2-level-selection');
  await p.tap('LevelButton0', '/Ranking/Area/Container/StartBtn');
  await p.tap('/Ranking/Area/Container/StartBtn', 'Tile 3 1');
  await p.hidden('StartFlag', 10);  // the start signal is over: the clock runs
  await p.shot('3-stage');
  if (p.mode === 'touch') await barsAreBlack(p);
  for (const how of away) await awayAndBack(p, how);
  // Each block slides right to the wall; "123" then reads down the last column.
  for (const row of [3, 2, 1]) {
    if (row === 1) await beforeLastDrag();
    await p.drag(`Tile ${row} ${4 - row}`, `Tile ${row} 4`);
  }
  await p.settled('/WinPanel/Image/Container/NextButton');
  await p.shot('4-clear');
}

// A first visit gets the game's two files (named after their content) as their brotli
// copies, as the browser asked.
async function servedCompressed(p) {
  await p.atMenu();
  const files = await p.page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /\/tolvar-[0-9a-f]{16}\.(js|wasm)$/.test(e.name))
    .map((e) => ({name: e.name.replace(/.*\//, ''), sent: e.encodedBodySize, size: e.decodedBodySize})));
  const kinds = new Set(files.map((f) => f.name.replace(/.*\./, '')));
  const whole = files.filter((f) => f.sent > f.size / 2);
  if (kinds.size < 2 || whole.length) {
    throw new Error(`${p.name}: the game's files did not come compressed: ${JSON.stringify(files)}`);
  }
}

const holdCommits = (p) => p.page.evaluate(() => window.tolvarCommits.hold());
const releaseCommits = (p, outcome) => p.page.evaluate((o) => window.tolvarCommits.release(o), outcome);

// Whether the clear popup lets the player go on to stage 2 within `seconds`: its exits open
// only once the clear is saved.
async function goesOnFromClear(p, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const next = await p.where('/WinPanel/Image/Container/NextButton');
    if (!next) return Boolean(await p.where('Tile 4 1'));
    await p.tapAt(next.x + next.width / 2, next.y + next.height / 2);
    await sleep(250);
  }
  return false;
}

// Stage 2 by keyboard alone: Return on the menu, the page and the ranking screen; the
// digits pick, the arrows slide, and the ring marks the block picked.
async function playStageTwoByKeys(p) {
  const key = async (name) => { await p.page.keyboard.press(name); await p.frames(); };
  await p.atMenu();
  await key('Enter');
  await p.shown('LevelButton1', 5);
  await key('Enter');
  await p.shown('/Ranking/Area/Container/StartBtn', 5);
  await key('Enter');
  await p.shown('Tile 3 1', 10);
  await p.hidden('StartFlag', 10);
  await key('3');
  await p.shown('FocusRing', 5);
  await p.shot('8-keyboard');
  await p.slides(() => key('ArrowRight'));
  await key('2');
  await key('ArrowRight');
  await p.shown('/WinPanel/Image/Container/NextButton', 10);
}

// The menu's puzzle of the day: its board on the ranking screen, made by the backend the
// page plays on; started, it plays as a stage.
async function openDailyStage(p) {
  await p.tap('/Menu/GameObject/Main/DailyStage', '/Ranking/Area/Container/StartBtn', 20);
}

async function playDailyStage(p) {
  await p.atMenu();
  await openDailyStage(p);
  await p.tap('/Ranking/Area/Container/StartBtn', '/Game/Top/StageTitle');
  await p.hidden('StartFlag', 10);
  await p.shot('9-daily');
}

async function stageTwoIsOpen(p) {
  await p.tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
  await p.shown('LevelButton1/Unlocked', 5);
}

async function stageTwoIsLocked(p) {
  await p.tap('/Menu/GameObject/Main/PlayButton', 'LevelButton0');
  await p.settled('LevelButton1');
  return !(await p.where('LevelButton1/Unlocked'));
}

// Settings started from defaults offer the tutorial again on the first play.
async function stageTwoIsOpenPastTheTutorial(p) {
  await pastTheFirstOffer(p);
  await p.shown('LevelButton1/Unlocked', 5);
}

// The page's stored files as texts, after writing `replace` over some of them.
function storedFiles(page, replace = {}) {
  return page.evaluate(async (changes) => {
    const db = await new Promise((resolve, reject) => {
      const opening = indexedDB.open('tolvar', 1);
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
    });
    const store = db.transaction('files', 'readwrite').objectStore('files');
    for (const [name, text] of Object.entries(changes)) store.put(new TextEncoder().encode(text), name);
    const names = await new Promise((resolve) => { store.getAllKeys().onsuccess = (e) => resolve(e.target.result); });
    const files = {};
    for (const name of names) {
      const bytes = await new Promise((resolve) => { store.get(name).onsuccess = (e) => resolve(e.target.result); });
      files[name] = new TextDecoder().decode(bytes);
    }
    db.close();
    return files;
  }, replace);
}

// A save the game reports as done survives closing the tab at once: the clear popup lets the
// player go on only once IndexedDB has the clear. With its commits held back, the popup
// waits, and the tab closed then loses a clear the game never said was saved; a commit that
// fails is a failed save (the game's network error dialog, whose Retry saves again); once
// the popup lets the player go on, a tab closed at once keeps the clear.
async function clearKeptBeforeReported(browser, mode, url) {
  const p = await open(browser, mode, url, mode);
  await servedCompressed(p);
  await playStageOne(p, {away: mode === 'touch' ? ['hidden', 'sideways'] : ['hidden'],
                         beforeLastDrag: () => holdCommits(p)});
  const wentOn = await goesOnFromClear(p, 3);
  await p.page.close();
  const reopened = await open(browser, mode, url, `${mode}-closed-while-held`);
  if (wentOn) {
    await reopened.atMenu();
    const lost = await stageTwoIsLocked(reopened);
    throw new Error(`${mode}: the clear was reported saved while IndexedDB held its commit back` +
                    (lost ? ', and the tab closed then lost it' : ''));
  }
  await playStageOne(reopened, {newPlayer: false, beforeLastDrag: () => holdCommits(reopened)});
  await releaseCommits(reopened, 'fail');
  await reopened.shown('/NetworkError/GameObject/Panel', 10);
  await reopened.shot('4-not-kept');
  if (!reopened.said.some((line) => line.includes('settings not saved: not kept in the browser\'s storage')))
    throw new Error(`${mode}: the settings the lost commit carried were not reported unsaved`);
  await reopened.tapOn('/NetworkError/GameObject/Panel/Retry');
  await reopened.hidden('/NetworkError/GameObject/Panel', 5);
  if (!(await goesOnFromClear(reopened, 5))) throw new Error(`${mode}: the clear saved again was never reported saved`);
  await reopened.page.close();
  return [...p.problems, ...reopened.problems];
}

// A link to a made stage opens it on a new player's phone: its board comes from the address's
// fragment (gone from the address once taken), and it is cleared by touch. The 7 x 7 stage
// has 1, 2 and 3 apart; 3 up, 2 up and 3 left spell the word along the top row.
async function sharedStageByLink(browser, mode, url) {
  const p = await open(browser, mode, `${url}#stage=54000-0002Y-001KH-M`, `${mode}-link`);
  await p.tap('/Ranking/Area/Container/StartBtn', 'Tile 5 5', 20);
  if (await p.page.evaluate(() => location.hash)) throw new Error(`${mode}: the stage's link stayed in the address`);
  await p.hidden('StartFlag', 10);
  // (Tiles are named by row from the bottom, then column.)
  await p.drag('Tile 1 5', 'Tile 5 5');
  await p.drag('Tile 3 2', 'Tile 5 2');
  await p.drag('Tile 5 5', 'Tile 5 3');
  await p.settled('/WinPanel/Image/BackToMenuBtn');
  await p.shot('8-shared-stage');
  const problems = p.problems;
  await p.page.close();
  return problems;
}

async function embedded(browser, mode, url) {
  const problems = await clearKeptBeforeReported(browser, mode, url);
  const again = await open(browser, mode, url, `${mode}-reloaded`);
  await again.atMenu();
  await stageTwoIsOpen(again);
  await again.shot('5-progress-kept');
  // No network: the service worker's copy of the site plays.
  await again.page.setOfflineMode(true);
  await again.page.reload({waitUntil: 'load'});
  await stageTwoIsOpen(again);
  await again.shot('6-offline');
  await again.page.setOfflineMode(false);
  // A stored settings file that cannot be read is kept aside, as on the desktop, and the
  // game plays on with the progress its database holds.
  await storedFiles(again.page, {'settings.json': 'not a settings file'});
  await again.page.reload({waitUntil: 'load'});
  await stageTwoIsOpenPastTheTutorial(again);
  const kept = await storedFiles(again.page);
  if (kept['settings.corrupt'] !== 'not a settings file') throw new Error(`${mode}: the unreadable settings were not kept aside`);
  await again.shot('7-settings-kept-aside');
  if (mode === 'mouse') {
    await again.page.reload({waitUntil: 'load'});
    await playStageTwoByKeys(again);
  }
  await again.page.reload({waitUntil: 'load'});
  await playDailyStage(again);
  problems.push(...again.problems);
  await again.page.close();
  problems.push(...await backAndQuit(browser, mode, url));
  if (mode === 'touch') problems.push(...await nameByPhoneKeyboard(browser, mode, url, 'Ayu2026'));
  if (mode === 'touch') problems.push(...await sidewaysInIndonesian(browser, url));
  if (mode === 'touch') problems.push(...await sharedStageByLink(browser, mode, url));
  if (problems.length) throw new Error(`${mode}: ${problems.join('; ')}`);
}

// The phone's keyboard: the name changer's field focused brings up the page's hidden field,
// whose text, sent as a phone's keyboard sends it (input events, no keys), reaches the game;
// the new name is saved, and a tab closed at once keeps it.
async function nameByPhoneKeyboard(browser, mode, url, nick) {
  const p = await open(browser, mode, url, `${mode}-name`);
  await p.atMenu();
  await p.tap('/SettingButton/Button', '/Setting/GameObject/Panel/ChangeName');
  await p.tap('/Setting/GameObject/Panel/ChangeName', '/NameChange/GameObject/Panel/InputField');
  await p.tapOn('/NameChange/GameObject/Panel/InputField');
  await p.until('the phone\'s keyboard up', () => p.page.evaluate(() => document.activeElement.id === 'typing'));
  for (const character of nick) await p.page.keyboard.sendCharacter(character);
  await p.frames();
  await p.shot('8-phone-keyboard');
  await p.tap('/NameChange/GameObject/Panel/ChangeName', '/Setting/GameObject/Panel/Close');
  await p.hidden('/Setting/GameObject/Panel/ChangeName', 5);  // a name changes once
  await p.page.close();
  const later = await open(browser, mode, url, `${mode}-name-kept`);
  await later.atMenu();
  await later.tap('/SettingButton/Button', '/Setting/GameObject/Panel/Close');
  await later.settled('/Setting/GameObject/Panel/Close');
  if (await later.where('/Setting/GameObject/Panel/ChangeName')) throw new Error(`${mode}: the new name was not kept`);
  if (!(await storedFiles(later.page))['tolvar.db'].includes(nick)) throw new Error(`${mode}: ${nick} is not in the stored database`);
  await later.shot('9-name-kept');
  await later.page.close();
  return [...p.problems, ...later.problems];
}

// The counters of the server's /metrics, by function: all its calls and the failed ones.
async function callCounts(url) {
  const text = await (await fetch(url + 'metrics')).text();
  const counts = {};
  for (const [, kind, fn, n] of text.matchAll(/^tolvar_calls_(total|failures_total)\{function="([^"]+)"\} (\d+)$/gm)) {
    counts[fn] = counts[fn] || {calls: 0, failed: 0};
    counts[fn][kind === 'total' ? 'calls' : 'failed'] = Number(n);
  }
  return counts;
}

// Served by tolvar-server, the page plays on its backend: every call signed in the browser
// and taken by the server, the clear's record among them.
async function online(browser, mode) {
  const server = await startServer(serverProgram, site);
  try {
    const p = await open(browser, mode, server.url, `${mode}-online`);
    await p.atMenu();
    await openDailyStage(p);
    await p.settled('/Ranking/Area/Close');
    await p.tap('/Ranking/Area/Close', '/Menu/GameObject/Main/PlayButton');
    await p.hidden('/Ranking/Area/Container/StartBtn', 5);
    await playStageOne(p);
    await p.until('the clear\'s record on the server', async () => {
      const counts = await callCounts(server.url);
      return counts['tolvar-score-to-cache'] && counts['tolvar-score-to-cache'].calls > 0;
    }, 10);
    // The server gone, the game meets its calls' failure with its own dialog.
    const counts = await callCounts(server.url);
    await p.page.evaluate(() => navigator.serviceWorker.ready);  // the site kept for playing offline
    p.serverGone = true;
    server.stop();
    // Stage 2 starts from what the game holds; its clear's report then finds no server.
    await p.tap('/WinPanel/Image/Container/NextButton', 'Tile 4 1');
    await p.hidden('StartFlag', 10);
    await p.drag('Tile 3 1', 'Tile 3 3');  // tolvar-levels solve 2: "drag 3 right", "drag 2 right"
    await p.drag('Tile 2 2', 'Tile 2 3');
    await p.shown('/NetworkError/GameObject/Panel', 20);
    await p.shot('5-server-gone');
    // Opened again while the server is down, the page still plays on it: the game's network
    // dialog at start-up, not a new profile on the page's own backend. Its Close leaves to
    // the page before (the new tab's blank page).
    await p.page.reload({waitUntil: 'load'});
    await p.shown('/NetworkError/GameObject/Panel', 20);
    await p.shot('6-server-gone-at-start');
    await p.tapOn('/NetworkError/GameObject/Panel/Close');
    await p.until('the page before, after Close', () => p.page.url() === 'about:blank', 5);
    const failed = Object.entries(counts).filter(([, c]) => c.failed > 0).map(([fn, c]) => `${fn} ${c.failed}`);
    if (failed.length) throw new Error(`${mode}-online: calls the server refused: ${failed.join(', ')}`);
    for (const fn of ['GetId', 'GetCredentialsForIdentity', 'tolvar-user', 'tolvar-leaderboard', 'tolvar-daily'])
      if (!counts[fn] || !counts[fn].calls) throw new Error(`${mode}-online: no ${fn} reached the server`);
    if (p.problems.length) throw new Error(`${mode}-online: ${p.problems.join('; ')}`);
  } finally {
    server.stop();
  }
}


// Each mode in a browser of its own (its own storage, as a new player), side by side.
async function playMode(mode, url) {
  const started = Date.now();
  const browser = await openBrowser();
  try {
    await embedded(browser, mode, url);
    await online(browser, mode);
    console.log(`browser test: ${mode}: passed, online too (${(Date.now() - started) / 1000} s)`);
    return null;
  } catch (error) {
    console.log(`browser test: ${mode}: FAILED: ${error.message}`);
    return error.message;
  } finally {
    await browser.close();
  }
}

async function main() {
  // The site alone, as scripts/web serves it: the page plays on its own backend.
  const server = await startServer(serverProgram, site, {siteOnly: true});
  let failures;
  try {
    failures = (await Promise.all(Object.keys(MODES).map((mode) => playMode(mode, server.url)))).filter(Boolean);
  } finally {
    server.stop();
  }
  console.log(`browser test: ${failures.length ? 'FAILED' : 'passed'}; screenshots in ${shots}`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(`browser test: ${error.stack || error}`);
  process.exit(1);
});

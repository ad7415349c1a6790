// The page host of the web build: it keeps the game's data folder in IndexedDB, starts the
// game (tolvar.js) on the canvas, forwards touches, keys and the page's visibility, and
// calls for a frame at every animation frame. What the game asks back is in
// src/platform/web/page_bridge.js.
'use strict';
(function () {
  const DATA = '/data';
  const canvas = document.getElementById('game');
  const status = document.getElementById('status');
  const typing = document.getElementById('typing');
  const turn = document.getElementById('turn');
  const settings = new URLSearchParams(location.search);
  let game = null;

  // The page's own words, in the game's two languages.
  const WORDS = {
    en: {unreachable: 'Tolvar cannot reach its server.\nCheck the network and try again.', retry: 'Try again',
         turn: 'Turn your phone upright to play.'},
    id: {unreachable: 'Tolvar tidak dapat menghubungi servernya.\nPeriksa jaringan, lalu coba lagi.', retry: 'Coba lagi',
         turn: 'Putar ponsel ke posisi tegak untuk bermain.'},
  };
  const words = WORDS[(settings.get('lang') || navigator.language || 'en').slice(0, 2).toLowerCase()] || WORDS.en;

  // A line over the page (the canvas hidden under it); with `retry`, a button that starts again.
  function show(text, retry) {
    status.textContent = text;
    status.hidden = !text;
    if (!retry) return;
    const button = document.createElement('button');
    button.textContent = words.retry;
    button.addEventListener('click', () => location.reload());
    status.appendChild(button);
  }

  // ---- the data folder, kept in IndexedDB: one record per file ----

  function request(r) {
    return new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
  }

  function openStore() {
    const opening = indexedDB.open('tolvar', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('files');
    return request(opening);
  }

  async function readFiles(db) {
    const store = db.transaction('files', 'readonly').objectStore('files');
    const [names, contents] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    return names.map((name, i) => [name, contents[i]]);
  }

  // What was last handed to IndexedDB, per file: its node and when it changed. A file whose
  // change was lost is kept with no node, so the next batch carries it again.
  const kept = new Map();

  // The files of the data folder that changed since the last call, and those removed.
  function changes() {
    const FS = game.FS;
    const changed = [], present = new Set();
    for (const name of FS.readdir(DATA)) {
      if (name === '.' || name === '..') continue;
      const node = FS.lookupPath(DATA + '/' + name).node;
      if (FS.isDir(node.mode)) continue;
      present.add(name);
      const last = kept.get(name), stamp = node.timestamp;
      if (last && last.node === node && last.stamp === stamp && last.size === node.usedBytes) continue;
      changed.push(name);
      kept.set(name, {node: node, stamp: stamp, size: node.usedBytes});
    }
    const removed = [...kept.keys()].filter((name) => !present.has(name));
    for (const name of removed) kept.delete(name);
    return {changed, removed};
  }

  // One transaction, committed at once with strict durability. Settles when IndexedDB is
  // done with it: with nothing once it completed, else with the browser's reason.
  function store(db, changed, removed) {
    return new Promise((settle) => {
      let transaction;
      try {
        transaction = db.transaction('files', 'readwrite', {durability: 'strict'});
        const files = transaction.objectStore('files');
        for (const name of changed) files.put(game.FS.readFile(DATA + '/' + name), name);
        for (const name of removed) files.delete(name);
      } catch (error) {
        if (transaction) transaction.abort();
        settle(error.name + ': ' + error.message);
        return;
      }
      transaction.oncomplete = () => settle(null);
      transaction.onabort = () => {
        const error = transaction.error;
        settle(error ? error.name + (error.message ? ': ' + error.message : '') : 'AbortError');
      };
      if (transaction.commit) transaction.commit();
    });
  }

  // The changes since the last call form one batch, numbered by the game and stored as one
  // transaction. IndexedDB runs them one after another, and the game hears in that order
  // that every batch up to one is kept (the answers it held for them go on) or that they are
  // lost (those answers fail). Until the files of a lost batch are stored again, with the
  // next batch, no batch sealed meanwhile counts as kept.
  let sealed = 0, lostThrough = 0, reports = Promise.resolve();
  function persist(db) {
    const batch = sealed = game._tolvar_data_seal();
    const {changed, removed} = changes();
    const stored = changed.length || removed.length ? store(db, changed, removed) : Promise.resolve(null);
    reports = reports.then(() => stored).then((why) => {
      if (why === null) {
        if (batch > lostThrough) game._tolvar_data_kept(batch);
        return;
      }
      const lost = changed.concat(removed);
      for (const name of lost) kept.set(name, {node: null});
      lostThrough = sealed;
      console.warn('tolvar: the browser\'s storage did not keep ' + lost.join(', ') + ': ' + why);
      game.ccall('tolvar_data_lost', null, ['number', 'string', 'string'], [sealed, JSON.stringify(lost), why]);
    });
  }

  // ---- the canvas at the device's pixels ----

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }

  // ---- sound: an audio context made on the first touch, as browsers ask ----

  const RATE = 22050;
  const audio = {
    context: null,
    next: 0,
    get sampleRate() { return this.context && this.context.state === 'running' ? RATE : 0; },
    start() {
      if (this.context) { if (this.context.state === 'suspended') this.context.resume(); return; }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try { this.context = new Context({sampleRate: RATE, latencyHint: 'interactive'}); } catch (e) { return; }
      this.context.resume();
    },
    secondsAhead() { return Math.max(0, this.next - this.context.currentTime); },
    play(samples) {
      const ctx = this.context, buffer = ctx.createBuffer(1, samples.length, RATE), out = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) out[i] = samples[i] / 32768;
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      // Back to back; after a gap (a busy frame) from a moment from now.
      this.next = Math.max(this.next, ctx.currentTime + 0.01);
      source.start(this.next);
      this.next += samples.length / RATE;
    },
  };

  // ---- input ----

  // Quitting, a page goes back to the page before it, past its own entry. With none before
  // it (a tab opened at the game), nothing happens and the game plays on; its own entry is
  // then taken back, so the next back is the browser's or the platform's own (an installed
  // app closes).
  let leaving = false;
  function leave() {
    if (leaving) return;
    leaving = true;
    history.back();
    setTimeout(() => { leaving = false; }, 1000);  // still here: there was no page before
  }

  // ---- away: the page hidden, or a phone held sideways ----

  // The view is 9:16: on a phone held sideways it would be a strip too narrow to read, so
  // the page asks for the phone upright, and the game waits meanwhile as when the page is
  // hidden (the app in the background, at once).
  const NARROWEST_VIEW = 320;  // CSS pixels: a view this wide still reads
  const sideways = () => window.matchMedia('(pointer: coarse)').matches && innerWidth > innerHeight &&
                         innerHeight * 9 / 16 < NARROWEST_VIEW;
  let gone = false;
  function away() {
    const turned = sideways();
    turn.textContent = words.turn;
    turn.hidden = !turned;
    if (gone === (document.hidden || turned)) return;
    gone = !gone;
    game._tolvar_hidden(gone ? 1 : 0);
    if (gone) game.keep();
  }

  let finger = null;  // the pointer that is the finger; a second touch is ignored
  function pointer(phase, event) {
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * canvas.width / box.width;
    const y = (event.clientY - box.top) * canvas.height / box.height;
    game._tolvar_pointer(phase, x, y);
  }

  // The game's keys by SDL's names: the digits, Tab, the arrows, Return, Space, Escape,
  // Backspace and the power-ups' letters; null for any other.
  const namedKeys = {ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Enter: 'Return',
                     ' ': 'Space', Tab: 'Tab', Escape: 'Escape', Backspace: 'Backspace'};
  function keyName(key) {
    if (key in namedKeys) return namedKeys[key];
    if (/^[1-9]$/.test(key)) return key;
    if (/^[hcsm]$/i.test(key)) return key.toUpperCase();
    return null;
  }

  function listen() {
    canvas.addEventListener('pointerdown', (event) => {
      audio.start();
      if (finger !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
      finger = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      canvas.focus();
      pointer(0, event);
      event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => { if (event.pointerId === finger) pointer(1, event); });
    const release = (event) => {
      if (event.pointerId !== finger) return;
      finger = null;
      pointer(2, event);
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());

    document.addEventListener('keydown', (event) => {
      audio.start();
      // The phone keyboard's text comes as input; only its Enter and Escape count as keys.
      if (event.target === typing && event.key !== 'Escape' && event.key !== 'Enter') return;
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const name = keyName(event.key);
      if (name !== null && !event.repeat) game.ccall('tolvar_key', null, ['string', 'number'], [name, event.shiftKey ? 1 : 0]);
      if (event.key === 'Backspace') game._tolvar_erased();
      else if (event.key.length === 1) game.ccall('tolvar_typed', null, ['string'], [event.key]);
      if (name !== null) event.preventDefault();  // no scrolling, no focus moving off the canvas
    });
    typing.addEventListener('input', (event) => {
      if (event.inputType === 'deleteContentBackward') game._tolvar_erased();
      else if (event.data) game.ccall('tolvar_typed', null, ['string'], [event.data]);
      typing.value = '';
    });

    // The browser's back is the back key: the page keeps one entry of its own to go back
    // from, added at the player's first touch or key (an entry added before the player did
    // anything is one browsers skip) and added again after each back the game takes.
    const guarded = () => Boolean(history.state && history.state.tolvar);
    const guard = () => { if (!guarded() && !leaving) history.pushState({tolvar: true}, ''); };
    canvas.addEventListener('pointerup', guard);
    document.addEventListener('keydown', guard);
    window.addEventListener('popstate', () => {
      if (leaving) {
        history.back();  // past the page's own entry to the page before it
        return;
      }
      game._tolvar_back_key();
      guard();
    });

    document.addEventListener('visibilitychange', away);
    window.addEventListener('resize', away);
    away();
    window.addEventListener('pagehide', () => game.keep());
    window.addEventListener('pageshow', () => { leaving = false; });
    window.addEventListener('resize', fitCanvas);
  }

  // ---- start ----

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(script);
    });
  }

  async function start() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('tolvar: no offline copy:', e.message));
    }
    fitCanvas();
    // The game loads and compiles while the stored files are read.
    const [db] = await Promise.all([openStore(), loadScript('@TOLVAR_GAME_JS@')]);
    const files = await readFiles(db);
    const args = [];
    if (settings.get('lang')) args.push('--lang', settings.get('lang'));
    // A link to a stage carries its code in the fragment, which no server sees; taken once,
    // so a reload goes to the menu.
    const stage = /^#stage=([0-9A-Za-z-]{1,120})$/.exec(location.hash);
    if (stage) {
      args.push('--stage', stage[1]);
      history.replaceState(null, '', location.pathname + location.search);
    }
    // Served by tolvar-server, the page plays on its backend; anywhere else on its own (the
    // site's own backend.json names none). A server that served the page and cannot be
    // reached now is not a reason to play elsewhere: the service worker keeps its answer, and
    // with neither the page says so.
    let backend;
    try {
      const answer = await fetch('backend.json', {cache: 'no-store'});
      if (!answer.ok) throw new Error(answer.status);
      backend = await answer.json();
    } catch (e) {
      show(words.unreachable, true);
      return;
    }
    if (typeof backend.poolId === 'string') args.push('--pool', backend.poolId, '--host', location.host);
    let failure = '';
    const page = {
      failed: (line) => { failure = line; },
      canvas: canvas,
      // Desynchronized: a frame that changes a few pixels costs a few pixels, not a copy of the whole canvas.
      context: canvas.getContext('2d', {alpha: false, desynchronized: true}),
      fontFamily: 'sans-serif',
      audio: audio,
      language: navigator.language || 'en',
      // A phone's share sheet, else the clipboard; a refused or dismissed sheet is no fault.
      share: (text, fragment) => {
        const url = fragment ? new URL('#' + fragment, location.href).href : '';
        if (navigator.share) navigator.share(url ? {text, url} : {text}).catch(() => {});
        else if (navigator.clipboard) navigator.clipboard.writeText(url ? text + '\n' + url : text).catch(() => {});
      },
      typing: (on) => { if (on) typing.focus({preventScroll: true}); else { typing.blur(); canvas.focus(); } },
      leave: leave,
    };
    game = await createTolvar({
      page: page,
      locateFile: (name) => (name === 'tolvar.wasm' ? '@TOLVAR_GAME_WASM@' : name),
      arguments: args,
      preRun: [(module) => {
        module.FS.mkdir(DATA);
        for (const [name, bytes] of files) module.FS.writeFile(DATA + '/' + name, bytes);
      }],
      printErr: (line) => console.warn(line),
      onAbort: (what) => show('Tolvar stopped: ' + what + '\nReload the page to play again.'),
    });
    // What was read from storage counts as kept, unless opening the game moved it.
    for (const [name] of files) {
      const found = game.FS.analyzePath(DATA + '/' + name);
      if (found.exists) kept.set(name, {node: found.object, stamp: found.object.timestamp, size: found.object.usedBytes});
      else kept.set(name, {node: null});
    }
    game.keep = () => persist(db);
    game.keep();  // what opening the game made (a new device id, a settings file moved aside)
    if (failure) {
      show(failure);
      return;
    }
    show('');
    listen();
    // For the page's tests and measurements: where an object of the game is drawn, in CSS pixels.
    window.tolvar = {
      firstFrame: 0,     // milliseconds from navigation to the first frame drawn
      steps: 0,          // frames the game took
      frameTimes: [],    // milliseconds of each of the last frames the game took, step and drawing
      memory() {
        return {wasm: game.HEAPU8.length, jsHeap: performance.memory ? performance.memory.usedJSHeapSize : 0};
      },
      settled: () => game._tolvar_settled() === 1,  // a press now reaches what it lands on
      // A true-or-false field of a behaviour of the game ("GameManager", "isMoving"); null when none.
      flag(className, field) {
        const value = game.ccall('tolvar_flag', 'number', ['string', 'string'], [className, field]);
        return value < 0 ? null : value === 1;
      },
      locate(name) {
        const out = game._malloc(16);
        const found = game.ccall('tolvar_locate', 'number', ['string', 'number'], [name, out]);
        const [x, y, w, h] = game.HEAPF32.slice(out >> 2, (out >> 2) + 4);
        game._free(out);
        if (!found) return null;
        const box = canvas.getBoundingClientRect(), scale = box.width / canvas.width;
        return {x: box.left + x * scale, y: box.top + y * scale, width: w * scale, height: h * scale};
      },
    };
    const frame = (now) => {
      fitCanvas();
      const start = performance.now();
      if (game._tolvar_frame(now)) {
        const times = window.tolvar.frameTimes;
        times.push(performance.now() - start);
        if (times.length > 600) times.shift();
        if (!window.tolvar.firstFrame) window.tolvar.firstFrame = performance.now();
        ++window.tolvar.steps;
        game.keep();
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  start().catch((e) => show('Tolvar cannot start: ' + e.message));
})();

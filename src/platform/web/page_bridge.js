// What the game's web platform layer asks of the page (page_bridge.h): the canvas, its
// pictures and texts, the digits' ink, Web Audio, the text field of a phone's keyboard.
// The page host (web/page.js) hands in its canvas as Module.page before the game starts.
mergeInto(LibraryManager.library, {
  $tolvarCanvas__postset: 'tolvarCanvas.init();',
  $tolvarCanvas: {
    pictures: [],  // id -> {image, width, height, additive, tinted: Map(rgb -> canvas)}
    texts: null,   // id -> canvas
    clipped: false,  // a clip the scene drawer asked for is on
    inView: false,   // the clip to the view is on, below any the scene drawer asked for
    measure: null,
    init: function () { tolvarCanvas.texts = new Map(); },
    context: function () { return Module.page.context; },
    font: function (px, bold) { return (bold ? 'bold ' : '') + px + 'px ' + Module.page.fontFamily; },
    // Tinted copies are kept per colour: multiplying while drawing has no cheap form on a 2D canvas.
    tinted: function (picture, rgb) {
      if (rgb === 0xffffff) return picture.image;
      var copy = picture.tinted.get(rgb);
      if (copy) return copy;
      if (picture.tinted.size > 32) picture.tinted.clear();
      copy = document.createElement('canvas');
      copy.width = picture.width;
      copy.height = picture.height;
      var c = copy.getContext('2d');
      c.drawImage(picture.image, 0, 0);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = '#' + (0x1000000 + rgb).toString(16).slice(1);
      c.fillRect(0, 0, picture.width, picture.height);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(picture.image, 0, 0);
      picture.tinted.set(rgb, copy);
      return copy;
    },
    css: function (rgba) {
      return 'rgba(' + ((rgba >>> 24) & 255) + ',' + ((rgba >>> 16) & 255) + ',' + ((rgba >>> 8) & 255) + ',' +
             ((rgba & 255) / 255) + ')';
    },
  },

  tolvar_canvas_size__deps: ['$tolvarCanvas'],
  tolvar_canvas_size: function (widthOut, heightOut) {
    var canvas = Module.page.canvas;
    if (!tolvarCanvas.watched) {
      tolvarCanvas.watched = true;
      canvas.addEventListener('contextrestored', function () { tolvarCanvas.cleared = true; });
    }
    HEAP32[widthOut >> 2] = canvas.width;
    HEAP32[heightOut >> 2] = canvas.height;
    var kept = !tolvarCanvas.cleared;
    tolvarCanvas.cleared = false;
    return kept ? 1 : 0;
  },

  tolvar_canvas_begin__deps: ['$tolvarCanvas'],
  tolvar_canvas_begin: function (x, y, w, h, background, ax, ay, aw, ah, all) {
    var ctx = tolvarCanvas.context(), canvas = Module.page.canvas;
    if (tolvarCanvas.clipped) ctx.restore();
    tolvarCanvas.clipped = false;
    if (tolvarCanvas.inView) ctx.restore();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    if (all) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    // The view's own pixels from here on, and only those: the bars stay black, as on the
    // desktop, whatever reaches past the view's edges.
    ctx.setTransform(1, 0, 0, 1, x, y);
    ctx.fillStyle = tolvarCanvas.css(background);
    ctx.fillRect(ax, ay, aw, ah);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    tolvarCanvas.inView = true;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'medium';
  },

  tolvar_canvas_add_picture__deps: ['$tolvarCanvas'],
  tolvar_canvas_add_picture: function (id, rgba, width, height, additive) {
    var image = document.createElement('canvas');
    image.width = width;
    image.height = height;
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4)), width, height);
    image.getContext('2d').putImageData(pixels, 0, 0);
    tolvarCanvas.pictures[id] = {image: image, width: width, height: height, additive: !!additive, tinted: new Map()};
  },

  tolvar_canvas_image__deps: ['$tolvarCanvas'],
  tolvar_canvas_image: function (id, rgb, alpha, sx, sy, sw, sh, dx, dy, dw, dh) {
    var picture = tolvarCanvas.pictures[id];
    if (!picture) return;
    var ctx = tolvarCanvas.context();
    ctx.globalAlpha = alpha;
    if (picture.additive) ctx.globalCompositeOperation = 'lighter';
    ctx.drawImage(tolvarCanvas.tinted(picture, rgb), sx, sy, sw, sh, dx, dy, dw, dh);
    if (picture.additive) ctx.globalCompositeOperation = 'source-over';
  },

  tolvar_canvas_image_turned__deps: ['$tolvarCanvas'],
  tolvar_canvas_image_turned: function (id, rgb, alpha, cx, cy, w, h, radians) {
    var picture = tolvarCanvas.pictures[id];
    if (!picture) return;
    var ctx = tolvarCanvas.context();
    var view = ctx.getTransform();
    ctx.translate(cx, cy);
    ctx.rotate(radians);
    ctx.globalAlpha = alpha;
    ctx.drawImage(tolvarCanvas.tinted(picture, rgb), -w / 2, -h / 2, w, h);
    ctx.setTransform(view);
  },

  tolvar_canvas_fan__deps: ['$tolvarCanvas'],
  tolvar_canvas_fan: function (id, rgb, alpha, x, y, w, h, points, count) {
    var picture = tolvarCanvas.pictures[id];
    if (!picture || count < 3) return;
    var ctx = tolvarCanvas.context();
    ctx.save();
    ctx.beginPath();
    var at = points >> 2;
    ctx.moveTo(HEAPF32[at], HEAPF32[at + 1]);
    for (var i = 1; i < count; ++i) ctx.lineTo(HEAPF32[at + 2 * i], HEAPF32[at + 2 * i + 1]);
    ctx.closePath();
    ctx.clip();
    ctx.globalAlpha = alpha;
    ctx.drawImage(tolvarCanvas.tinted(picture, rgb), x, y, w, h);
    ctx.restore();
  },

  tolvar_canvas_clip__deps: ['$tolvarCanvas'],
  tolvar_canvas_clip: function (on, x, y, w, h) {
    var ctx = tolvarCanvas.context();
    if (tolvarCanvas.clipped) ctx.restore();
    tolvarCanvas.clipped = !!on;
    if (!on) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },

  tolvar_text_width__deps: ['$tolvarCanvas'],
  tolvar_text_width: function (text, bytes, px, bold) {
    var m = tolvarCanvas.measure;
    if (!m) m = tolvarCanvas.measure = document.createElement('canvas').getContext('2d');
    m.font = tolvarCanvas.font(px, bold);
    return m.measureText(UTF8ToString(text, bytes)).width;
  },

  tolvar_text_line_height__deps: ['$tolvarCanvas'],
  tolvar_text_line_height: function (px, bold) {
    var m = tolvarCanvas.measure;
    if (!m) m = tolvarCanvas.measure = document.createElement('canvas').getContext('2d');
    m.font = tolvarCanvas.font(px, bold);
    var box = m.measureText('Hg');
    return Math.ceil(box.fontBoundingBoxAscent + box.fontBoundingBoxDescent);
  },

  // Lines set on a canvas of their own: shadow, then outline, then the glyphs; the size of
  // the whole goes back through widthOut and heightOut.
  tolvar_text_set__deps: ['$tolvarCanvas'],
  tolvar_text_set: function (id, lines, px, bold, align, color, outline, outlineColor, shadow, shadowColor,
                             widthOut, heightOut) {
    var texts = UTF8ToString(lines).split('\n');
    var m = tolvarCanvas.measure;
    if (!m) m = tolvarCanvas.measure = document.createElement('canvas').getContext('2d');
    var font = tolvarCanvas.font(px, bold);
    m.font = font;
    var metrics = m.measureText('Hg');
    var ascent = Math.ceil(metrics.fontBoundingBoxAscent), lineHeight = Math.ceil(ascent + metrics.fontBoundingBoxDescent);
    var widest = 0, widths = [];
    for (var i = 0; i < texts.length; ++i) {
      widths.push(m.measureText(texts[i]).width);
      widest = Math.max(widest, widths[i]);
    }
    var canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.ceil(widest) + 2 * outline + shadow);
    canvas.height = Math.max(1, lineHeight * texts.length + 2 * outline + shadow);
    var c = canvas.getContext('2d');
    c.font = font;
    c.textBaseline = 'alphabetic';
    c.lineJoin = 'round';
    var passes = [];
    if (shadow > 0) passes.push({dx: shadow, color: shadowColor, stroke: outline});
    if (outline > 0) passes.push({dx: 0, color: outlineColor, stroke: outline});
    passes.push({dx: 0, color: color, stroke: 0});
    for (var p = 0; p < passes.length; ++p) {
      var pass = passes[p];
      c.fillStyle = c.strokeStyle = tolvarCanvas.css(pass.color);
      c.lineWidth = 2 * pass.stroke;
      for (var l = 0; l < texts.length; ++l) {
        var x = outline + (align === 0 ? 0 : align === 2 ? widest - widths[l] : (widest - widths[l]) / 2) + pass.dx;
        var y = outline + ascent + l * lineHeight + pass.dx;
        if (pass.stroke > 0) c.strokeText(texts[l], x, y);
        c.fillText(texts[l], x, y);
      }
    }
    tolvarCanvas.texts.set(id, canvas);
    HEAP32[widthOut >> 2] = canvas.width;
    HEAP32[heightOut >> 2] = canvas.height;
  },

  tolvar_text_draw__deps: ['$tolvarCanvas'],
  tolvar_text_draw: function (id, alpha, x, y, w, h) {
    var canvas = tolvarCanvas.texts.get(id);
    if (!canvas) return;
    var ctx = tolvarCanvas.context();
    ctx.globalAlpha = alpha;
    ctx.drawImage(canvas, x, y, w, h);
  },

  tolvar_text_forget__deps: ['$tolvarCanvas'],
  tolvar_text_forget: function (id) { tolvarCanvas.texts.delete(id); },

  // A short text in the bold face as coverage bytes (at most `capacity`), with the middle of
  // its ink this far below the top; false when it does not fit.
  tolvar_ink__deps: ['$tolvarCanvas'],
  tolvar_ink: function (text, px, out, capacity, widthOut, heightOut, middleOut) {
    var s = UTF8ToString(text);
    var canvas = document.createElement('canvas');
    var c = canvas.getContext('2d');
    var font = tolvarCanvas.font(px, true);
    c.font = font;
    var box = c.measureText(s);
    var ascent = Math.ceil(box.fontBoundingBoxAscent);
    canvas.width = Math.max(1, Math.ceil(box.width));
    canvas.height = Math.max(1, ascent + Math.ceil(box.fontBoundingBoxDescent));
    if (canvas.width * canvas.height > capacity) return 0;
    c.font = font;
    c.textBaseline = 'alphabetic';
    c.fillStyle = '#fff';
    c.fillText(s, 0, ascent);
    var pixels = c.getImageData(0, 0, canvas.width, canvas.height).data;
    for (var i = 0; i < canvas.width * canvas.height; ++i) HEAPU8[out + i] = pixels[4 * i + 3];
    HEAP32[widthOut >> 2] = canvas.width;
    HEAP32[heightOut >> 2] = canvas.height;
    HEAPF32[middleOut >> 2] = ascent - (box.actualBoundingBoxAscent - box.actualBoundingBoxDescent) / 2;
    return 1;
  },

  // Sound: the page's audio context (made on the first touch, as browsers ask) plays what
  // the mixer hands over, in order, a little ahead of time.
  tolvar_audio_rate: function () { return Module.page.audio ? Module.page.audio.sampleRate : 0; },
  tolvar_audio_ahead: function () { return Module.page.audio ? Module.page.audio.secondsAhead() : 0; },
  tolvar_audio_play: function (samples, count) {
    if (Module.page.audio) Module.page.audio.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },

  // A POST on the page's own origin; the answer (or why there is none) goes back to
  // tolvar_posted. The body goes as the same UTF-8 bytes that were signed.
  tolvar_page_post: function (id, path, headers, body) {
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, 10000);
    var answer = function (status, named, text, error) {
      clearTimeout(timer);
      Module.ccall('tolvar_posted', null, ['number', 'number', 'string', 'string', 'string'],
                   [id, status, JSON.stringify(named), text, error]);
    };
    fetch(UTF8ToString(path), {method: 'POST', headers: JSON.parse(UTF8ToString(headers)), body: UTF8ToString(body),
                               cache: 'no-store', credentials: 'omit', signal: controller.signal})
      .then(function (reply) {
        var named = {};
        reply.headers.forEach(function (value, name) { named[name.toLowerCase()] = value; });
        return reply.text().then(function (text) { answer(reply.status, named, text, ''); });
      })
      .catch(function (e) { answer(0, {}, '', e.name === 'AbortError' ? 'no answer within 10 s' : String(e.message)); });
  },

  // A signature by the steps of page_requests.h, with the browser's Web Crypto.
  tolvar_page_sign: function (id, stepsJson) {
    var steps = JSON.parse(UTF8ToString(stepsJson));
    var subtle = self.crypto && self.crypto.subtle, encode = function (t) { return new TextEncoder().encode(t); };
    var hex = function (bytes) {
      return Array.prototype.map.call(new Uint8Array(bytes), function (b) { return (b + 256).toString(16).slice(1); }).join('');
    };
    var hmac = function (key, text) {
      return subtle.importKey('raw', key, {name: 'HMAC', hash: 'SHA-256'}, false, ['sign'])
        .then(function (k) { return subtle.sign('HMAC', k, encode(text)); });
    };
    var answer = function (signature, error) {
      Module.ccall('tolvar_signed', null, ['number', 'string', 'string'], [id, signature, error]);
    };
    if (!subtle) return answer('', 'no Web Crypto: the page must come over https or from this machine');
    var canonical, stringToSign;
    subtle.digest('SHA-256', encode(steps.body))
      .then(function (hash) {
        canonical = steps.canonicalHead + hex(hash);
        return subtle.digest('SHA-256', encode(canonical));
      })
      .then(function (hash) {
        stringToSign = steps.stringToSignHead + hex(hash);
        var key = Promise.resolve(encode(steps.keyStart));
        steps.keySteps.forEach(function (step) { key = key.then(function (k) { return hmac(k, step); }); });
        return key;
      })
      .then(function (key) { return hmac(key, stringToSign); })
      .then(function (signature) { answer(hex(signature), ''); }, function (e) { answer('', String(e.message)); });
  },

  // The hidden text field that brings up a phone's keyboard while a field of the game has the focus.
  tolvar_page_typing: function (on) { Module.page.typing(!!on); },
  tolvar_page_leave: function () { Module.page.leave(); },
  tolvar_page_share: function (text, fragment) { Module.page.share(UTF8ToString(text), UTF8ToString(fragment)); },
  tolvar_page_failed: function (line) { Module.page.failed(UTF8ToString(line)); },
  tolvar_page_language: function (out, capacity) { stringToUTF8(Module.page.language, out, capacity); },
});

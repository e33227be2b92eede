// Takes fonts in (dropped, chosen, or named with ?font=), hands them one at a
// time to the worker that counts them, and shows the worker's report: the
// --html report of korvasto-cli, with a column for each file or face that
// could not be counted, where it would have stood.
(function () {
  'use strict';
  var source = document.getElementById('korvasto-worker').textContent;
  var worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  var drop = document.getElementById('drop');
  var choose = document.getElementById('choose');
  var note = document.getElementById('note');
  var list = document.getElementById('files');
  var frame = document.getElementById('report');
  var clear = document.getElementById('clear');
  var charsText = document.getElementById('chars-text');
  var charsCount = document.getElementById('chars-count');
  var charsFile = document.getElementById('chars-file');
  var charsNote = document.getElementById('chars-note');
  // Every file in the order given: its name, its state, and once counted
  // its entries, korvasto-cli's JSON object for a face or its message for an
  // error. Read by the browser test too.
  var files = [];
  window.korvastoFiles = files;
  var queue = Promise.resolve();
  var waiting = {};
  var ticking = null;
  var nextId = 0;
  var report = null;
  var workerReady;
  var started = new Promise(function (resolve) { workerReady = resolve; });
  var languageButton = document.getElementById('language');
  var downloads = document.getElementById('downloads');

  // The page's texts in English and in Chinese: those of its HTML by their
  // data-text name, and those it writes as it goes. The messages of the
  // counting core are korvasto-cli's own, in English.
  var texts = {
    en: {
      title: 'Korvasto: Chinese character sets in a font',
      intro: 'How many characters of each Chinese character set and each Unicode CJK block a ' +
        'font covers, and which it lacks: korvasto-cli\'s counts, by the same code, in this page.',
      private: 'Your fonts stay on this machine.',
      privateMore: 'They are read by this page, in this browser, and sent nowhere: the page makes ' +
        'no request at all, but for the fonts its address names with',
      privateEnd: '.',
      drop: 'Drop font files here (TTF, OTF, TTC, OTC, WOFF, WOFF2), or',
      choose: 'choose them',
      dropEnd: '. Each face gets a column, in the order given.',
      clear: 'Clear',
      downloadCsv: 'Download the counts as CSV',
      downloadJson: 'Download the counts as JSON',
      ownLabel: 'Your own text',
      own: ': its characters become one more row,',
      ownAs: ', as with',
      ownHow: '. Paste it here, drop a',
      ownDrop: 'file on the page, or',
      ownChoose: 'choose one',
      ownEnd: '.',
      charsCount: 'Count this text',
      footer: 'Contains zlib and brotli (their licences are in the page\'s source, at its end).',
      report: 'Coverage report',
      other: { name: '\u4e2d\u6587', lang: 'zh-Hans', title: '\u4e2d\u6587\u754c\u9762' },
      counted: function (faces, files) {
        return faces + (faces === 1 ? ' face' : ' faces') + ' counted from ' + files +
          (files === 1 ? ' file.' : ' files.');
      },
      reading: 'Reading ',
      counting: 'Counting ',
      drawing: 'Drawing the report of ',
      moreWaiting: function (n) { return '; ' + n + ' more waiting'; },
      waiting: ': waiting',
      colon: ': ',
      comma: ', ',
      faces: function (n) { return n + (n === 1 ? ' face' : ' faces'); },
      errors: function (n) { return n + (n === 1 ? ' error' : ' errors'); },
      times: function (counted, shown) { return 'counted in ' + counted + ', shown in ' + shown; },
      countingText: function (name) { return 'Counting ' + name + '\u2026'; },
      rowSize: function (name, size) { return 'The row "' + name + '": ' + size + ' characters.'; },
      rowEvery: function (name) { return 'The row "' + name + '" is counted for every font given.'; },
      pasted: 'pasted text',
      textFailed: 'the text could not be counted',
      countFailed: 'the count failed',
      notLoaded: 'not loaded: ?font= names fonts of the page\'s own web address ' +
        '(a page opened from a file loads none); drop the file instead',
      answered: function (status, text) { return 'the address answered ' + status + ' ' + text; },
      notFetched: function (reason) { return 'could not be loaded (' + reason + ')'; }
    },
    zh: {
      title: 'Korvasto\uff1a\u5b57\u4f53\u7684\u4e2d\u6587\u5b57\u7b26\u96c6\u8986\u76d6',
      intro: '\u5b57\u4f53\u8986\u76d6\u5404\u4e2d\u6587\u5b57\u7b26\u96c6\u4e0e\u5404 Unicode \u4e2d\u65e5\u97e9\u533a\u5757\u7684\u591a\u5c11\u5b57\u3001\u7f3a\u54ea\u4e9b\u5b57\uff1a' +
        '\u4e0e korvasto-cli \u540c\u4e00\u5957\u4ee3\u7801\u7684\u8ba1\u6570\uff0c\u5728\u672c\u9875\u4e2d\u5b8c\u6210\u3002',
      private: '\u5b57\u4f53\u4e0d\u79bb\u5f00\u672c\u673a\u3002',
      privateMore: '\u5b57\u4f53\u7531\u672c\u9875\u5728\u672c\u6d4f\u89c8\u5668\u4e2d\u8bfb\u53d6\uff0c\u4e0d\u53d1\u5f80\u4efb\u4f55\u5730\u65b9\uff1a\u672c\u9875\u4e0d\u53d1\u51fa\u4efb\u4f55\u8bf7\u6c42\uff0c' +
        '\u53ea\u6709\u9875\u9762\u5730\u5740\u7528',
      privateEnd: ' \u6307\u5b9a\u7684\u5b57\u4f53\u9664\u5916\u3002',
      drop: '\u628a\u5b57\u4f53\u6587\u4ef6\uff08TTF\u3001OTF\u3001TTC\u3001OTC\u3001WOFF\u3001WOFF2\uff09\u62d6\u5230\u8fd9\u91cc\uff0c\u6216',
      choose: '\u9009\u62e9\u6587\u4ef6',
      dropEnd: '\u3002\u6bcf\u4e2a\u5b57\u4f53\u5360\u4e00\u5217\uff0c\u6309\u7ed9\u51fa\u7684\u987a\u5e8f\u6392\u5217\u3002',
      clear: '\u6e05\u9664',
      downloadCsv: '\u4e0b\u8f7d\u8ba1\u6570\uff08CSV\uff09',
      downloadJson: '\u4e0b\u8f7d\u8ba1\u6570\uff08JSON\uff09',
      ownLabel: '\u81ea\u5df1\u7684\u6587\u672c',
      own: '\uff1a\u5176\u4e2d\u7684\u5b57\u6210\u4e3a\u591a\u51fa\u7684\u4e00\u884c',
      ownAs: '\uff0c\u4e0e',
      ownHow: ' \u76f8\u540c\u3002\u7c98\u8d34\u5230\u8fd9\u91cc\uff0c\u628a',
      ownDrop: '\u6587\u4ef6\u62d6\u5230\u9875\u9762\u4e0a\uff0c\u6216',
      ownChoose: '\u9009\u62e9\u4e00\u4e2a',
      ownEnd: '\u3002',
      charsCount: '\u8ba1\u6570\u8fd9\u6bb5\u6587\u672c',
      footer: '\u542b zlib \u4e0e brotli\uff08\u5176\u8bb8\u53ef\u8bc1\u5728\u672c\u9875\u6e90\u7801\u672b\u5c3e\uff09\u3002',
      report: '\u8986\u76d6\u62a5\u544a',
      other: { name: 'English', lang: 'en', title: 'English interface' },
      counted: function (faces, files) {
        return '\u5df2\u8ba1\u6570 ' + faces + ' \u4e2a\u5b57\u4f53\uff0c\u6765\u81ea ' + files + ' \u4e2a\u6587\u4ef6\u3002';
      },
      reading: '\u6b63\u5728\u8bfb\u53d6 ',
      counting: '\u6b63\u5728\u8ba1\u6570 ',
      drawing: '\u6b63\u5728\u7ed8\u5236\u62a5\u544a\uff1a',
      moreWaiting: function (n) { return '\uff1b\u8fd8\u6709 ' + n + ' \u4e2a\u5728\u7b49\u5f85'; },
      waiting: '\uff1a\u7b49\u5f85\u4e2d',
      colon: '\uff1a',
      comma: '\uff0c',
      faces: function (n) { return n + ' \u4e2a\u5b57\u4f53'; },
      errors: function (n) { return n + ' \u4e2a\u9519\u8bef'; },
      times: function (counted, shown) { return '\u8ba1\u6570\u7528\u65f6 ' + counted + '\uff0c\u663e\u793a\u7528\u65f6 ' + shown; },
      countingText: function (name) { return '\u6b63\u5728\u8ba1\u6570 ' + name + '\u2026'; },
      rowSize: function (name, size) { return '\u300c' + name + '\u300d\u884c\uff1a' + size + ' \u4e2a\u5b57\u3002'; },
      rowEvery: function (name) { return '\u300c' + name + '\u300d\u884c\u4e3a\u6bcf\u4e2a\u7ed9\u51fa\u7684\u5b57\u4f53\u8ba1\u6570\u3002'; },
      pasted: '\u7c98\u8d34\u7684\u6587\u672c',
      textFailed: '\u65e0\u6cd5\u8ba1\u6570\u8fd9\u6bb5\u6587\u672c',
      countFailed: '\u8ba1\u6570\u5931\u8d25',
      notLoaded: '\u672a\u8f7d\u5165\uff1a?font= \u53ea\u6307\u5b9a\u4e0e\u672c\u9875\u540c\u4e00\u7f51\u5740\u7684\u5b57\u4f53\uff08\u4ece\u6587\u4ef6\u6253\u5f00\u7684\u9875\u9762\u4e0d\u8f7d\u5165\u4efb\u4f55\u5b57\u4f53\uff09\uff1b\u8bf7\u6539\u4e3a\u62d6\u5165\u6587\u4ef6',
      answered: function (status, text) { return '\u8be5\u5730\u5740\u56de\u7b54 ' + status + ' ' + text; },
      notFetched: function (reason) { return '\u65e0\u6cd5\u8f7d\u5165\uff08' + reason + '\uff09'; }
    }
  };
  // Chosen by the browser's languages, the first of them that the page
  // speaks, until the switch chooses (and the browser keeps that choice).
  function firstLanguage() {
    try {
      var kept = localStorage.getItem('korvasto-language');
      if (texts[kept]) return kept;
    } catch (e) { /* no storage for a page opened so */ }
    var wanted = navigator.languages && navigator.languages.length ? navigator.languages
      : [navigator.language || 'en'];
    for (var i = 0; i < wanted.length; ++i) {
      var primary = String(wanted[i]).toLowerCase().split('-')[0];
      if (texts[primary]) return primary;
    }
    return 'en';
  }
  var language = firstLanguage();
  var say = texts[language];
  // The text of the own row's note, again in a language chosen later.
  var charsSaid = function () { return ''; };

  function sizeText(bytes) {
    if (bytes === undefined) return '';
    if (bytes >= 1048576) return (bytes / 1048576).toFixed(1) + ' MiB';
    return Math.max(1, Math.round(bytes / 1024)) + ' KiB';
  }

  function secondsText(ms) {
    return ms < 1000 ? Math.round(ms) + ' ms' : (ms / 1000).toFixed(1) + ' s';
  }

  function busy() {
    return files.some(function (file) { return file.state !== 'done'; });
  }

  function showNote() {
    var now = files.filter(function (file) { return file.state !== 'done' && file.state !== 'waiting'; })[0];
    var left = files.filter(function (file) { return file.state === 'waiting'; }).length;
    document.documentElement.setAttribute('data-state', busy() ? 'busy' : 'idle');
    clear.hidden = busy() || files.length === 0;
    if (!now) {
      var faces = 0;
      files.forEach(function (file) {
        file.entries.forEach(function (entry) { if (entry.face) ++faces; });
      });
      note.textContent = files.length === 0 ? '' : say.counted(faces, files.length);
      downloads.hidden = faces === 0;
      if (ticking) clearInterval(ticking);
      ticking = null;
      return;
    }
    downloads.hidden = true;
    note.textContent = say[now.state] + now.name +
      (now.size !== undefined ? ' (' + sizeText(now.size) + ')' : '') + '… ' +
      secondsText(performance.now() - now.started) +
      (left ? say.moreWaiting(left) : '');
    if (!ticking) ticking = setInterval(showNote, 100);
  }

  function fileItem(file) {
    var item = document.createElement('li');
    item.setAttribute('data-id', String(file.id));
    file.item = item;
    list.appendChild(item);
    drawItem(file);
  }

  function drawItem(file) {
    var item = file.item;
    var errors = file.entries.filter(function (entry) { return entry.error; });
    var faces = file.entries.length - errors.length;
    item.className = errors.length ? 'failed' : '';
    item.textContent = file.name + (file.size !== undefined ? ' (' + sizeText(file.size) + ')' : '');
    if (file.state !== 'done') {
      item.textContent += say.waiting;
      return;
    }
    var said = faces ? say.faces(faces) : '';
    if (errors.length) said += (said ? say.comma : '') + say.errors(errors.length);
    item.textContent += say.colon + said + say.comma;
    var time = document.createElement('span');
    time.className = 'time';
    // The count alone, as korvasto-cli's, and with the report drawn.
    var counted = file.countedMs === undefined ? file.ms : file.countedMs;
    time.textContent = say.times(secondsText(counted), secondsText(file.ms));
    time.setAttribute('data-counted-ms', counted.toFixed(1));
    time.setAttribute('data-ms', file.ms.toFixed(1));
    item.appendChild(time);
  }

  // Adds a file to the queue; `read` gives it as a Blob when its turn
  // comes, so that only the file being counted is loaded.
  function add(name, size, read) {
    var file = { id: nextId++, name: name, size: size, state: 'waiting', entries: [], ms: 0 };
    files.push(file);
    fileItem(file);
    showNote();
    queue = queue.then(function () {
      file.state = 'reading';
      file.started = performance.now();
      showNote();
      return Promise.all([read(), started]).then(function (got) {
        var blob = got[0];
        // Kept for the report's drawing of the face's glyphs.
        file.blob = blob;
        // Timed from here: from the font in hand (a dropped file, or one
        // loaded by its address) and the worker started to its counts.
        file.size = blob.size;
        file.started = performance.now();
        return new Promise(function (resolve) {
          waiting[file.id] = { file: file, done: resolve };
          worker.postMessage({ id: file.id, name: name, file: blob });
        });
      }, function (reason) {
        finish(file, [{ error: name + ': ' + reason }], null);
      });
    }).catch(function (error) {
      // A fault of the page, not of the font: the next file still comes.
      if (file.state !== 'done') finish(file, [{ error: name + ': ' + reasonOf(error) }], null);
    });
  }

  function finish(file, entries, page) {
    file.entries = entries;
    file.ms = performance.now() - file.started;
    file.state = 'done';
    drawItem(file);
    if (page !== null) report = page;
    draw();
    showNote();
  }

  // The user's own text (`blob`, named `name`; none without a blob) becomes
  // the row "chars" of every face, counted and to come, after the fonts
  // given before it.
  function setChars(name, blob) {
    charsSaid = function () { return blob ? say.countingText(name) : ''; };
    charsNote.textContent = charsSaid();
    queue = queue.then(function () {
      return new Promise(function (resolve) {
        var id = nextId++;
        waiting[id] = { chars: true, name: name, done: resolve };
        worker.postMessage({ id: id, chars: true, name: name, file: blob || null });
      });
    });
  }

  var charsSets = 0;
  function charsSet(job, message) {
    var answer = message.answer;
    // How many texts were answered, for the browser test.
    document.documentElement.setAttribute('data-chars-sets', String(++charsSets));
    if (answer.error) {
      charsNote.className = 'note failed';
      charsSaid = function () { return answer.error; };
      charsNote.textContent = charsSaid();
      return;
    }
    charsNote.className = 'note';
    var faces = answer.faces;
    var sample = faces.length ? faces[0].face.chars : null;
    charsSaid = function () {
      return !job.name ? '' : sample ? say.rowSize(sample.name, sample.size) : say.rowEvery(job.name);
    };
    charsNote.textContent = charsSaid();
    var k = 0;
    files.forEach(function (file) {
      file.entries = file.entries.map(function (entry) { return entry.face ? faces[k++] : entry; });
    });
    if (message.report !== null && files.length) {
      report = message.report;
      draw();
    }
  }

  worker.onmessage = function (event) {
    var message = event.data;
    if (message.stage === 'ready') {
      workerReady();
      return;
    }
    var job = waiting[message.id];
    if (!job) return;
    if (message.stage === 'counts' || message.stage === 'glyphs') {
      delete waiting[message.id];
      job.done(message.stage === 'counts' ? message.text : message);
      return;
    }
    if (message.stage === 'chars') {
      delete waiting[message.id];
      charsSet(job, message);
      job.done();
      return;
    }
    if (message.stage === 'counted') {
      job.file.countedMs = performance.now() - job.file.started;
      job.file.countMs = message.countMs;
      job.file.state = 'drawing';
      showNote();
      return;
    }
    if (message.stage !== 'done') {
      job.file.state = message.stage;
      showNote();
      return;
    }
    delete waiting[message.id];
    job.file.reportMs = message.reportMs;
    finish(job.file, message.faces, message.report);
    job.done();
  };

  // A fault of the worker (memory running out, say) ends the file it was
  // counting, not the page.
  worker.onerror = function (event) {
    event.preventDefault();
    Object.keys(waiting).forEach(function (id) {
      var job = waiting[id];
      delete waiting[id];
      if (job.glyphs) {
        job.done({ font: null, regional: {}, notes: [event.message || say.countFailed] });
        return;
      }
      if (job.counts) {
        job.done(null);
        return;
      }
      if (job.chars) {
        charsNote.textContent = job.name + ': ' + (event.message || say.textFailed);
        job.done();
        return;
      }
      finish(job.file, [{ error: job.file.name + ': ' + (event.message || say.countFailed) }], null);
      job.done();
    });
  };

  // The report, then a column for each entry that failed, after the faces
  // counted before it.
  function draw() {
    if (report === null) return;
    frame.hidden = false;
    frame.setAttribute('data-files', String(files.filter(function (file) {
      return file.state === 'done';
    }).length));
    frame.srcdoc = report;
  }

  frame.addEventListener('load', function () {
    var doc = frame.contentDocument;
    if (!doc || !doc.getElementById('matrix')) return;
    frame.contentWindow.korvastoReport.fontOf = fontOf;
    if (language !== 'en') frame.contentWindow.korvastoReport.language(language);
    failedColumns(doc);
    // How many files the report shows, once it is drawn.
    document.documentElement.setAttribute('data-report-files', frame.getAttribute('data-files'));
  });

  // A column for each entry that failed, after the face counted before it
  // (wherever sorting put that face), drawn again whenever the report draws
  // its matrix again.
  function failedColumns(doc) {
    var failed = [];
    var counted = 0;
    files.forEach(function (file) {
      file.entries.forEach(function (entry) {
        if (entry.face) ++counted;
        else failed.push({ before: counted, file: file.name, message: entry.error });
      });
    });
    if (failed.length === 0) return;
    var sheet = doc.styleSheets[0];
    sheet.insertRule('.failed { background: #fdecea; color: #8a1c1c; }', sheet.cssRules.length);
    sheet.insertRule('th.failed .message { display: block; font-weight: normal; ' +
      'font-size: 0.8rem; white-space: normal; }', sheet.cssRules.length);
    function draw() {
      var table = doc.getElementById('matrix');
      if (!table || table.hasAttribute('data-failed')) return;
      table.setAttribute('data-failed', String(failed.length));
      var head = table.querySelector('thead tr');
      var rows = table.querySelectorAll('tbody tr');
      var placed = {};
      failed.forEach(function (column) {
        var after = column.before > 0 ? doc.getElementById('face-' + (column.before - 1))
          : head.firstElementChild;
        // A face the reader hid: the column goes last.
        var at = after ? Array.prototype.indexOf.call(head.children, after) + 1
          : head.children.length;
        at += placed[column.before] || 0;
        placed[column.before] = (placed[column.before] || 0) + 1;
        var th = doc.createElement('th');
        th.scope = 'col';
        th.className = 'failed';
        var name = doc.createElement('span');
        name.className = 'face-name';
        name.textContent = column.file;
        var message = doc.createElement('span');
        message.className = 'message';
        message.textContent = column.message;
        th.appendChild(name);
        th.appendChild(message);
        head.insertBefore(th, head.children[at] || null);
        Array.prototype.forEach.call(rows, function (row) {
          if (row.classList.contains('group')) {
            row.firstElementChild.colSpan += 1;
            return;
          }
          var cell = doc.createElement('td');
          cell.className = 'failed';
          row.insertBefore(cell, row.children[at] || null);
        });
      });
    }
    draw();
    new MutationObserver(draw).observe(doc.body, { childList: true, subtree: true });
  }

  // The font of the report's face `f` (the faces in the order counted), for
  // the report to draw the face's own glyphs: the file's bytes, or for a
  // member of a collection the member cut out as a font of its own (a
  // browser draws only a collection's first face), with the characters whose
  // glyph each language changes. Asked of the worker once a face.
  function fontOf(f) {
    var found = null;
    files.forEach(function (file) {
      var faces = file.entries.filter(function (entry) { return entry.face; });
      faces.forEach(function (entry) {
        if (f-- === 0) found = { file: file, face: entry.face, cut: file.entries.length > 1 };
      });
    });
    if (!found || !found.file.blob) return Promise.resolve({ font: null, regional: {}, notes: [] });
    var file = found.file;
    var index = found.face.index;
    file.fonts = file.fonts || {};
    if (!file.fonts[index]) {
      file.fonts[index] = new Promise(function (resolve) {
        var id = nextId++;
        waiting[id] = { glyphs: true, done: resolve };
        worker.postMessage({ id: id, glyphs: true, name: file.name, file: file.blob, index: index,
          cut: found.cut });
      });
    }
    // Each report takes the bytes into a FontFace: a copy for each.
    return file.fonts[index].then(function (got) {
      return { font: got.font && got.font.slice(0), regional: got.regional, notes: got.notes };
    });
  }

  function reasonOf(error) {
    return error && error.message ? error.message : String(error);
  }

  // A text file is taken as the own text, anything else as a font.
  function addFiles(list) {
    Array.prototype.forEach.call(list, function (file) {
      if (/\.txt$/i.test(file.name) || file.type === 'text/plain') {
        setChars(file.name, file);
        return;
      }
      add(file.name, file.size, function () { return Promise.resolve(file); });
    });
  }

  // ?font=URL, repeatable: fonts of this page's own origin only, fetched
  // without cookies of other sites and never followed elsewhere.
  function addAddressed() {
    new URLSearchParams(location.search).getAll('font').forEach(function (given) {
      var url = null;
      try { url = new URL(given, location.href); } catch (e) { /* said below */ }
      var path = url ? url.pathname.split('/').pop() : '';
      var name = given;
      try { name = decodeURIComponent(path) || given; } catch (e) { name = path || given; }
      add(name, undefined, function () {
        if (!url || location.protocol === 'file:' || url.origin !== location.origin) {
          return Promise.reject(say.notLoaded);
        }
        return fetch(url.href, { mode: 'same-origin', credentials: 'same-origin' })
          .then(function (answer) {
            if (!answer.ok) throw say.answered(answer.status, answer.statusText);
            return answer.blob();
          }, function (error) {
            throw say.notFetched(reasonOf(error));
          });
      });
    });
  }

  choose.addEventListener('change', function () {
    addFiles(choose.files);
    choose.value = '';
  });
  // Text dragged (not a file) into the text box is the box's own to take.
  function textIntoBox(event) {
    var types = event.dataTransfer ? Array.prototype.slice.call(event.dataTransfer.types) : [];
    return event.target === charsText && types.indexOf('Files') < 0;
  }
  // A file dropped anywhere on the page is taken, never opened by the
  // browser in the page's place.
  document.addEventListener('dragover', function (event) {
    if (textIntoBox(event)) return;
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', function (event) {
    if (event.target === drop || !event.relatedTarget) drop.classList.remove('over');
  });
  document.addEventListener('drop', function (event) {
    if (textIntoBox(event)) return;
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer && event.dataTransfer.files.length) addFiles(event.dataTransfer.files);
  });
  drop.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      choose.click();
    }
  });
  charsCount.addEventListener('click', function () {
    var text = charsText.value;
    setChars(text ? say.pasted : '', text ? new Blob([text], { type: 'text/plain' }) : null);
  });
  charsFile.addEventListener('change', function () {
    if (charsFile.files.length) setChars(charsFile.files[0].name, charsFile.files[0]);
    charsFile.value = '';
  });
  clear.addEventListener('click', function () {
    if (busy()) return;
    files.length = 0;
    list.textContent = '';
    report = null;
    frame.hidden = true;
    frame.removeAttribute('srcdoc');
    worker.postMessage({ id: -1, forget: true });
    showNote();
  });

  // The page, the files' list, the notes and the report in `lang`.
  function speak(lang) {
    language = lang;
    say = texts[lang];
    document.documentElement.lang = lang === 'zh' ? 'zh-Hans' : 'en';
    document.title = say.title;
    Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (element) {
      element.textContent = say[element.getAttribute('data-text')];
    });
    frame.title = say.report;
    languageButton.textContent = say.other.name;
    languageButton.lang = say.other.lang;
    languageButton.title = say.other.title;
    files.forEach(function (file) { if (file.item) drawItem(file); });
    charsNote.textContent = charsSaid();
    showNote();
    var shown = frame.contentWindow && frame.contentWindow.korvastoReport;
    if (!frame.hidden && shown) shown.language(lang);
  }

  languageButton.addEventListener('click', function () {
    var next = language === 'zh' ? 'en' : 'zh';
    try { localStorage.setItem('korvasto-language', next); } catch (e) { /* kept for now only */ }
    speak(next);
  });

  // The counts of every face so far, as korvasto-cli --csv or --json gives
  // them for the same files named alone: the same bytes.
  function download(form, name, type) {
    var id = nextId++;
    new Promise(function (resolve) {
      waiting[id] = { counts: true, done: resolve };
      worker.postMessage({ id: id, counts: form });
    }).then(function (text) {
      if (text === null) return;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: type }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      document.body.removeChild(link);
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    });
  }
  document.getElementById('download-csv').addEventListener('click', function () {
    download('csv', 'korvasto-counts.csv', 'text/csv');
  });
  // One JSON object a line, a face each, as korvasto-cli --json prints them.
  document.getElementById('download-json').addEventListener('click', function () {
    download('json', 'korvasto-counts.jsonl', 'application/jsonl');
  });

  speak(language);
  addAddressed();
  showNote();
})();

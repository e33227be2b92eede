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
      note.textContent = files.length === 0 ? ''
        : faces + (faces === 1 ? ' face' : ' faces') + ' counted from ' + files.length +
          (files.length === 1 ? ' file.' : ' files.');
      if (ticking) clearInterval(ticking);
      ticking = null;
      return;
    }
    var doing = { reading: 'Reading', counting: 'Counting', drawing: 'Drawing the report of' };
    note.textContent = doing[now.state] + ' ' + now.name +
      (now.size !== undefined ? ' (' + sizeText(now.size) + ')' : '') + '… ' +
      secondsText(performance.now() - now.started) +
      (left ? '; ' + left + ' more waiting' : '');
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
      item.textContent += ': waiting';
      return;
    }
    var said = faces ? faces + (faces === 1 ? ' face' : ' faces') : '';
    if (errors.length) said += (said ? ', ' : '') + errors.length + (errors.length === 1 ? ' error' : ' errors');
    item.textContent += ': ' + said + ', ';
    var time = document.createElement('span');
    time.className = 'time';
    // The count alone, as korvasto-cli's, and with the report drawn.
    var counted = file.countedMs === undefined ? file.ms : file.countedMs;
    time.textContent = 'counted in ' + secondsText(counted) + ', shown in ' + secondsText(file.ms);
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
    charsNote.textContent = blob ? 'Counting ' + name + '…' : '';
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
      charsNote.textContent = answer.error;
      return;
    }
    charsNote.className = 'note';
    var faces = answer.faces;
    var sample = faces.length ? faces[0].face.chars : null;
    charsNote.textContent = !job.name ? ''
      : sample ? 'The row "' + sample.name + '": ' + sample.size + ' characters.'
      : 'The row "' + job.name + '" is counted for every font given.';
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
      if (job.chars) {
        charsNote.textContent = job.name + ': ' + (event.message || 'the text could not be counted');
        job.done();
        return;
      }
      finish(job.file, [{ error: job.file.name + ': ' + (event.message || 'the count failed') }], null);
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
          return Promise.reject('not loaded: ?font= names fonts of the page\'s own web address ' +
            '(a page opened from a file loads none); drop the file instead');
        }
        return fetch(url.href, { mode: 'same-origin', credentials: 'same-origin' })
          .then(function (answer) {
            if (!answer.ok) throw 'the address answered ' + answer.status + ' ' + answer.statusText;
            return answer.blob();
          }, function (error) {
            throw 'could not be loaded (' + reasonOf(error) + ')';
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
    setChars(text ? 'pasted text' : '', text ? new Blob([text], { type: 'text/plain' }) : null);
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

  addAddressed();
  showNote();
})();

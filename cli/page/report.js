// Opens a cell's missing characters. They are kept in the page as runs of
// code points and drawn a slice at a time, so that a row lacking tens of
// thousands costs nothing until it is opened, and little then.
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('korvasto-data').textContent);
  var dialog = document.getElementById('missing');
  var title = document.getElementById('missing-title');
  var summary = document.getElementById('missing-summary');
  var status = document.getElementById('missing-status');
  var chars = document.getElementById('missing-chars');
  var more = document.getElementById('missing-more');
  var slice = 480;
  var shown = { codes: [], drawn: 0 };

  // The inverse of the report's runs: "G" or "G.R" in base 36, G codes
  // skipped after the previous run, then R + 1 codes missing.
  function decode(runs) {
    var codes = [];
    if (!runs) return codes;
    var next = 0;
    runs.split(',').forEach(function (run) {
      var parts = run.split('.');
      var first = next + parseInt(parts[0], 36);
      var last = first + (parts.length > 1 ? parseInt(parts[1], 36) : 0);
      for (var code = first; code <= last; ++code) codes.push(code);
      next = last + 1;
    });
    return codes;
  }

  function codePoint(code) {
    var hex = code.toString(16).toUpperCase();
    while (hex.length < 4) hex = '0' + hex;
    return 'U+' + hex;
  }

  function drawMore() {
    var end = Math.min(shown.codes.length, shown.drawn + slice);
    var fragment = document.createDocumentFragment();
    for (var i = shown.drawn; i < end; ++i) {
      var box = document.createElement('span');
      box.className = 'char';
      var glyph = document.createElement('span');
      glyph.className = 'glyph';
      glyph.textContent = String.fromCodePoint(shown.codes[i]);
      var code = document.createElement('span');
      code.className = 'code';
      code.textContent = codePoint(shown.codes[i]);
      box.appendChild(glyph);
      box.appendChild(code);
      fragment.appendChild(box);
    }
    chars.appendChild(fragment);
    shown.drawn = end;
    var left = shown.codes.length - end;
    more.hidden = left === 0;
    more.textContent = 'Show ' + Math.min(left, slice) + ' more (' + left + ' not shown)';
  }

  function open(faceIndex, rowIndex) {
    var face = data.faces[faceIndex];
    var row = data.rows[rowIndex];
    if (!face || !row) return;
    shown = { codes: decode(face.missing[rowIndex]), drawn: 0 };
    title.textContent = row.name + ' — ' + face.label;
    summary.textContent = shown.codes.length === 0
      ? 'Nothing is missing.'
      : shown.codes.length + ' missing, in code point order (as korvasto-cli --missing ' +
        row.key + ' lists them), drawn in the fonts this browser has: one that none of ' +
        'them has shows as a box.';
    status.textContent = '';
    chars.textContent = '';
    dialog.setAttribute('data-face', String(faceIndex));
    dialog.setAttribute('data-row', String(rowIndex));
    drawMore();
    if (!dialog.open) dialog.showModal();
  }

  function copy(text, what) {
    function done() { status.textContent = 'Copied ' + shown.codes.length + ' ' + what + '.'; }
    function fallback() {
      var area = document.createElement('textarea');
      area.value = text;
      dialog.appendChild(area);
      area.select();
      var ok = document.execCommand('copy');
      dialog.removeChild(area);
      if (ok) done(); else status.textContent = 'The browser refused to copy.';
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, fallback);
    } else {
      fallback();
    }
  }

  // A cell's place as its id holds it: "c-FACE-ROW".
  function openCell(cell) {
    var parts = cell.id.split('-');
    open(Number(parts[1]), Number(parts[2]));
  }

  // "#missing-FACE-ROW" opens that cell at once, so that a link can name one.
  function openFromAddress() {
    var match = /^#missing-(\d+)-(\d+)$/.exec(location.hash);
    if (match) open(Number(match[1]), Number(match[2]));
  }

  document.getElementById('matrix').addEventListener('click', function (event) {
    var cell = event.target.closest('td.cell');
    if (cell) openCell(cell);
  });
  document.getElementById('matrix').addEventListener('keydown', function (event) {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    var cell = event.target.closest('td.cell');
    if (!cell) return;
    event.preventDefault();
    openCell(cell);
  });
  more.addEventListener('click', drawMore);
  // Scrolling to the end of what is drawn draws the next slice.
  if ('IntersectionObserver' in window) {
    new IntersectionObserver(function (seen) {
      if (seen[0].isIntersecting && dialog.open && !more.hidden) drawMore();
    }, { root: dialog }).observe(more);
  }
  document.getElementById('missing-copy').addEventListener('click', function () {
    copy(shown.codes.map(function (c) { return String.fromCodePoint(c) + '\n'; }).join(''),
      'characters');
  });
  document.getElementById('missing-copy-codes').addEventListener('click', function () {
    copy(shown.codes.map(function (c) { return codePoint(c) + '\n'; }).join(''), 'code points');
  });
  document.getElementById('missing-close').addEventListener('click', function () {
    dialog.close();
  });
  window.addEventListener('hashchange', openFromAddress);
  openFromAddress();
  document.documentElement.setAttribute('data-ready-ms', String(Math.round(performance.now())));
})();

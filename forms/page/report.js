// The report's matrix and its missing-characters dialog, drawn from a data
// object: the report's own (the page's #korvasto-data) or one a page hands to
// korvastoReport.show. Each face's codes and each row's entries are kept as
// runs of code points; a cell's missing characters are the entries its face
// does not map, worked out when the cell opens and drawn a slice at a time,
// so that neither the page nor its opening grows with what the faces lack.
//
// The data: {rows: [{key, name, zh, group, groupZh, size, entries}],
//            faces: [{name, file, fileName, index, faces, counts, codes,
//                     empty, emptyNote, noOs2, codePages}],
//            codePages: [{number, script, set}]}
// with `entries` and `codes` in the runs form below and `counts` row by row;
// a face's `empty` maps a row's place to its characters mapped to empty
// glyphs (null: not checked, `emptyNote` says why), and its `codePages`
// holds for each of the data's [declared, covered, advice] as 1/0 and text.
// The parts after `codes` are optional.
(function () {
  'use strict';
  var slice = 480;
  // The faces a band of the printed matrix holds: as many as an A4
  // landscape page is wide for (the widths are in report.css).
  var printBand = 9;
  // The missing characters a printed cell begins with.
  var printedMissing = 8;

  // The report's own texts in each language it speaks; the rows' names are
  // the data's, in English and Chinese at once, and so are the notes and
  // advice the data carries. English unless a page asks for another
  // (korvastoReport.language).
  var texts = {
    en: {
      hideEmpty: function (n) { return ' Hide the faces that count nothing (' + n + ')'; },
      missingTitle: 'Missing characters',
      copyChars: 'Copy characters',
      copyCodes: 'Copy code points',
      save: 'Save as text',
      close: 'Close',
      orderGiven: 'Faces in the order given',
      sortedBy: function (row) { return 'Faces sorted by ' + row + ', most first'; },
      hidden: function (n) { return '; ' + n + ' hidden'; },
      sortHelp: '. Activate a row\u2019s name to sort by it, again to undo.',
      printLegend: function (n) {
        return 'Each cell that lacks characters gives how many it lacks and the first ' + n +
          ' of them, in code point order.';
      },
      faces: function (n) { return n + (n === 1 ? ' face' : ' faces'); },
      facesBand: function (a, b, n) { return 'Faces ' + a + '\u2013' + b + ' of ' + n; },
      corner: 'Set or block',
      noName: '(no name)',
      faceOf: function (i, n) { return 'face ' + i + ' of ' + n; },
      faceLabel: function (i) { return ' (face ' + i + ')'; },
      codePage: function (n) { return 'Code page ' + n; },
      coveredAll: function (set) { return ' \u00b7 covered: all of ' + set; },
      declared: 'declared',
      noOs2: 'no \u2018OS/2\u2019 table',
      notDeclared: 'not declared',
      covered: ', covered',
      notCovered: ', not covered',
      sortTitle: 'Sort the faces by this row, most first',
      entries: function (n) { return ' \u00b7 ' + n + ' entries'; },
      nothingMissing: 'Nothing missing',
      missingClick: function (n) { return n + ' missing: click to list them'; },
      complete: 'complete',
      most: 'most in this row',
      empty: function (n) { return n + ' empty'; },
      emptyTitle: function (n, key) {
        return n + ' of its characters map to glyphs that draw nothing ' +
          '(korvasto-cli --empty ' + key + ' lists them)';
      },
      lacks: function (n) { return n + ' missing'; },
      nothingIsMissing: 'Nothing is missing.',
      summary: function (n, key) {
        return n + ' missing, in code point order (as korvasto-cli --missing ' + key +
          ' lists them), drawn in the fonts this browser has: one that none of ' +
          'them has shows as a box.';
      },
      more: function (n, left) { return 'Show ' + n + ' more (' + left + ' not shown)'; },
      glyphs: function (shown, has) {
        return 'In the font itself: ' + (shown < has ? 'the first ' + shown + ' of ' : '') + has +
          ' characters of the row it has; marked where the language\'s glyph differs.';
      },
      handed: function (name) { return 'Handed to the browser to save as ' + name + '.'; },
      copied: function (n, codes) {
        return 'Copied ' + n + (codes ? ' code points.' : ' characters.');
      },
      refused: 'The browser refused to copy.',
      nowhere: function (hash, last, key) {
        return 'The address ' + hash + ' names nothing in this report. ' +
          '#missing-FACE-KEY opens a cell: FACE from 0 to ' + last +
          ', KEY a row\u2019s key, such as ' + key + '.';
      },
      header: null
    },
    zh: {
      hideEmpty: function (n) { return ' \u9690\u85cf\u4e00\u5b57\u672a\u8ba1\u7684\u5b57\u4f53\uff08' + n + '\uff09'; },
      missingTitle: '\u7f3a\u5c11\u7684\u5b57',
      copyChars: '\u590d\u5236\u5b57\u7b26',
      copyCodes: '\u590d\u5236\u7801\u4f4d',
      save: '\u5b58\u4e3a\u6587\u672c',
      close: '\u5173\u95ed',
      orderGiven: '\u5b57\u4f53\u6309\u7ed9\u51fa\u7684\u987a\u5e8f\u6392\u5217',
      sortedBy: function (row) { return '\u5b57\u4f53\u6309\u300c' + row + '\u300d\u6392\u5e8f\uff0c\u591a\u8005\u5728\u524d'; },
      hidden: function (n) { return '\uff1b\u9690\u85cf ' + n + ' \u4e2a'; },
      sortHelp: '\u3002\u70b9\u51fb\u884c\u540d\u6309\u8be5\u884c\u6392\u5e8f\uff0c\u518d\u70b9\u4e00\u6b21\u8fd8\u539f\u3002',
      printLegend: function (n) {
        return '\u6bcf\u4e2a\u7f3a\u5b57\u7684\u683c\u5b50\u7ed9\u51fa\u7f3a\u5b57\u6570\u53ca\u524d ' + n + ' \u4e2a\u7f3a\u5b57\uff0c\u6309\u7801\u4f4d\u6392\u5217\u3002';
      },
      faces: function (n) { return n + ' \u4e2a\u5b57\u4f53'; },
      facesBand: function (a, b, n) { return '\u7b2c ' + a + '\u2013' + b + ' \u4e2a\u5b57\u4f53\uff0c\u5171 ' + n + ' \u4e2a'; },
      corner: '\u5b57\u7b26\u96c6\u6216\u533a\u5757',
      noName: '\uff08\u65e0\u540d\u79f0\uff09',
      faceOf: function (i, n) { return '\u7b2c ' + i + ' \u4e2a\u5b57\u4f53\uff0c\u5171 ' + n + ' \u4e2a'; },
      faceLabel: function (i) { return '\uff08\u7b2c ' + i + ' \u4e2a\uff09'; },
      codePage: function (n) { return '\u4ee3\u7801\u9875 ' + n; },
      coveredAll: function (set) { return ' \u00b7 \u8986\u76d6\uff1a' + set + ' \u5168\u90e8'; },
      declared: '\u5df2\u58f0\u660e',
      noOs2: '\u65e0 \u2018OS/2\u2019 \u8868',
      notDeclared: '\u672a\u58f0\u660e',
      covered: '\uff0c\u5df2\u8986\u76d6',
      notCovered: '\uff0c\u672a\u8986\u76d6',
      sortTitle: '\u6309\u6b64\u884c\u6392\u5e8f\u5b57\u4f53\uff0c\u591a\u8005\u5728\u524d',
      entries: function (n) { return ' \u00b7 ' + n + ' \u4e2a\u6761\u76ee'; },
      nothingMissing: '\u65e0\u7f3a\u5b57',
      missingClick: function (n) { return '\u7f3a ' + n + ' \u5b57\uff1a\u70b9\u51fb\u5217\u51fa'; },
      complete: '\u5b8c\u6574',
      most: '\u672c\u884c\u6700\u591a',
      empty: function (n) { return n + ' \u4e2a\u7a7a\u5b57\u5f62'; },
      emptyTitle: function (n, key) {
        return '\u5176\u4e2d ' + n + ' \u4e2a\u5b57\u6620\u5c04\u5230\u4e0d\u753b\u4efb\u4f55\u4e1c\u897f\u7684\u5b57\u5f62\uff08korvasto-cli --empty ' + key + ' \u5217\u51fa\u5b83\u4eec\uff09';
      },
      lacks: function (n) { return '\u7f3a ' + n; },
      nothingIsMissing: '\u4e0d\u7f3a\u4efb\u4f55\u5b57\u3002',
      summary: function (n, key) {
        return '\u7f3a ' + n + ' \u5b57\uff0c\u6309\u7801\u4f4d\u6392\u5217\uff08\u4e0e korvasto-cli --missing ' + key +
          ' \u5217\u51fa\u7684\u76f8\u540c\uff09\uff0c\u4ee5\u672c\u6d4f\u89c8\u5668\u7684\u5b57\u4f53\u663e\u793a\uff1a\u54ea\u4e2a\u5b57\u4f53\u90fd\u6ca1\u6709\u7684\u5b57\u663e\u793a\u4e3a\u65b9\u6846\u3002';
      },
      more: function (n, left) { return '\u518d\u663e\u793a ' + n + ' \u4e2a\uff08\u8fd8\u6709 ' + left + ' \u4e2a\u672a\u663e\u793a\uff09'; },
      glyphs: function (shown, has) {
        return '\u5b57\u4f53\u81ea\u8eab\u7684\u5b57\u5f62\uff1a\u8be5\u884c\u6709 ' + has + ' \u5b57' +
          (shown < has ? '\uff0c\u663e\u793a\u524d ' + shown + ' \u5b57' : '') + '\uff1b\u6807\u51fa\u7684\u5b57\u5728\u8be5\u8bed\u8a00\u4e0b\u5b57\u5f62\u4e0d\u540c\u3002';
      },
      handed: function (name) { return '\u5df2\u4ea4\u7ed9\u6d4f\u89c8\u5668\u5b58\u4e3a ' + name + '\u3002'; },
      copied: function (n, codes) {
        return '\u5df2\u590d\u5236 ' + n + (codes ? ' \u4e2a\u7801\u4f4d\u3002' : ' \u4e2a\u5b57\u7b26\u3002');
      },
      refused: '\u6d4f\u89c8\u5668\u62d2\u7edd\u590d\u5236\u3002',
      nowhere: function (hash, last, key) {
        return '\u5730\u5740 ' + hash + ' \u5728\u672c\u62a5\u544a\u4e2d\u4e0d\u6307\u5411\u4efb\u4f55\u5185\u5bb9\u3002' +
          '#missing-\u5b57\u4f53-\u952e \u6253\u5f00\u4e00\u683c\uff1a\u5b57\u4f53\u4e3a 0 \u5230 ' + last +
          '\uff0c\u952e\u4e3a\u67d0\u884c\u7684\u952e\uff0c\u5982 ' + key + '\u3002';
      },
      // The header korvasto-cli writes in English: its title and paragraphs.
      header: function (faces) {
        return ['Korvasto \u8986\u76d6\u62a5\u544a',
          faces + ' \u4e2a\u5b57\u4f53\uff0c\u6309\u4e2d\u6587\u5b57\u7b26\u96c6\u4e0e Unicode \u4e2d\u65e5\u97e9\u533a\u5757\u8ba1\u6570\u3002\u6bcf\u683c\u663e\u793a\u5b57\u4f53\u5728\u8be5\u884c\u7684\u5b57\u6570/\u603b\u6570\u3001\u767e\u5206\u6bd4\uff08\u5411\u4e0b\u53d6\u6574\uff09\u4e0e\u8fdb\u5ea6\u6761\u3002',
          '\u2713 \u65e0\u7f3a\u5b57\u3000\u2605 \u672c\u884c\u6700\u591a\u3000\u70b9\u51fb\u683c\u5b50\uff08\u6216\u805a\u7126\u540e\u6309 Enter\uff09\u67e5\u770b\u5b57\u4f53\u7f3a\u5c11\u7684\u5b57\u3002\u3000\u70b9\u51fb\u884c\u540d\u6309\u8be5\u884c\u6392\u5e8f\u3002',
          '\u8fdb\u5ea6\u6761\u4e0e\u767e\u5206\u6bd4\u6309\u8be5\u884c\u53ef\u8ba1\u5165\u7684\u6761\u76ee\u4e2d\u5b57\u4f53\u6240\u6620\u5c04\u7684\u8ba1\u7b97\uff0c\u56e0\u6b64\u53ea\u6709\u65e0\u7f3a\u5b57\u7684\u884c\u663e\u793a 100%\uff1b\u82e5\u4e00\u884c\u53ef\u8ba1\u5165\u7684\u6761\u76ee\u6570\u4e0e\u5176\u5927\u5c0f\u4e0d\u540c\uff0c\u884c\u540d\u5904\u4f1a\u6ce8\u660e\u3002'];
      }
    }
  };
  var say = texts.en;

  // "G" or "G.R" in base 36, comma-separated: G codes skipped after the
  // previous run, then R + 1 codes. Read into [first, last] pairs.
  function decodeRuns(text) {
    var runs = [];
    if (!text) return runs;
    var next = 0;
    text.split(',').forEach(function (run) {
      var dot = run.indexOf('.');
      var first = next + parseInt(dot < 0 ? run : run.slice(0, dot), 36);
      var last = first + (dot < 0 ? 0 : parseInt(run.slice(dot + 1), 36));
      runs.push([first, last]);
      next = last + 1;
    });
    return runs;
  }

  function runsSize(runs) {
    var size = 0;
    for (var i = 0; i < runs.length; ++i) size += runs[i][1] - runs[i][0] + 1;
    return size;
  }

  // The first run of `runs` that ends at or after `code`.
  function firstEndingFrom(runs, code) {
    var low = 0;
    var high = runs.length;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (runs[middle][1] < code) low = middle + 1; else high = middle;
    }
    return low;
  }

  // How many codes `a` and `b` share: each run of the shorter looks up the
  // runs of the longer it meets, so a face of a few codes costs a few steps
  // against a list of thousands.
  function commonSize(a, b) {
    if (a.length > b.length) { var t = a; a = b; b = t; }
    var size = 0;
    for (var i = 0; i < a.length; ++i) {
      for (var j = firstEndingFrom(b, a[i][0]); j < b.length && b[j][0] <= a[i][1]; ++j) {
        size += Math.min(a[i][1], b[j][1]) - Math.max(a[i][0], b[j][0]) + 1;
      }
    }
    return size;
  }

  // The codes of `entries` that `codes` does not hold, ascending; the first
  // `most` of them when given.
  function missingCodes(entries, codes, most) {
    var out = [];
    var limit = most === undefined ? Infinity : most;
    for (var i = 0; i < entries.length; ++i) {
      var code = entries[i][0];
      var last = entries[i][1];
      // A run of codes may reach over several runs of entries.
      var j = firstEndingFrom(codes, code);
      while (code <= last) {
        if (j < codes.length && codes[j][0] <= code) {
          code = codes[j][1] + 1;
          ++j;
          continue;
        }
        var end = j < codes.length ? Math.min(last, codes[j][0] - 1) : last;
        for (; code <= end; ++code) {
          if (out.length >= limit) return out;
          out.push(code);
        }
      }
    }
    return out;
  }

  // The codes of `entries` that `codes` holds, ascending; the first `most`.
  function coveredCodes(entries, codes, most) {
    var out = [];
    for (var i = 0; i < entries.length; ++i) {
      for (var j = firstEndingFrom(codes, entries[i][0]); j < codes.length &&
        codes[j][0] <= entries[i][1]; ++j) {
        var last = Math.min(entries[i][1], codes[j][1]);
        for (var c = Math.max(entries[i][0], codes[j][0]); c <= last; ++c) {
          if (out.length >= most) return out;
          out.push(c);
        }
      }
    }
    return out;
  }

  // As the text output rounds it: one decimal, rounded down.
  function percentText(have, size) {
    var permille = size === 0 ? 0 : Math.floor(have * 1000 / size);
    return Math.floor(permille / 10) + '.' + (permille % 10);
  }

  function codePoint(code) {
    var hex = code.toString(16).toUpperCase();
    while (hex.length < 4) hex = '0' + hex;
    return 'U+' + hex;
  }

  function make(tag, className, text) {
    var element = document.createElement(tag);
    if (className) element.className = className;
    if (text !== undefined) element.textContent = text;
    return element;
  }

  function faceLabel(face) {
    var label = face.name || face.file;
    if (face.faces > 1) label += say.faceLabel(face.index);
    return label;
  }

  // The file name rule the windows share (gui-common/saved_file_name.cpp),
  // held to one table of names by the tests of both. A part of a name that
  // every system takes: control and format characters (C1, U+202E, U+200B,
  // a lone surrogate), line and paragraph separators, separators of folders
  // and what Windows refuses become "_", so that a font's name can neither
  // reorder nor hide what the user is shown; a run of spaces becomes one
  // hyphen; no leading dot or hyphen; at most 100 UTF-16 units, never half
  // a pair; never empty.
  function fileNamePart(text) {
    var part = text.replace(/[\p{Cc}\p{Cf}\p{Cs}\p{Zl}\p{Zp}\\/:*?"<>|]/gu, '_')
      .replace(/\p{Zs}+/gu, '-').replace(/^[.-]+/, '');
    if (part.length > 100) part = part.slice(0, /[\ud800-\udbff]/.test(part[99]) ? 99 : 100);
    return part || 'face';
  }

  function utf8Length(code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }

  // The longest start of `text` that is at most `bytes` long in UTF-8, cut
  // between characters.
  function cutToBytes(text, bytes) {
    var used = 0;
    var end = 0;
    while (end < text.length) {
      var code = text.codePointAt(end);
      used += utf8Length(code);
      if (used > bytes) break;
      end += code > 0xffff ? 2 : 1;
    }
    return text.slice(0, end);
  }

  // "<face>-<key>-missing.txt", at most 255 bytes of UTF-8 (the most a
  // file name may have on Linux and macOS): a long face name is cut, the
  // ending kept.
  function savedFileName(face, key) {
    var ending = '-missing.txt';
    var keyPart = cutToBytes(fileNamePart(key), 255 - ending.length - 1 - 4);
    var used = ending.length + 1 + new TextEncoder().encode(keyPart).length;
    return cutToBytes(fileNamePart(face), 255 - used) + '-' + keyPart + ending;
  }

  function Report(root, data) {
    var self = this;
    this.data = data;
    this.rows = data.rows.map(function (row) {
      var entries = decodeRuns(row.entries);
      return { row: row, entries: entries, size: runsSize(entries) };
    });
    this.faces = data.faces.map(function (face) { return decodeRuns(face.codes); });
    // Missing of each cell, and the most any face has of each row.
    this.missing = this.faces.map(function (codes) {
      return self.rows.map(function (r) { return r.size - commonSize(r.entries, codes); });
    });
    this.best = this.rows.map(function (r, ri) {
      var most = 0;
      var allEqual = true;
      data.faces.forEach(function (face) {
        most = Math.max(most, face.counts[ri]);
        allEqual = allEqual && face.counts[ri] === data.faces[0].counts[ri];
      });
      return allEqual ? -1 : most;
    });
    this.empty = data.faces.map(function (face) {
      return face.counts.every(function (count) { return count === 0; });
    });
    this.sortRow = -1;
    this.hideEmpty = false;
    this.shown = { codes: [], drawn: 0, face: -1, row: -1 };
    this.root = root;
    root.textContent = '';
    this.build(root);
    this.draw();
  }

  Report.prototype.build = function (root) {
    var self = this;
    var controls = make('div', 'controls');
    this.sortStatus = make('span', 'sort-status');
    this.sortStatus.id = 'sort-status';
    this.sortStatus.setAttribute('role', 'status');
    var emptyCount = this.empty.filter(Boolean).length;
    var label = make('label', 'hide-empty');
    this.hideBox = make('input');
    this.hideBox.type = 'checkbox';
    this.hideBox.id = 'hide-empty';
    this.hideBox.disabled = emptyCount === 0;
    label.appendChild(this.hideBox);
    label.appendChild(document.createTextNode(say.hideEmpty(emptyCount)));
    controls.appendChild(this.sortStatus);
    controls.appendChild(label);
    this.notice = make('p', 'notice');
    this.notice.id = 'notice';
    this.notice.setAttribute('role', 'alert');
    this.notice.hidden = true;
    this.bands = make('div', 'print-bands');
    this.bands.id = 'print-bands';
    this.scroll = make('div', 'matrix-scroll');
    root.appendChild(controls);
    root.appendChild(this.notice);
    root.appendChild(this.bands);
    root.appendChild(this.scroll);
    this.buildDialog(root);

    this.hideBox.addEventListener('change', function () {
      self.hideEmpty = self.hideBox.checked;
      self.draw();
    });
    this.scroll.addEventListener('click', function (event) {
      var sort = event.target.closest('button.sort');
      if (sort) { self.sortBy(Number(sort.getAttribute('data-row'))); return; }
      var cell = event.target.closest('td.cell');
      if (cell) self.openCell(cell);
    });
    this.scroll.addEventListener('keydown', function (event) {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      var cell = event.target.closest('td.cell');
      if (!cell) return;
      event.preventDefault();
      self.openCell(cell);
    });
  };

  Report.prototype.buildDialog = function (root) {
    var self = this;
    var dialog = this.dialog = make('dialog');
    dialog.id = 'missing';
    dialog.setAttribute('aria-labelledby', 'missing-title');
    var head = make('div', 'dialog-head');
    this.title = make('h2', '', say.missingTitle);
    this.title.id = 'missing-title';
    this.summary = make('p');
    this.summary.id = 'missing-summary';
    head.appendChild(this.title);
    head.appendChild(this.summary);
    var buttons = [['missing-copy', say.copyChars], ['missing-copy-codes', say.copyCodes],
      ['missing-save', say.save], ['missing-close', say.close]];
    buttons.forEach(function (b) {
      var button = make('button', '', b[1]);
      button.type = 'button';
      button.id = b[0];
      head.appendChild(button);
    });
    this.status = make('span');
    this.status.id = 'missing-status';
    this.status.setAttribute('role', 'status');
    head.appendChild(this.status);
    this.chars = make('div', 'chars');
    this.chars.id = 'missing-chars';
    this.more = make('button', 'more');
    this.more.type = 'button';
    this.more.id = 'missing-more';
    this.more.hidden = true;
    this.glyphs = make('div', 'glyphs');
    this.glyphs.id = 'glyphs';
    this.glyphs.hidden = true;
    dialog.appendChild(head);
    dialog.appendChild(this.glyphs);
    dialog.appendChild(this.chars);
    dialog.appendChild(this.more);
    root.appendChild(dialog);

    this.more.addEventListener('click', function () { self.drawMore(); });
    // Scrolling to the end of what is drawn draws the next slice.
    if ('IntersectionObserver' in window) {
      new IntersectionObserver(function (seen) {
        if (seen[0].isIntersecting && dialog.open && !self.more.hidden) self.drawMore();
      }, { root: dialog }).observe(this.more);
    }
    head.querySelector('#missing-copy').addEventListener('click', function () {
      self.copy(self.missingText(String.fromCodePoint), false);
    });
    head.querySelector('#missing-copy-codes').addEventListener('click', function () {
      self.copy(self.missingText(codePoint), true);
    });
    head.querySelector('#missing-save').addEventListener('click', function () { self.save(); });
    head.querySelector('#missing-close').addEventListener('click', function () { dialog.close(); });
  };

  // The faces in the order shown: as given, or best first by the sorted
  // row's count, ties by name, as korvasto-cli --rank orders them.
  Report.prototype.order = function () {
    var faces = this.data.faces;
    var order = [];
    for (var f = 0; f < faces.length; ++f) {
      if (!(this.hideEmpty && this.empty[f])) order.push(f);
    }
    if (this.sortRow >= 0) {
      var r = this.sortRow;
      order.sort(function (a, b) {
        var byCount = faces[b].counts[r] - faces[a].counts[r];
        if (byCount !== 0) return byCount;
        var x = faceLabel(faces[a]);
        var y = faceLabel(faces[b]);
        return x < y ? -1 : x > y ? 1 : a - b;
      });
    }
    return order;
  };

  Report.prototype.sortBy = function (rowIndex) {
    this.sortRow = this.sortRow === rowIndex ? -1 : rowIndex;
    this.draw();
    var button = this.scroll.querySelector('button.sort[data-row="' + rowIndex + '"]');
    if (button) button.focus();
  };

  Report.prototype.draw = function () {
    var order = this.order();
    this.scroll.textContent = '';
    this.scroll.appendChild(this.table(order, true));
    var hidden = this.data.faces.length - order.length;
    this.sortStatus.textContent = (this.sortRow < 0
      ? say.orderGiven
      : say.sortedBy(this.data.rows[this.sortRow].name)) +
      (hidden ? say.hidden(hidden) : '') + say.sortHelp;
    if (document.documentElement.classList.contains('printing')) this.drawBands();
  };

  Report.prototype.drawBands = function () {
    var order = this.order();
    this.bands.textContent = '';
    this.bands.appendChild(make('p', 'print-legend', say.printLegend(printedMissing)));
    for (var start = 0; start < order.length || start === 0; start += printBand) {
      var band = make('section', 'band');
      var end = Math.min(order.length, start + printBand);
      band.appendChild(make('h2', 'band-title', order.length <= printBand
        ? say.faces(order.length) : say.facesBand(start + 1, end, order.length)));
      var notes = [];
      var table = this.table(order.slice(start, end), false, notes);
      // Widths on paper (277 mm inside report.css's margins): nine faces of
      // 25 mm beside 46 mm of the rows' names; fewer faces give the names
      // 60 mm, so that most take one line, and each face up to 38 mm.
      var faces = end - start;
      var names = faces >= printBand ? 46 : 60;
      var each = Math.min(38, Math.floor((277 - names) / Math.max(1, faces)));
      table.style.width = names + each * faces + 'mm';
      Array.prototype.forEach.call(table.querySelectorAll('thead th'), function (th, i) {
        th.style.width = (i === 0 ? names : each) + 'mm';
      });
      band.appendChild(table);
      // A note that faces share is printed once under the band, not in every
      // column of a header that repeats on each page.
      if (notes.length) {
        var list = make('ol', 'band-notes');
        notes.forEach(function (note) { list.appendChild(make('li', '', note)); });
        band.appendChild(list);
      }
      this.bands.appendChild(band);
    }
    document.documentElement.classList.add('printing');
  };

  // A file name that breaks where a column is too narrow for it only before
  // a dot, after a hyphen or an underscore, or between the words of a name
  // written in camel case ("BabelStone|Han|.ttf"), never inside a word.
  function fileNameText(element, name) {
    name.split(/(?=\.)|(?<=[_-])|(?<=\p{Ll})(?=\p{Lu})/u).forEach(function (piece, i) {
      if (i) element.appendChild(document.createElement('wbr'));
      element.appendChild(document.createTextNode(piece));
    });
    return element;
  }

  // The matrix of `order`'s faces; only the one on screen has ids and
  // controls. Printed, the faces' notes go into `notes` (each once), the
  // header giving their numbers.
  Report.prototype.table = function (order, onScreen, notes) {
    var self = this;
    var data = this.data;
    var table = make('table', 'matrix');
    if (onScreen) table.id = 'matrix';
    var head = make('thead');
    var headRow = make('tr');
    var corner = make('th', 'corner', say.corner);
    corner.scope = 'col';
    headRow.appendChild(corner);
    order.forEach(function (f) {
      var face = data.faces[f];
      var th = make('th');
      th.scope = 'col';
      if (onScreen) th.id = 'face-' + f;
      var name = make('span', 'face-name', face.name || say.noName);
      th.appendChild(name);
      var file = fileNameText(make('span', 'face-file'), face.fileName);
      file.title = face.file;
      th.appendChild(file);
      if (face.faces > 1) {
        th.appendChild(make('span', 'face-index', say.faceOf(face.index, face.faces)));
      }
      if (face.emptyNote && notes) {
        var number = notes.indexOf(face.emptyNote);
        if (number < 0) number = notes.push(face.emptyNote) - 1;
        name.appendChild(make('sup', 'note-ref', String(number + 1)));
      } else if (face.emptyNote) {
        th.appendChild(make('span', 'face-note', face.emptyNote));
      }
      headRow.appendChild(th);
    });
    head.appendChild(headRow);
    table.appendChild(head);
    var body = make('tbody');
    var group = null;
    this.rows.forEach(function (r, ri) {
      var row = r.row;
      if (row.group !== group) {
        group = row.group;
        var groupRow = make('tr', 'group');
        var th = make('th', '', row.group);
        th.colSpan = order.length + 1;
        if (row.groupZh) {
          th.appendChild(document.createTextNode(' '));
          var zh = make('span', '', row.groupZh);
          zh.lang = 'zh-Hans';
          th.appendChild(zh);
        }
        groupRow.appendChild(th);
        body.appendChild(groupRow);
      }
      var tr = make('tr');
      tr.setAttribute('data-key', row.key);
      tr.appendChild(self.rowHead(r, ri, onScreen));
      order.forEach(function (f) { tr.appendChild(self.cell(f, ri, onScreen)); });
      body.appendChild(tr);
    });
    this.codePageRows(body, order);
    table.appendChild(body);
    return table;
  };

  // A row group of the code pages each face declares, against what it
  // covers; a cell where the two disagree is marked and says what follows.
  Report.prototype.codePageRows = function (body, order) {
    var data = this.data;
    if (!data.codePages || !data.faces.some(function (face) { return face.codePages; })) return;
    var groupRow = make('tr', 'group');
    var th = make('th', '', 'Code pages declared ');
    th.colSpan = order.length + 1;
    var zh = make('span', '', '\u58f0\u660e\u7684\u4ee3\u7801\u9875');
    zh.lang = 'zh-Hans';
    th.appendChild(zh);
    groupRow.appendChild(th);
    body.appendChild(groupRow);
    data.codePages.forEach(function (page, p) {
      var tr = make('tr', 'code-page');
      tr.setAttribute('data-key', 'cp' + page.number);
      var head = make('th');
      head.scope = 'row';
      head.appendChild(make('span', 'en', say.codePage(page.number)));
      head.appendChild(make('span', 'key', page.script + (page.set ? say.coveredAll(page.set) : '')));
      tr.appendChild(head);
      order.forEach(function (f) {
        var face = data.faces[f];
        var state = face.codePages && face.codePages[p];
        var td = make('td', 'page');
        if (!state) { tr.appendChild(td); return; }
        var text = state[0] ? say.declared : face.noOs2 ? say.noOs2 : say.notDeclared;
        if (state.length > 1) text += state[1] ? say.covered : say.notCovered;
        td.appendChild(make('span', 'count', text));
        if (state.length > 2) {
          td.className += ' disagree';
          var mark = make('span', 'mark disagree', '\u26a0');
          mark.title = state[2];
          td.appendChild(mark);
          td.appendChild(make('span', 'advice', state[2]));
        }
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
  };

  // A row whose entries that can count are another number than its size
  // names them.
  Report.prototype.rowHead = function (r, ri, onScreen) {
    var row = r.row;
    var th = make('th');
    th.scope = 'row';
    var holder = th;
    if (onScreen) {
      holder = make('button', 'sort');
      holder.type = 'button';
      holder.setAttribute('data-row', String(ri));
      holder.title = say.sortTitle;
      holder.setAttribute('aria-pressed', String(this.sortRow === ri));
      th.appendChild(holder);
      if (this.sortRow === ri) th.setAttribute('aria-sort', 'descending');
    }
    holder.appendChild(make('span', 'en', row.name));
    if (row.zh && row.zh !== row.name) {
      var zh = make('span', 'zh', row.zh);
      zh.lang = 'zh-Hans';
      holder.appendChild(zh);
    }
    holder.appendChild(make('span', 'key',
      row.key + (r.size !== row.size ? say.entries(r.size) : '')));
    return th;
  };

  // Bar and percentage are of the row's entries that can count and that the
  // face maps, as in the text output: they read complete only when nothing
  // is missing, whatever the count beside the size.
  Report.prototype.cell = function (f, ri, onScreen) {
    var face = this.data.faces[f];
    var r = this.rows[ri];
    var count = face.counts[ri];
    var missing = this.missing[f][ri];
    var complete = missing === 0;
    var best = this.best[ri] > 0 && count === this.best[ri];
    var td = make('td', 'cell' + (complete ? ' complete' : '') + (best ? ' best' : ''));
    if (onScreen) {
      td.id = 'c-' + f + '-' + ri;
      td.tabIndex = 0;
    }
    td.title = complete ? say.nothingMissing : say.missingClick(missing);
    td.appendChild(make('span', 'count', count + '/' + r.row.size));
    if (complete) {
      var done = make('span', 'mark done', '\u2713');
      done.title = say.complete;
      td.appendChild(done);
    }
    if (best) {
      var star = make('span', 'mark best', '\u2605');
      star.title = say.most;
      td.appendChild(star);
    }
    var empty = face.empty && face.empty[ri];
    if (empty) {
      var blank = make('span', 'mark empty', say.empty(empty));
      blank.title = say.emptyTitle(empty, r.row.key);
      td.appendChild(blank);
    }
    var percent = percentText(r.size - missing, r.size);
    var meter = make('span', 'meter');
    var bar = make('progress', '', percent + '%');
    bar.max = 100;
    bar.value = Number(percent);
    meter.appendChild(bar);
    meter.appendChild(make('span', 'percent', percent + '%'));
    if (onScreen) td.appendChild(meter);
    // Paper has no dialog: a printed cell says what it lacks, and how it
    // begins, under its count (with the percentage, which ✓ stands for in a
    // complete one).
    if (!onScreen && !complete) {
      var first = missingCodes(r.entries, this.faces[f], printedMissing);
      var lacks = make('span', 'lacks');
      lacks.appendChild(make('span', 'percent', percent + '%'));
      lacks.appendChild(make('span', 'lacks-count', say.lacks(missing)));
      lacks.appendChild(document.createTextNode(' '));
      lacks.appendChild(make('span', 'lacks-chars', first.map(function (code) {
        return String.fromCodePoint(code);
      }).join('') + (missing > first.length ? '\u2026' : '')));
      td.appendChild(lacks);
    }
    return td;
  };

  // A cell's place as its id holds it: "c-FACE-ROW".
  Report.prototype.openCell = function (cell) {
    var parts = cell.id.split('-');
    this.open(Number(parts[1]), Number(parts[2]));
  };

  Report.prototype.open = function (faceIndex, rowIndex) {
    var face = this.data.faces[faceIndex];
    var r = this.rows[rowIndex];
    if (!face || !r) return;
    var codes = missingCodes(r.entries, this.faces[faceIndex]);
    this.shown = { codes: codes, drawn: 0, face: faceIndex, row: rowIndex };
    this.title.textContent = r.row.name + ' \u2014 ' + faceLabel(face);
    this.summary.textContent = codes.length === 0
      ? say.nothingIsMissing : say.summary(codes.length, r.row.key);
    this.status.textContent = '';
    this.chars.textContent = '';
    // Nothing to copy or save.
    var none = codes.length === 0;
    ['missing-copy', 'missing-copy-codes', 'missing-save'].forEach(function (id) {
      this.dialog.querySelector('#' + id).disabled = none;
    }, this);
    this.dialog.setAttribute('data-face', String(faceIndex));
    this.dialog.setAttribute('data-row', String(rowIndex));
    this.dialog.setAttribute('data-file', this.saveName());
    this.drawMore();
    this.drawGlyphs(faceIndex, rowIndex);
    if (!this.dialog.open) this.dialog.showModal();
  };

  // The languages whose forms are drawn side by side: the browser applies a
  // font's 'locl' by the lang attribute.
  var languages = ['zh-Hans', 'zh-Hant', 'zh-HK', 'ja', 'ko'];
  var glyphsDrawn = 1000;
  // Punctuation changes its form in vertical writing.
  var verticalRows = { 'cjk-symbols': 1, fullwidth: 1 };

  // Face `f`'s font, a FontFace of its own, where a page hands the font's
  // bytes (korvastoReport.fontOf: a promise of {font, regional, notes}).
  Report.prototype.faceFont = function (f) {
    this.fonts = this.fonts || {};
    if (!this.fonts[f]) {
      this.fonts[f] = window.korvastoReport.fontOf(f).then(function (got) {
        if (!got.font) return got;
        var face = new FontFace('korvasto-face-' + f, got.font);
        got.font = null;
        return face.load().then(function () {
          document.fonts.add(face);
          got.family = face.family;
          return got;
        }, function (e) {
          got.notes = got.notes.concat(['the browser did not take the font: ' + e]);
          return got;
        });
      });
    }
    return this.fonts[f];
  };

  // The row's characters the face has, in the face's own glyphs under each
  // language, those whose glyph that language's 'locl' changes marked.
  Report.prototype.drawGlyphs = function (f, ri) {
    var self = this;
    var box = this.glyphs;
    box.textContent = '';
    box.hidden = !window.korvastoReport.fontOf;
    if (box.hidden) return;
    var r = this.rows[ri];
    var has = commonSize(r.entries, this.faces[f]);
    var codes = coveredCodes(r.entries, this.faces[f], glyphsDrawn);
    if (!codes.length) { box.hidden = true; return; }
    this.faceFont(f).then(function (got) {
      if (self.shown.face !== f || self.shown.row !== ri) return;
      box.appendChild(make('p', 'glyphs-note', say.glyphs(codes.length, has)));
      got.notes.forEach(function (note) { box.appendChild(make('p', 'glyphs-note', note)); });
      if (got.family) box.setAttribute('data-family', got.family);
      var side = make('div', 'glyph-languages');
      languages.forEach(function (lang) {
        var changed = {};
        (got.regional[lang] || []).forEach(function (c) { changed[c] = 1; });
        var column = make('div', 'glyph-language');
        column.setAttribute('data-lang', lang);
        var text = make('div', verticalRows[r.row.key] ? 'glyph-text vertical' : 'glyph-text');
        text.lang = lang;
        if (got.family) text.style.fontFamily = '"' + got.family + '"';
        var plain = '';
        var marked = 0;
        codes.forEach(function (c) {
          if (!changed[c]) { plain += String.fromCodePoint(c); return; }
          text.appendChild(document.createTextNode(plain));
          plain = '';
          var mark = make('mark', '', String.fromCodePoint(c));
          mark.title = codePoint(c);
          text.appendChild(mark);
          ++marked;
        });
        text.appendChild(document.createTextNode(plain));
        column.appendChild(make('h3', '', lang + (marked ? ' \u00b7 ' + marked : '')));
        column.appendChild(text);
        side.appendChild(column);
      });
      box.appendChild(side);
    });
  };

  Report.prototype.drawMore = function () {
    var shown = this.shown;
    var end = Math.min(shown.codes.length, shown.drawn + slice);
    var fragment = document.createDocumentFragment();
    for (var i = shown.drawn; i < end; ++i) {
      var box = make('span', 'char');
      box.appendChild(make('span', 'glyph', String.fromCodePoint(shown.codes[i])));
      box.appendChild(make('span', 'code', codePoint(shown.codes[i])));
      fragment.appendChild(box);
    }
    this.chars.appendChild(fragment);
    shown.drawn = end;
    var left = shown.codes.length - end;
    this.more.hidden = left === 0;
    this.more.textContent = say.more(Math.min(left, slice), left);
  };

  // One a line, as korvasto-cli --missing prints them.
  Report.prototype.missingText = function (form) {
    return this.shown.codes.map(function (c) { return form(c) + '\n'; }).join('');
  };

  // Named after the face and the row's key, like the windows' files.
  Report.prototype.saveName = function () {
    var face = this.data.faces[this.shown.face];
    var name = face.name || face.fileName;
    if (face.faces > 1) name += ' face ' + face.index;
    return savedFileName(name, this.data.rows[this.shown.row].key);
  };

  Report.prototype.save = function () {
    var blob = new Blob([this.missingText(String.fromCodePoint)], { type: 'text/plain' });
    var link = make('a');
    link.href = URL.createObjectURL(blob);
    link.download = this.saveName();
    this.dialog.appendChild(link);
    link.click();
    this.dialog.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    // A page cannot learn whether the browser stored the file (its user may
    // cancel, a disk may be full): it says what it did, not what it hopes.
    this.status.textContent = say.handed(link.download);
  };

  Report.prototype.copy = function (text, codes) {
    var self = this;
    var count = this.shown.codes.length;
    function done() { self.status.textContent = say.copied(count, codes); }
    function fallback() {
      var area = document.createElement('textarea');
      area.value = text;
      self.dialog.appendChild(area);
      area.select();
      var ok = document.execCommand('copy');
      self.dialog.removeChild(area);
      if (ok) done(); else self.status.textContent = say.refused;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, fallback);
    } else {
      fallback();
    }
  };

  // "#missing-FACE-KEY" opens that cell at once, so that a link can name
  // one; an address that names nothing here says so.
  Report.prototype.openAddress = function () {
    var hash = location.hash;
    this.notice.hidden = true;
    if (hash.length <= 1) return;
    var match = /^#missing-(\d+)-(.+)$/.exec(hash);
    var key = null;
    try {
      key = match ? decodeURIComponent(match[2]).toLowerCase() : null;
    } catch (e) {
      key = null;
    }
    var rowIndex = -1;
    for (var r = 0; key !== null && r < this.rows.length; ++r) {
      if (this.rows[r].row.key.toLowerCase() === key) rowIndex = r;
    }
    if (match && rowIndex >= 0 && Number(match[1]) < this.data.faces.length) {
      this.open(Number(match[1]), rowIndex);
      return;
    }
    if (!match) {
      var id = hash.slice(1);
      try { id = decodeURIComponent(id); } catch (e) { /* kept as written */ }
      if (document.getElementById(id)) return;
    }
    var faces = this.data.faces.length;
    this.notice.textContent = say.nowhere(hash, faces - 1,
      this.rows.length ? this.rows[0].row.key : 'gb2312');
    this.notice.hidden = false;
  };

  // The report's header, as korvasto-cli wrote it (in English), in the
  // language of `say`.
  var englishHeader = null;
  function translateHeader(faces) {
    var header = document.querySelector('body > header');
    if (!header) return;
    if (!englishHeader) englishHeader = header.cloneNode(true);
    header.textContent = '';
    if (!say.header) {
      Array.prototype.forEach.call(englishHeader.childNodes, function (node) {
        header.appendChild(node.cloneNode(true));
      });
      return;
    }
    var parts = say.header(faces);
    header.appendChild(make('h1', '', parts[0]));
    header.appendChild(make('p', '', parts[1]));
    header.appendChild(make('p', 'legend', parts[2]));
    header.appendChild(make('p', '', parts[3]));
  }

  // Draws the report again in `lang` ("en" or "zh"), keeping the order of
  // its faces, those it hides and the cell it shows.
  Report.prototype.setLanguage = function (lang) {
    say = texts[lang] || texts.en;
    document.documentElement.lang = say === texts.zh ? 'zh-Hans' : 'en';
    translateHeader(this.data.faces.length);
    var shown = this.dialog.open ? [this.shown.face, this.shown.row] : null;
    if (shown) this.dialog.close();
    this.root.textContent = '';
    this.build(this.root);
    this.hideBox.checked = this.hideEmpty;
    this.draw();
    if (shown) this.open(shown[0], shown[1]);
  };

  var report = null;
  window.korvastoReport = {
    // Speaks `lang` ("en", the default, or "zh") from now on.
    language: function (lang) {
      if (report) report.setLanguage(lang); else say = texts[lang] || texts.en;
    },
    // Draws the report of `data` into `root`, in place of what it held.
    show: function (data, root) {
      report = new Report(root, data);
      return report;
    },
    // Set by a page that holds the fonts: see Report.faceFont.
    fontOf: null,
    decodeRuns: decodeRuns,
    missingCodes: missingCodes,
    savedFileName: savedFileName
  };

  // Printing takes the whole matrix in bands of faces a page wide.
  window.addEventListener('beforeprint', function () { if (report) report.drawBands(); });
  window.addEventListener('afterprint', function () {
    if (report) report.bands.textContent = '';
    document.documentElement.classList.remove('printing');
  });

  var own = document.getElementById('korvasto-data');
  if (own) {
    window.korvastoReport.show(JSON.parse(own.textContent), document.getElementById('report'));
    window.addEventListener('hashchange', function () { report.openAddress(); });
    report.openAddress();
  }
  document.documentElement.setAttribute('data-ready-ms', String(Math.round(performance.now())));
})();

// The page's worker: core.js (the WebAssembly core) comes first in the same
// script. Counts one font file at a time, in the order the page sends them,
// so that the faces take their columns in that order, and answers with the
// faces' entries and the report of every face counted so far.
'use strict';
var core = null;
// The lists are read as the worker starts, before the first font comes.
var ready = korvastoCore().then(function (module) {
  core = module;
  var failed = core.ccall('korvasto_load_lists', 'string', [], []);
  if (failed) throw failed;
});
// Said either way: a core that did not start answers every file with why.
ready.then(function () { postMessage({ stage: 'ready' }); },
  function () { postMessage({ stage: 'ready' }); });
var sent = 0;

// The name korvasto-cli would be given, as one file name of the module's
// file system: no folder, no NUL, never "." or "..".
function fileName(name) {
  var safe = String(name).replace(/[\/\u0000]/g, '\uFFFD');
  return safe === '' || safe === '.' || safe === '..' ? 'font' : safe;
}

function count(job) {
  var folder = '/in' + sent++;
  var name = fileName(job.name);
  postMessage({ id: job.id, stage: 'counting' });
  var faces;
  var FS = core.FS;
  FS.mkdir(folder);
  // The file as the browser holds it (a dropped file stays on its disk):
  // the core reads only the parts of it that it needs, a slice at a time.
  FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: name, data: job.file }] }, folder);
  var started = performance.now();
  try {
    // In the file's own folder, so that a message names the file as
    // korvasto-cli names one given by its name alone.
    FS.chdir(folder);
    faces = JSON.parse(core.ccall('korvasto_count_file', 'string', ['string'], [name]));
  } catch (e) {
    faces = [{ error: name + ': ' + reasonOf(e) }];
  } finally {
    FS.chdir('/');
    FS.unmount(folder);
    FS.rmdir(folder);
  }
  var counted = performance.now();
  // The counts first, then the report, which takes longer for a big font.
  postMessage({ id: job.id, stage: 'counted', faces: faces, countMs: counted - started });
  var report = null;
  try {
    report = core.ccall('korvasto_report_page', 'string', [], []);
  } catch (e) {
    faces.push({ error: name + ': the report could not be drawn (' + reasonOf(e) + ')' });
  }
  postMessage({ id: job.id, stage: 'done', faces: faces, report: report,
    reportMs: performance.now() - counted });
}

// The user's own text, a file or what was pasted (a Blob either way), as
// korvasto-cli --chars reads it; every face so far counts it again.
function setChars(job) {
  var answer;
  if (!job.file) {
    answer = JSON.parse(core.ccall('korvasto_set_chars', 'string', ['string'], ['']));
  } else {
    var folder = '/in' + sent++;
    var name = fileName(job.name);
    var FS = core.FS;
    FS.mkdir(folder);
    FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: name, data: job.file }] }, folder);
    try {
      FS.chdir(folder);
      answer = JSON.parse(core.ccall('korvasto_set_chars', 'string', ['string'], [name]));
    } catch (e) {
      answer = { error: name + ': ' + reasonOf(e) };
    } finally {
      FS.chdir('/');
      FS.unmount(folder);
      FS.rmdir(folder);
    }
  }
  var report = answer.error ? null : core.ccall('korvasto_report_page', 'string', [], []);
  postMessage({ id: job.id, stage: 'chars', answer: answer, report: report });
}

// The font of face `job.index` of the file, for the page to draw its
// glyphs, and the characters whose glyph each language changes.
function glyphs(job) {
  var folder = '/in' + sent++;
  var name = fileName(job.name);
  var FS = core.FS;
  var answer = { id: job.id, stage: 'glyphs', font: null, regional: {}, notes: [] };
  FS.mkdir(folder);
  FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: name, data: job.file }] }, folder);
  try {
    FS.chdir(folder);
    var regional = JSON.parse(core.ccall('korvasto_regional', 'string', ['string', 'number'],
      [name, job.index]));
    answer.notes = regional.notes;
    delete regional.notes;
    answer.regional = regional;
    if (!job.cut) {
      answer.font = new FileReaderSync().readAsArrayBuffer(job.file);
    } else {
      var at = core.ccall('korvasto_face_font', 'number', ['string', 'number'], [name, job.index]);
      if (at) {
        var size = core.ccall('korvasto_face_font_size', 'number', [], []);
        answer.font = core.HEAPU8.slice(at, at + size).buffer;
      } else {
        answer.notes.push(core.ccall('korvasto_message', 'string', [], []));
      }
    }
  } catch (e) {
    answer.notes.push(name + ': ' + reasonOf(e));
  } finally {
    FS.chdir('/');
    FS.unmount(folder);
    FS.rmdir(folder);
  }
  postMessage(answer, answer.font ? [answer.font] : []);
}

function reasonOf(e) {
  return e && e.message ? e.message : String(e);
}

onmessage = function (event) {
  var job = event.data;
  ready.then(function () {
    if (job.forget) {
      core.ccall('korvasto_forget_faces', null, [], []);
    } else if (job.counts) {
      postMessage({ id: job.id, stage: 'counts', form: job.counts,
        text: core.ccall('korvasto_counts', 'string', ['string'], [job.counts]) });
    } else if (job.glyphs) {
      glyphs(job);
    } else if (job.chars) {
      setChars(job);
    } else {
      count(job);
    }
  }, function (e) {
    postMessage({ id: job.id, stage: 'done', report: null,
      faces: [{ error: 'the counting core did not start: ' + e }] });
  });
};

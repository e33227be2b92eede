// The report's (and the page's) saved file names against the table of names
// the windows' test reads too: one rule for all of them.
//   node saved_file_names_test.js report.js saved_file_names.json
'use strict';
const fs = require('fs');
const vm = require('vm');

const [script, table] = process.argv.slice(2);
// The report's script as a page without its data would run it.
const window = { addEventListener() {} };
const context = {
  window,
  document: { getElementById: () => null, documentElement: { setAttribute() {} } },
  performance: { now: () => 0 },
  TextEncoder,
};
vm.runInNewContext(fs.readFileSync(script, 'utf8'), context, { filename: script });
let failed = 0;
for (const { case: name, face, key, name: want } of JSON.parse(fs.readFileSync(table, 'utf8'))) {
  const got = window.korvastoReport.savedFileName(face, key);
  if (got !== want) {
    ++failed;
    console.log(`FAIL ${name}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  }
}
// A lone surrogate, which the table leaves out (not every JSON reader takes
// one), is refused as the windows refuse it.
if (window.korvastoReport.savedFileName('A\ud800B', 'gbk') !== 'A_B-gbk-missing.txt') {
  ++failed;
  console.log('FAIL a lone surrogate');
}
console.log(failed ? `${failed} failed` : 'ok');
process.exit(failed ? 1 : 0);

// Writes the site:
//   node make_site.mjs PAGE SOURCE_DIR MODULE_DIR SITE_DIR FILE...
// PAGE is the page's template. Each element of it marked `data-inline` is
// replaced by the file that it names, found in SOURCE_DIR or else in
// MODULE_DIR: a style sheet or a script by its text, the module by its
// bytes written as characters (moduleText), the icon by its address as
// data, so that the browser does not fetch it a second time beside the
// manifest's icon. The page then gets its version,
// a name made from its contents, in a <meta name="vektor-page">. It is
// written as vektor.html, and as index.html where that is listed, for the
// hosts that serve a folder's own address by its index. The other FILEs
// come from SOURCE_DIR, the service worker's with the site's version, a
// name made from the contents of every file; the hash of each file that it
// keeps but the page; and for the page its version and the hash of the text
// of each element inlined, which is all the worker asks of a page: a host
// may add to it (a banner, a script, a comment) and still serve the
// version's program whole. SITE_DIR is emptied first, so that it holds
// exactly the FILEs, each with its gzip. The same sources give the same
// bytes.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const [pageTemplate, sourceDir, moduleDir, siteDir, ...files] = process.argv.slice(2);
const SERVICE_WORKER = 'service-worker.js';
const PAGES = ['vektor.html', 'index.html'];

function source(name) {
  const own = path.join(sourceDir, name);
  return readFileSync(existsSync(own) ? own : path.join(moduleDir, name));
}

// A script's text ends the element at its first "</script", and a "<!--"
// can hide that end from the parser: neither may stand in an inlined file.
function inlineText(name) {
  const text = source(name).toString('utf8');
  const bad = /<\/script|<!--/i.exec(text);
  if (bad) throw new Error(`${name} cannot stand inside the page: it holds "${bad[0]}"`);
  return text;
}

// A byte of printable ASCII other than "<" and "&" stands for itself, every
// other byte b for the character U+0100 + b: the text holds no markup, no
// NUL and no CR that the parser would change, and it compresses nearly as
// well as the bytes themselves (base64 would add a third).
function moduleText(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b >= 0x20 && b < 0x7f && b !== 0x3c && b !== 0x26 ? b : 0x100 + b);
  return text;
}

const sha256 = (text) => createHash('sha256').update(text).digest('hex');

// The page, and what the worker asks of it: its version and the hash of
// the text of each element inlined.
function page() {
  const parts = [];
  const inlined = (text) => {
    parts.push(sha256(text));
    return text;
  };
  const html = readFileSync(pageTemplate, 'utf8')
    .replace(/<link rel="stylesheet" href="([^"]+)" data-inline>/g, (_, name) => `<style>${inlined(`\n${inlineText(name)}`)}</style>`)
    .replace(/<script type="application\/wasm" id="([^"]+)" src="([^"]+)" data-inline><\/script>/g, (_, id, name) =>
      `<script type="application/wasm" id="${id}">${inlined(moduleText(source(name)))}</script>`)
    .replace(/<script src="([^"]+)" data-inline><\/script>/g, (_, name) => `<script>${inlined(`\n${inlineText(name)}`)}</script>`)
    .replace(/<link rel="icon" href="([^"]+)" type="image\/svg\+xml" data-inline>/g, (_, name) =>
      `<link rel="icon" href="data:image/svg+xml,${encodeURIComponent(source(name).toString('utf8'))}" type="image/svg+xml">`);
  if (html.includes('data-inline') || parts.length === 0) throw new Error(`${pageTemplate}: an element marked data-inline was not replaced`);
  const version = sha256(html).slice(0, 16);
  if (!html.includes('\n</head>')) throw new Error(`${pageTemplate}: no </head> on a line of its own`);
  return { bytes: Buffer.from(html.replace('\n</head>', `\n<meta name="vektor-page" content="${version}">\n</head>`)), version, parts };
}

const contents = new Map();
let thePage = null;
for (const name of files) {
  if (name !== SERVICE_WORKER) contents.set(name, PAGES.includes(name) ? (thePage ??= page()).bytes : source(name));
}
if (files.includes(SERVICE_WORKER)) {
  const template = source(SERVICE_WORKER).toString('utf8');
  const hash = createHash('sha256').update(template);
  const kept = {};
  for (const [name, bytes] of contents) {
    hash.update(`${name}\0${bytes.length}\0`).update(bytes);
    if (!PAGES.includes(name)) kept[name] = `sha256-${createHash('sha256').update(bytes).digest('base64')}`;
  }
  const worker = template
    .replace('@VERSION@', hash.digest('hex').slice(0, 16))
    .replace("{ '@FILES@': '' }", JSON.stringify(kept))
    .replace("{ '@PAGE@': '' }", JSON.stringify({ version: thePage?.version, parts: thePage?.parts }));
  if (/@[A-Z_]+@/.test(worker)) throw new Error(`${SERVICE_WORKER}: a placeholder was not replaced`);
  contents.set(SERVICE_WORKER, Buffer.from(worker));
}

// The gzip of a file, for the hosts that serve it precompressed: by
// Debian's gzip at its highest level, with no name and no time, whose
// bytes are fixed for a release, where node's own zlib gives other bytes
// in other versions of node.
function gzip(bytes) {
  return execFileSync('gzip', ['-9', '-n', '-c'], { input: bytes, maxBuffer: 64 * 1024 * 1024 });
}

rmSync(siteDir, { recursive: true, force: true });
mkdirSync(siteDir, { recursive: true });
for (const [name, bytes] of contents) {
  writeFileSync(path.join(siteDir, name), bytes);
  writeFileSync(path.join(siteDir, `${name}.gz`), gzip(bytes));
}

// A static server for the site, as a plain static host would serve it: a
// folder's own address gives its index.html; each file's gzip beside it is
// sent, as it is, to a browser that takes gzip (nginx's gzip_static), with
// the file's type, an ETag, and 304 for a copy that the browser has
// already; HEAD is answered as GET is, without the body.
//   node web/serve.mjs SITE_DIR [PORT]      serves on 127.0.0.1
import { readFile, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};

// `onResponse(name, bytes, status)` is told of each response: the file
// asked for, the bytes of its body as they go on the wire, and its status.
export function createSiteServer(dir, onResponse = () => {}) {
  return http.createServer(async (request, response) => {
    let name = '';
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '');
      if (name === '' || name.endsWith('/')) name += 'index.html';
    } catch {
      // A path that is not UTF-8 names no file of the site.
    }
    const file = path.join(dir, name);
    const type = TYPES[path.extname(name)];
    // Only the site's own files: nothing outside it, no .gz asked for by name.
    if (type === undefined || path.relative(dir, file).startsWith('..') || !['GET', 'HEAD'].includes(request.method)) {
      response.writeHead(404).end();
      onResponse(name, 0, 404);
      return;
    }
    try {
      const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
      const sent = gzip ? `${file}.gz` : file;
      const info = await stat(sent);
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = { 'Content-Type': type, ETag: etag, Vary: 'Accept-Encoding', 'Cache-Control': 'no-cache' };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      if (request.headers['if-none-match'] === etag) {
        response.writeHead(304, headers).end();
        onResponse(name, 0, 304);
        return;
      }
      // Node sends no body in answer to HEAD.
      const body = await readFile(sent);
      response.writeHead(200, { ...headers, 'Content-Length': body.length }).end(body);
      onResponse(name, request.method === 'HEAD' ? 0 : body.length, 200);
    } catch {
      response.writeHead(404).end();
      onResponse(name, 0, 404);
    }
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = '8000'] = process.argv.slice(2);
  createSiteServer(path.resolve(dir)).listen(Number(port), '127.0.0.1', () => {
    console.log(`vektor: http://localhost:${port}/vektor.html`);
  });
}

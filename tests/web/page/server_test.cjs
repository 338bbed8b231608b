// The browser tests' server against the table of requests tools/web's server is held to
// (tests/tools/site_requests.json): a site folder with links into it and out of it, a subfolder
// and a named pipe; each request's status and the bytes of what it serves, and the server still
// answering after every one.
//
//   node server_test.cjs TABLE
'use strict';

const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const { serve } = require('./browser.cjs');

const REQUEST_TIMEOUT = 10000;

function writeFiles(folder, files) {
  for (const [name, text] of Object.entries(files)) {
    const target = path.join(folder, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, text);
  }
}

// The table's site folder under `top`; returns its path.
function makeFixture(top, table) {
  const site = path.join(top, 'site');
  writeFiles(site, table.site);
  writeFiles(path.join(top, 'outside'), table.outside);
  for (const [name, target] of Object.entries(table.links)) fs.symlinkSync(target, path.join(site, name));
  for (const name of table.pipes) execFileSync('mkfifo', [path.join(site, name)]);
  return site;
}

// The raw request target, sent as it is: no client-side normalising of "..".
function get(port, target) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: target, method: 'GET' }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks).toString() }));
      response.on('error', reject);
    });
    request.setTimeout(REQUEST_TIMEOUT, () => request.destroy(new Error(`no answer to ${target}`)));
    request.on('error', reject);
    request.end();
  });
}

async function main() {
  const table = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'dampplot-site-'));
  try {
    const server = await serve(makeFixture(top, table));
    try {
      const port = Number(new URL(server.url).port);
      const failures = [];
      for (const [target, status, served] of table.requests) {
        const answer = await get(port, target);
        const body = served === null ? null : table.site[served];
        if (answer.status !== status || (body !== null && answer.body !== body) ||
            answer.body.includes("not the site's")) {
          failures.push(`${target}: ${answer.status} ${JSON.stringify(answer.body.slice(0, 40))}, ` +
            `wanted ${status}${body === null ? '' : ` ${JSON.stringify(body)}`}`);
        }
      }
      assert.deepEqual(failures, []);
    } finally {
      await server.close();
    }
  } finally {
    fs.rmSync(top, { recursive: true, force: true });
  }
  console.log('server_test: passed');
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

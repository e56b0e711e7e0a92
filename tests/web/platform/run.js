// The web platform's unit tests under node. The page object is a stand-in here: preferences on a Storage in
// memory, the data folder on a temporary directory, HTTP through the page's own fetch code against a small
// local server. The test module runs twice on the same storage and folder: the suite BeforeReload, then,
// as the page after a reload, every other test, AfterReload first (GoogleTest keeps the file's order).
// Usage: node run.js TEST_MODULE PAGE_SERVICES_JS   (exit 77: the module is not built)
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [modulePath, servicesPath] = process.argv.slice(2);
if (!modulePath || !fs.existsSync(modulePath)) {
  console.log('skipped: the web platform test module is not built (make web)');
  process.exit(77);
}
const MorvaneServices = require(path.resolve(servicesPath));
const factory = require(path.resolve(modulePath));

// The browser's local storage, refusing writes on request as a full one does.
class MemoryStorage {
  constructor() { this.items = new Map(); this.refuse = false; }
  get length() { return this.items.size; }
  key(index) { const keys = Array.from(this.items.keys()); return index < keys.length ? keys[index] : null; }
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) {
    if (this.refuse) {
      const error = new Error('The quota has been exceeded.');
      error.name = 'QuotaExceededError';
      throw error;
    }
    this.items.set(key, String(value));
  }
  removeItem(key) { this.items.delete(key); }
}

// The game's server as the tests script it: /hello, /echo (the body and a header back), /missing (404),
// /slow (never answers).
const held = new Set();
const server = http.createServer(function (request, response) {
  const chunks = [];
  request.on('data', function (chunk) { chunks.push(chunk); });
  request.on('end', function () {
    if (request.url === '/hello') {
      response.writeHead(200, { 'X-Morvane': 'yes' });
      response.end('hello');
    } else if (request.url === '/echo') {
      response.writeHead(201, { 'X-Echo': request.headers['x-morvane-test'] || '' });
      response.end(Buffer.concat(chunks));
    } else if (request.url === '/slow') {
      held.add(response);
    } else {
      response.writeHead(404);
      response.end('not here');
    }
  });
});

function listen(target) {
  return new Promise(function (resolve) { target.listen(0, '127.0.0.1', function () { resolve(target.address().port); }); });
}

async function main() {
  const port = await listen(server);
  const closed = http.createServer();
  const closedPort = await listen(closed);
  await new Promise(function (resolve) { closed.close(resolve); });  // nothing listens there now

  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-web-platform-'));
  const storage = new MemoryStorage();
  storage.setItem('page.own', 'kept');  // the page's own key, which the game's DeleteAll leaves alone
  let current = null;
  const test = {
    base: 'http://127.0.0.1:' + port,
    unreachable: 'http://127.0.0.1:' + closedPort,
    dataDir: dataDir,
    syncs: 0,
    refuseWrites: function (on) { storage.refuse = on; },
    pageKey: function (key) { return storage.getItem(key); },
    finished: null,
  };
  globalThis.MorvanePage = {
    storage: MorvaneServices.storage(function () { return storage; }),
    files: { scheduleSync: function () { ++test.syncs; }, syncNow: function () {} },
    http: MorvaneServices.http(function () { return current; }),
    test: test,
  };

  async function run(filter) {
    current = await factory({ noInitialRun: true });
    return new Promise(function (resolve) {
      test.finished = resolve;
      current.callMain(['--gtest_filter=' + filter]);
    });
  }
  let failed = 0;
  try {
    failed |= await run('BeforeReload.*');
    console.log('---- the page reloaded: a new module on the same storage');
    failed |= await run('-BeforeReload.*');
  } finally {
    for (const response of held) response.destroy();
    server.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch(function (error) {
  console.error(error);
  process.exit(1);
});

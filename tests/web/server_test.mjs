// scripts/run-web.sh and the server under it (scripts/web_server.py): bad
// usage and a busy port are one line each with their statuses, and requests
// with a bad path get 400 or 404, never a traceback; the Server header names
// no Python.
//
// Environment: VP_WEB_BUILD, the web build the script serves (made by the
// web_setup fixture, so its build step has nothing to do).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createServer, connect } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

const runWeb = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts', 'run-web.sh');
const webBuild = process.env.VP_WEB_BUILD;
const startLimitMs = 300000;  // the build step may have to check a whole build on a loaded machine
const busyMessage = port =>
  `run-web.sh: port ${port} is busy: choose another with --port N or PORT=N (0 for any free port)\n`;

function run_web(args, environment = {}) {
  const env = { ...process.env };
  delete env.PORT;
  Object.assign(env, environment);
  return spawnSync(runWeb, args, { env, encoding: 'utf8', timeout: startLimitMs });
}

// A port held by this process until release().
function hold_port() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      port: server.address().port,
      release: () => new Promise(done => server.close(done)),
    }));
  });
}

// One raw request line; resolves to the response's head: the status line
// and the headers, lower-cased names.
function request(port, target) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.write(`GET ${target} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n`, 'latin1');
    });
    let response = '';
    socket.setEncoding('latin1');
    socket.on('data', chunk => { response += chunk; });
    socket.on('error', reject);
    socket.on('end', () => {
      const lines = response.slice(0, response.indexOf('\r\n\r\n')).split('\r\n');
      const headers = {};
      for (const line of lines.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({ status: Number(lines[0].split(' ')[1]), headers });
    });
  });
}

// Starts run-web.sh on a free port; resolves when it is listening to
// {port, stderr(), stop()}.
function start_server() {
  const env = { ...process.env };
  delete env.PORT;
  const child = spawn(runWeb, ['--port', '0', webBuild], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', chunk => { err += chunk; });
  const exited = new Promise(resolve => child.once('exit', resolve));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`run-web.sh did not start: ${out} ${err}`)), startLimitMs);
    child.once('exit', status => reject(new Error(`run-web.sh ended with ${status}: ${err}`)));
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', chunk => {
      out += chunk;
      const match = /^painter: http:\/\/127\.0\.0\.1:(\d+)\/\n/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({
          port: Number(match[1]),
          stderr: () => err,
          stop: () => { child.kill('SIGTERM'); return exited; },
        });
      }
    });
  });
}

test('bad usage: one line naming the option, status 2, before any work', () => {
  const bad = (what, value) => `run-web.sh: ${what}: "${value}" is not a port number from 0 to 65535\n`;
  const cases = [
    [['--port', 'abc'], {}, bad('--port', 'abc')],
    [['--port', '65536'], {}, bad('--port', '65536')],
    [['--port', '8000x'], {}, bad('--port', '8000x')],
    [['--port=-1'], {}, bad('--port', '-1')],
    [['--port', ''], {}, bad('--port', '')],
    [[], { PORT: '99999999' }, bad('PORT', '99999999')],
    [['--port'], {}, 'run-web.sh: --port: needs a port number\n'],
    [['--bogus'], {}, 'run-web.sh: unknown option "--bogus"\n'],
    [['one', 'two'], {}, 'run-web.sh: unexpected argument "two"\n'],
  ];
  for (const [args, environment, message] of cases) {
    const run = run_web(args, environment);
    assert.deepEqual([run.status, run.stderr, run.stdout], [2, message, ''], args.join(' '));
  }
});

test('a busy port: one line saying how to choose another, status 1', async () => {
  const held = await hold_port();
  try {
    for (const [args, environment] of [[['--port', String(held.port), webBuild], {}],
                                       [[webBuild], { PORT: String(held.port) }]]) {
      const run = run_web(args, environment);
      assert.deepEqual([run.status, run.stderr, run.stdout], [1, busyMessage(held.port), ''], args.join(' '));
    }
  } finally {
    await held.release();
  }
});

test('bad paths get 400 or 404 and one log line each; the Server header names no Python', async () => {
  const server = await start_server();
  const cases = [
    ['/', 200],
    ['/index.html', 200],
    ['/painter_web.wasm', 200],
    ['/%00', 400],
    ['/index.html%00', 400],
    ['/a\x00b', 400],
    ['/%0d%0aSet-Cookie:%20x', 400],
    ['/no-such-file', 404],
    ['/%ff%fe', 404],
    ['/..%2f..%2fetc%2fpasswd', 404],
    ['/../../etc/passwd', 404],
  ];
  try {
    for (const [target, status] of cases) {
      const response = await request(server.port, target);
      assert.equal(response.status, status, JSON.stringify(target));
      assert.equal(response.headers.server, 'painter-web', JSON.stringify(target));
    }
    assert.equal((await request(server.port, '/painter_web.wasm')).headers['content-type'], 'application/wasm');
  } finally {
    await server.stop();
  }
  const lines = server.stderr().trimEnd().split('\n');
  assert.doesNotMatch(server.stderr(), /Traceback|Error/);
  assert.equal(lines.length, cases.length + 1, server.stderr());
  for (const line of lines) {
    assert.match(line, /^127\.0\.0\.1 - - \[[^\]]+\] "GET .*" \d{3} -$/);
  }
});

// Opens a connection, sends bytes and waits for the server to close it;
// resolves to the seconds that took and what came back.
function stalled(port, bytes) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    let response = '';
    const socket = connect(port, '127.0.0.1', () => socket.write(bytes, 'latin1'));
    socket.setEncoding('latin1');
    socket.on('data', chunk => { response += chunk; });
    socket.on('error', reject);
    socket.on('close', () => resolve({ seconds: (Date.now() - started) / 1000, response }));
  });
}

test('a request that stops short holds its thread 10 s at most, one log line each', async () => {
  const headLimitS = 10;
  const closeLimitMs = 120000;  // the server's 10 s, on a loaded machine
  const server = await start_server();
  const cases = ['GET /\r\n', '', 'GET /index.html HTTP/1.0\r\n', 'GET / HTTP/1.0\r\nHost: 127'];
  try {
    const closings = cases.map(bytes => stalled(server.port, bytes));
    // Meanwhile a whole request is answered at once.
    assert.equal((await request(server.port, '/')).status, 200);
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('a stalled connection stays open')), closeLimitMs);
    });
    const closed = await Promise.race([Promise.all(closings), limit]).finally(() => clearTimeout(timer));
    for (const [i, c] of closed.entries()) {
      assert.equal(c.response, '', JSON.stringify(cases[i]));
      assert.ok(c.seconds >= headLimitS - 1, `${JSON.stringify(cases[i])} closed after ${c.seconds} s`);
    }
  } finally {
    await server.stop();
  }
  const lines = server.stderr().trimEnd().split('\n');
  assert.doesNotMatch(server.stderr(), /Traceback|Error/);
  assert.equal(lines.length, cases.length + 1, server.stderr());
  assert.match(lines[0], /^127\.0\.0\.1 - - \[[^\]]+\] "GET \/ HTTP\/1\.0" 200 -$/);
  for (const line of lines.slice(1)) {
    assert.match(line, /^127\.0\.0\.1 - - \[[^\]]+\] closed: no whole request within 10 s$/);
  }
});

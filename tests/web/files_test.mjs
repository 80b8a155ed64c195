// What the page takes from outside, against what painter-render does with
// the same: ?brushes= in the address, and the files given to Open recipe.
// A bad value or file is refused with a message on the page; a bad file
// with painter-render's own message, as the page reads PNG files with the
// same code; a file too big to copy into the page is looked at only as far
// as painter-render looks, and one the program has no memory left for is
// refused with the page's message.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launch_browser, serve_site } from './harness.mjs';
import { fail_malloc, keep_module, open_page, open_recipe, read_status, watch_console } from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;
const mebibyte = 1 << 20;
const header = 'painter-recipe 1 size=800x800 brushes=100 seed=1\n';
const torus = header + 'menu Torus\nresume\npaint 7\npause\n';
const waitLimitMs = 120000;  // for the page to read a file, on a loaded machine

let site;
let browser;
let page;
let problems;
let work;

// ---------------------------------------------------------------- PNG bytes

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

// One chunk: length, type, data, checksum.
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The chunks of a PNG file: [{type, bytes}], bytes the whole chunk.
function chunks_of(png) {
  const list = [];
  for (let at = 8; at < png.length;) {
    const end = at + 12 + png.readUInt32BE(at);
    list.push({ type: png.toString('latin1', at + 4, at + 8), bytes: png.subarray(at, end) });
    at = end;
  }
  return list;
}

function text_chunk(keyword, text) {
  return chunk('tEXt', Buffer.from(keyword + '\0' + text, 'latin1'));
}

// painter-render's PNG with its chunks before the pixels replaced by these.
let plainPng;
function png_with(...before) {
  const list = chunks_of(plainPng);
  const ihdr = list.find(c => c.type === 'IHDR').bytes;
  const rest = list.filter(c => c.type !== 'IHDR' && c.type !== 'tEXt').map(c => c.bytes);
  return Buffer.concat([plainPng.subarray(0, 8), ihdr, ...before, ...rest]);
}

// ---------------------------------------------------------------- runs

// What painter-render says of a recipe file in work: its status and its
// message without the program's name.
function render_says(name) {
  const run = spawnSync(painterRender, ['--recipe', name, '-o', 'out.png', '--quiet'],
                        { cwd: work, encoding: 'utf8' });
  return { status: run.status, message: run.stderr.replace(/^painter-render: /, '').replace(/\n$/, '') };
}

// Gives a file to Open recipe and waits for the message it leaves.
async function open_refused(path, message) {
  await page.setInputFiles('#open-recipe', path);
  try {
    await page.waitForFunction(text => document.getElementById('message').textContent === text, message,
                               { timeout: waitLimitMs });
  } catch (error) {
    assert.equal(await page.textContent('#message'), message, `${path}: ${error.message}`);
  }
}

// Gives a file to Open recipe and waits until it has replayed.
async function open_accepted(path) {
  await open_recipe(page, path, waitLimitMs);
}

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  work = mkdtempSync(join(tmpdir(), 'painter-files-'));
  site = await serve_site(siteDir);
  browser = await launch_browser();
  page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  problems = watch_console(page);
  const made = spawnSync(painterRender, ['--frames', '3', '--size', '16', '-o', 'plain.png', '--quiet'], { cwd: work });
  assert.equal(made.status, 0, String(made.stderr));
  plainPng = readFileSync(join(work, 'plain.png'));
});

after(async () => {
  await browser?.close();
  await site?.close();
  rmSync(work, { recursive: true, force: true });
});

test('?brushes= takes a whole number from 1 to 65536 in digits; anything else is refused for the default', async () => {
  const refused = value =>
    `?brushes: "${value}" is not a whole number from 1 to 65536; painting with 100 brushes`;
  const cases = [
    ['1', 1, ''],
    ['77', 77, ''],
    ['4000', 4000, ''],
    ['0100', 100, ''],
    ['1e9', 100, refused('1e9')],
    ['5abc', 100, refused('5abc')],
    ['99999999999', 100, refused('99999999999')],
    ['65536', 65536, ''],
    ['65537', 100, refused('65537')],
    ['0', 100, refused('0')],
    ['-5', 100, refused('-5')],
    ['+5', 100, refused('+5')],
    [' 5', 100, refused(' 5')],
    ['0x10', 100, refused('0x10')],
    ['5.0', 100, refused('5.0')],
    ['', 100, refused('')],
    // control characters shown as the programs' messages show them
    ['\x00', 100, refused('\\x00')],
    ['1\n\r\t\x1b[2J\x7f', 100, refused('1\\n\\r\\t\\x1b[2J\\x7f')],
  ];
  for (const [value, brushes, message] of cases) {
    await open_page(page, `${site.url}?brushes=${encodeURIComponent(value)}`);
    const recipe = await page.evaluate(() => window.painter.recipe());
    assert.equal(recipe.split('\n')[0], `painter-recipe 1 size=800x800 brushes=${brushes} seed=1`, value);
    assert.equal(await page.textContent('#message'), message, value);
    assert.equal((await read_status(page)).view, 'paused', value);
  }
  await open_page(page, site.url);
  assert.match(await page.evaluate(() => window.painter.recipe()), / brushes=100 /);
});

test('bad files get painter-render\'s message for the same file', async () => {
  await open_page(page, site.url);
  const good = png_with(text_chunk('painter-recipe', torus));
  const badIhdrCrc = Buffer.from(good);
  badIhdrCrc[29] ^= 0x5a;  // the IHDR chunk's checksum
  const huge = Buffer.from(good);
  huge.writeUInt32BE(100000, 16);
  huge.writeUInt32BE(100000, 20);
  huge.writeUInt32BE(crc32(huge.subarray(12, 29)), 29);
  const badTextCrc = png_with(text_chunk('painter-recipe', torus));
  badTextCrc[badTextCrc.indexOf('tEXt') + 4 + 'painter-recipe'.length + 1 + torus.length] ^= 0xff;
  const cases = [
    ['bad-ihdr-crc.png', badIhdrCrc, 'bad-ihdr-crc.png: damaged PNG: invalid chunk checksum'],
    ['huge.png', huge, 'huge.png: picture larger than 16384 x 16384'],
    ['cut.png', good.subarray(0, 40), 'cut.png: damaged PNG: file ends early'],
    ['no-chunk.png', png_with(), 'no-chunk.png: no painter-recipe text chunk'],
    ['other-chunk.png', png_with(text_chunk('Comment', torus)), 'other-chunk.png: no painter-recipe text chunk'],
    ['bad-text-crc.png', badTextCrc,
     'bad-text-crc.png: damaged PNG: painter-recipe text chunk with an invalid checksum'],
    ['big-chunk.png', png_with(text_chunk('painter-recipe', header + '#'.repeat(2 * mebibyte))),
     'big-chunk.png: PNG chunks over the limit of 1048576 bytes'],
    ['bad-recipe.png', png_with(text_chunk('painter-recipe', header + 'menu Wider!\n')),
     'bad-recipe.png:2: unknown menu label "Wider!"'],
    ['bad.recipe', Buffer.from(header + 'paint many\n'), 'bad.recipe:2: "many" is not a whole number'],
    ['long.recipe', Buffer.from(header + '#'.repeat(2 * mebibyte)), 'long.recipe: too long for a recipe (over 1 MiB)'],
    ['binary.recipe', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2]), 'binary.recipe:1: not text (a control byte)'],
  ];
  for (const [name, bytes, message] of cases) {
    writeFileSync(join(work, name), bytes);
    assert.deepEqual(render_says(name), { status: 2, message }, `painter-render, ${name}`);
    await open_refused(join(work, name), message);
  }
  assert.equal((await read_status(page)).frame, 0, 'the session goes on as it was');
});

test('a 100 MB file is looked at only as far as painter-render looks, never copied in whole', async () => {
  await open_page(page, site.url);
  // Text: refused as too long, as painter-render refuses it.
  const text = join(work, 'big.recipe');
  const big = openSync(text, 'w');
  const block = Buffer.alloc(mebibyte, '#');
  writeSync(big, Buffer.from(header));
  for (let i = 0; i < 100; i++) {
    writeSync(big, block);
  }
  closeSync(big);
  assert.deepEqual(render_says('big.recipe'), { status: 2, message: 'big.recipe: too long for a recipe (over 1 MiB)' });
  await open_refused(text, 'big.recipe: too long for a recipe (over 1 MiB)');

  // A PNG with 100 MB of pixel data: its recipe is read from the chunks
  // before them, as painter-render reads it.
  const png = join(work, 'big.png');
  const list = chunks_of(png_with(text_chunk('painter-recipe', torus)));
  const pixels = Buffer.alloc(100 * mebibyte);
  const idat = Buffer.concat([list[2].bytes.subarray(0, 8), pixels, Buffer.alloc(4)]);
  idat.writeUInt32BE(pixels.length, 0);
  writeFileSync(png, Buffer.concat([plainPng.subarray(0, 8), list[0].bytes, list[1].bytes, idat,
                                    list.at(-1).bytes]));
  assert.equal(render_says('big.png').status, 0, render_says('big.png').message);
  await open_accepted(png);
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.view, status.frame], ['Torus', 'paused', 7]);
  assert.equal(await page.textContent('#message'), '');

  // More than the page reads before the pixels: what is decided within it
  // is painter-render's verdict; else the page's own limit.
  const bigText = join(work, 'big-text.png');
  writeFileSync(bigText, png_with(text_chunk('painter-recipe', header + '#'.repeat(10 * mebibyte))));
  assert.deepEqual(render_says('big-text.png'),
                   { status: 2, message: 'big-text.png: PNG chunks over the limit of 1048576 bytes' });
  await open_refused(bigText, 'big-text.png: PNG chunks over the limit of 1048576 bytes');
  const padded = join(work, 'padded.png');
  writeFileSync(padded, png_with(text_chunk('painter-recipe', torus), chunk('zzZz', Buffer.alloc(9 * mebibyte))));
  await open_refused(padded, 'padded.png: more than 8 MiB of PNG chunks before the pixels');
  assert.deepEqual(problems, []);
});

test('a file, a scene or a value the page has no memory to copy in is refused with a message, the session kept',
     async () => {
  const short = await browser.newPage({ viewport: { width: 1300, height: 960 } });
  const errors = watch_console(short);
  try {
    await keep_module(short, 'createPainter');
    await open_page(short, site.url);
    const settings = () => short.$$eval('#settings input', fields => fields.map(f => f.value));
    const shown = await settings();
    await fail_malloc(short);
    writeFileSync(join(work, 'torus.recipe'), torus);
    await short.setInputFiles('#open-recipe', join(work, 'torus.recipe'));
    await short.waitForFunction(() => document.getElementById('message').textContent !== '', null,
                                { timeout: waitLimitMs });
    assert.equal(await short.textContent('#message'), 'torus.recipe: not enough memory to read it');
    await short.fill('#scene-text', 'painter-scene 1\nsphere centre 0 0 0 radius 0.5\n');
    await short.click('#scene-paint');
    assert.equal(await short.textContent('#scene-error'), 'scene: not enough memory to read it');
    await short.fill('#setting-width', '0.05');
    await short.press('#setting-width', 'Enter');
    assert.equal(await short.textContent('#message'), 'not enough memory for "0.05"');
    assert.deepEqual(await settings(), shown);
    const status = await read_status(short);
    assert.deepEqual([status.scene, status.view, status.frame], ['Sphere', 'paused', 0]);
    assert.deepEqual(errors, []);
  } finally {
    await short.close();
  }
});

// What the browser tests share: the page's files served on 127.0.0.1, a
// headless Chromium from the system driven through playwright-core, a PNG
// reader for the pictures the page and painter-render write, and the
// programs' output for the hash tests.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, extname, join, normalize, resolve, sep } from 'node:path';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the files of dir on 127.0.0.1 at a free port under the path
// prefix (a folder's path, '/' by default; anything outside it is 404);
// resolves to {url (the prefix's), close()}.
export function serve_site(dir, prefix = '/') {
  const root = resolve(dir);
  const server = createServer((request, response) => {
    const whole = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const path = whole.startsWith(prefix) ? whole.slice(prefix.length - 1) : null;
    const file = path === null ? '' : normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolveServer({
        url: `http://127.0.0.1:${server.address().port}${prefix}`,
        close: () => new Promise(done => server.close(done)),
      });
    });
  });
}

// Chromium from VP_CHROMIUM, or the first of the usual names on PATH.
export function chromium_path() {
  if (process.env.VP_CHROMIUM) {
    return process.env.VP_CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (dir !== '' && existsSync(candidate)) {
        return candidate;
      }
    }
  }
  throw new Error('chromium not found: install the Debian package chromium or set VP_CHROMIUM');
}

// Headless Chromium with WebGL on SwiftShader, in a fresh profile (playwright
// makes one per launch), nothing fetched from outside.
export function launch_browser() {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-features=Translate,MediaRouter,OptimizationHints',
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return chromium.launch({ executablePath: chromium_path(), headless: true, args });
}

// ---------------------------------------------------------------- PNG reading

const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG, not interlaced: {width, height, rgb (top row
// first, 3 bytes a pixel), texts: {keyword: text}}.
export function read_png(bytes) {
  const png = Buffer.from(bytes);
  if (png.length < 8 || !png.subarray(0, 8).equals(pngSignature)) {
    throw new Error('not a PNG file');
  }
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  const texts = {};
  while (at + 8 <= png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8];
      const colourType = data[9];
      if (depth !== 8 || (colourType !== 2 && colourType !== 6) || data[12] !== 0) {
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}`);
      }
      channels = colourType === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'tEXt') {
      const zero = data.indexOf(0);
      texts[data.toString('latin1', 0, zero)] = data.toString('latin1', zero + 1);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[out + x - channels] : 0;
      const b = y > 0 ? pixels[out - stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[out - stride + x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      pixels[out + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    rgb[3 * i] = pixels[channels * i];
    rgb[3 * i + 1] = pixels[channels * i + 1];
    rgb[3 * i + 2] = pixels[channels * i + 2];
  }
  return { width, height, rgb, texts };
}

// Mean absolute difference per channel of two pictures of one size.
export function mean_difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  let sum = 0;
  for (let i = 0; i < a.rgb.length; i++) {
    sum += Math.abs(a.rgb[i] - b.rgb[i]);
  }
  return sum / a.rgb.length;
}

// The lines a program prints on standard output, without the last newline.
export function lines_of(command, args) {
  return execFileSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 24 }).trimEnd().split('\n');
}

// painter-render's picture of a recipe file, read back.
export function render_recipe(painterRender, recipePath, outPath) {
  execFileSync(painterRender, ['--recipe', recipePath, '-o', outPath, '--quiet'], { stdio: 'pipe' });
  return read_png(readFileSync(outPath));
}

// ---------------------------------------------------------------- WebM layout

const ebmlIds = {
  segment: 0x18538067, seekHead: 0x114d9b74, seek: 0x4dbb, seekId: 0x53ab, info: 0x1549a966,
  timecodeScale: 0x2ad7b1, duration: 0x4489, cues: 0x1c53bb6b, cuePoint: 0xbb, cluster: 0x1f43b675,
};

// An EBML variable-length number at `at`: {value, length, unknown} (an
// element ID keeps its length marker; a size of all ones is unknown).
function ebml_number(bytes, at, isId) {
  const first = bytes[at];
  let length = 1;
  while (length <= 8 && (first & (0x80 >> (length - 1))) === 0) {
    length++;
  }
  if (length > 8 || at + length > bytes.length) {
    throw new Error(`bad EBML number at ${at}`);
  }
  let value = isId ? first : first & (0xff >> length);
  let ones = (first & (0xff >> length)) === 0xff >> length;
  for (let i = 1; i < length; i++) {
    value = value * 256 + bytes[at + i];
    ones = ones && bytes[at + i] === 0xff;
  }
  return { value, length, unknown: !isId && ones };
}

// The elements between start and end: [{id, start (of the data), size}],
// stopping at one of unknown size (its size is then null).
function ebml_children(bytes, start, end) {
  const list = [];
  for (let at = start; at < end;) {
    const id = ebml_number(bytes, at, true);
    const size = ebml_number(bytes, at + id.length, false);
    const data = at + id.length + size.length;
    list.push({ id: id.value, start: data, size: size.unknown ? null : size.value });
    if (size.unknown) {
      break;
    }
    at = data + size.value;
  }
  return list;
}

function ebml_uint(bytes, element) {
  let value = 0;
  for (let i = 0; i < element.size; i++) {
    value = value * 256 + bytes[element.start + i];
  }
  return value;
}

// What a player needs to seek a WebM file, read from its top-level
// elements: {segmentSized, timecodeScale, duration (seconds, or null),
// seeks (the element IDs the seek head points at), cuePoints, clusters
// (null when one has an unknown size)}.
export function webm_layout(webm) {
  const bytes = Buffer.from(webm);
  const top = ebml_children(bytes, 0, bytes.length);
  const segment = top.find(e => e.id === ebmlIds.segment);
  if (!segment) {
    throw new Error('no WebM segment');
  }
  const end = segment.size === null ? bytes.length : segment.start + segment.size;
  const children = ebml_children(bytes, segment.start, end);
  const layout = { segmentSized: segment.size !== null, timecodeScale: 1000000, duration: null, seeks: [],
                   cuePoints: 0, clusters: 0 };
  for (const child of children) {
    if (child.id === ebmlIds.seekHead) {
      for (const seek of ebml_children(bytes, child.start, child.start + child.size)) {
        const id = ebml_children(bytes, seek.start, seek.start + seek.size).find(e => e.id === ebmlIds.seekId);
        if (id) {
          layout.seeks.push(ebml_uint(bytes, id));
        }
      }
    } else if (child.id === ebmlIds.info) {
      for (const field of ebml_children(bytes, child.start, child.start + child.size)) {
        if (field.id === ebmlIds.timecodeScale) {
          layout.timecodeScale = ebml_uint(bytes, field);
        } else if (field.id === ebmlIds.duration) {
          const raw = bytes.subarray(field.start, field.start + field.size);
          layout.duration = (field.size === 4 ? raw.readFloatBE(0) : raw.readDoubleBE(0)) * layout.timecodeScale / 1e9;
        }
      }
    } else if (child.id === ebmlIds.cues) {
      layout.cuePoints = ebml_children(bytes, child.start, child.start + child.size)
        .filter(e => e.id === ebmlIds.cuePoint).length;
    } else if (child.id === ebmlIds.cluster) {
      layout.clusters = child.size === null || layout.clusters === null ? null : layout.clusters + 1;
    }
  }
  return layout;
}

export const webmCuesId = ebmlIds.cues;

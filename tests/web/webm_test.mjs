// The Record button's remux (painter/web/webm_finish.h, the worker's
// program webm_finish.js) under node, on WebM files written as a live
// stream by FFmpeg, as the browser's MediaRecorder writes them (its
// clusters' sizes unknown too, as the browser's are): the result
// has the segment's size, its duration and a cue at every key frame behind
// the seek head, and the same frames (FFmpeg's framemd5 of every packet),
// VP9 or VP8, with or without sound; what is not a WebM file with a video
// track is refused with its reason.
//
// Environment: VP_WEB_SITE, the built site folder (with webm_finish.js).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { webm_layout, webmCuesId } from './harness.mjs';

const siteDir = process.env.VP_WEB_SITE;
const seconds = 3;
const rate = 30;

let finisher;
let work;

before(async () => {
  assert.ok(siteDir, 'VP_WEB_SITE must be set');
  work = mkdtempSync(join(tmpdir(), 'painter-webm-'));
  const create = createRequire(import.meta.url)(join(siteDir, 'webm_finish.js'));
  finisher = await create({ wasmBinary: readFileSync(join(siteDir, 'webm_finish.wasm')) });
});

after(() => rmSync(work, { recursive: true, force: true }));

// The remux of bytes: {bytes} or {error}.
function finish(bytes) {
  const M = finisher;
  const pointer = M._malloc(Math.max(1, bytes.length));
  M.HEAPU8.set(bytes, pointer);
  const ok = M._webm_finish(pointer, bytes.length);
  M._free(pointer);
  if (!ok) {
    return { error: M.UTF8ToString(M._webm_message()) };
  }
  const at = M._webm_finished();
  const out = Buffer.from(M.HEAPU8.slice(at, at + M._webm_finished_size()));
  M._webm_release();
  return { bytes: out };
}

// A live-stream WebM of FFmpeg's test picture: a key frame every second.
function live_webm(name, codec, sound) {
  const path = join(work, name);
  const input = ['-f', 'lavfi', '-i', `testsrc=size=64x48:rate=${rate}`];
  if (sound) {
    input.push('-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000');
  }
  execFileSync('ffmpeg', ['-v', 'error', '-y', ...input, '-t', String(seconds), '-c:v', codec, '-g', String(rate),
                          ...(sound ? ['-c:a', 'libopus'] : []), '-live', '1', '-f', 'webm', path]);
  return path;
}

// The same file with every cluster's size written as unknown (all ones, in
// the size's own length), as the browser writes its clusters.
function unknown_cluster_sizes(bytes) {
  const out = Buffer.from(bytes);
  const clusterId = Buffer.from([0x1f, 0x43, 0xb6, 0x75]);
  let clusters = 0;
  for (let at = out.indexOf(clusterId); at >= 0; at = out.indexOf(clusterId, at + 4)) {
    const first = out[at + 4];
    let length = 1;
    while ((first & (0x80 >> (length - 1))) === 0) {
      length++;
    }
    out[at + 4] = (0xff >> (length - 1)) | (0x80 >> (length - 1));
    out.fill(0xff, at + 5, at + 4 + length);
    clusters++;
  }
  assert.ok(clusters >= seconds, `${clusters} clusters`);
  return out;
}

function probe_duration(path) {
  return execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', path],
                      { encoding: 'utf8' }).trim();
}

// Every packet of every stream: stream, times, size and checksum.
function packets(path) {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-map', '0', '-c', 'copy', '-f', 'framemd5', '-'],
                      { encoding: 'utf8' }).split('\n').filter(line => line !== '' && !line.startsWith('#'));
}

const liveCases = [
  ['libvpx-vp9', false, false],
  ['libvpx', false, false],
  ['libvpx-vp9', true, false],
  ['libvpx-vp9', false, true],
];
for (const [codec, sound, unknownClusters] of liveCases) {
  const name = `${codec}${sound ? ' with sound' : ''}${unknownClusters ? ', clusters of unknown size' : ''}`;
  test(`${name}: the duration and a cue a second, the same frames`, () => {
    let live = live_webm(`live-${codec}-${sound}.webm`, codec, sound);
    if (unknownClusters) {
      const unsized = join(work, `unsized-${codec}.webm`);
      writeFileSync(unsized, unknown_cluster_sizes(readFileSync(live)));
      assert.deepEqual(packets(unsized), packets(live));
      live = unsized;
    }
    assert.equal(probe_duration(live), 'N/A', 'the live stream has no duration');
    const before = webm_layout(readFileSync(live));
    assert.deepEqual([before.duration, before.cuePoints, before.segmentSized], [null, 0, false]);

    const finished = finish(readFileSync(live));
    assert.equal(finished.error, undefined);
    const path = join(work, `finished-${codec}-${sound}-${unknownClusters}.webm`);
    writeFileSync(path, finished.bytes);
    const layout = webm_layout(finished.bytes);
    assert.equal(layout.segmentSized, true);
    assert.ok(Math.abs(layout.duration - seconds) < 0.05, `duration ${layout.duration}`);
    assert.ok(Math.abs(Number(probe_duration(path)) - seconds) < 0.05, `ffprobe: ${probe_duration(path)}`);
    assert.equal(layout.cuePoints, seconds, 'a cue at every key frame');
    assert.ok(layout.seeks.includes(webmCuesId), 'the seek head finds the cues');
    assert.deepEqual(packets(path), packets(live));
  });
}

test('what is not a WebM file with a video track is refused with its reason', () => {
  const live = readFileSync(live_webm('cut.webm', 'libvpx-vp9', false));
  const sound = join(work, 'sound.webm');
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'sine=sample_rate=48000', '-t', '1',
                          '-c:a', 'libopus', '-live', '1', '-f', 'webm', sound]);
  const cases = [
    ['nothing', Buffer.alloc(0), 'not a WebM file'],
    ['text', Buffer.from('painter-recipe 1 size=800x800 brushes=100 seed=1\n'), 'not a WebM file'],
    ['the EBML header alone', live.subarray(0, 40), 'no WebM segment'],
    ['no video track', readFileSync(sound), 'no video track'],
  ];
  for (const [name, bytes, error] of cases) {
    assert.deepEqual(finish(bytes), { error }, name);
  }
  // A recording cut short keeps the clusters before the cut.
  const cut = finish(live.subarray(0, Math.floor(live.length * 0.6)));
  assert.equal(cut.error, undefined);
  const layout = webm_layout(cut.bytes);
  assert.ok(layout.duration > 0.5 && layout.duration < seconds, `duration ${layout.duration}`);
});

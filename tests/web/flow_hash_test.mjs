// flowsketch's trajectories are bit-identical natively and as WebAssembly:
// flow_hash's lines from the native program and from its Emscripten build
// under node must match one for one.
//
// Usage: node flow_hash_test.mjs NATIVE_FLOW_HASH WASM_FLOW_HASH_JS
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { lines_of } from './harness.mjs';

const [nativeProgram, wasmProgram] = process.argv.slice(2);

test('every field and the curves: native and WebAssembly trajectory hashes are equal', () => {
  assert.ok(nativeProgram && wasmProgram, 'usage: flow_hash_test.mjs NATIVE WASM_JS');
  const native = lines_of(nativeProgram, []);
  const wasm = lines_of(process.execPath, [wasmProgram]);
  assert.equal(native.at(-1), 'cases 12 trajectories 500 seed 1');
  assert.deepEqual(wasm, native);
});

test('the hash covers the store: another seed changes every case, store and SVG alike', () => {
  const seed1 = lines_of(nativeProgram, ['20', '1']);
  const seed2 = lines_of(nativeProgram, ['20', '2']);
  for (let i = 0; i < seed1.length - 1; i++) {
    const [store1, svg1] = seed1[i].split(/ svg /);
    const [store2, svg2] = seed2[i].split(/ svg /);
    assert.notEqual(store2, store1, seed1[i]);
    assert.notEqual(svg2, svg1, seed1[i]);
  }
});

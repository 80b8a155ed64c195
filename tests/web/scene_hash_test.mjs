// Scene-file definitions give bit-identical fields natively and as
// WebAssembly (muParser included): scene_hash's lines from the native
// program and from its Emscripten build under node must match one for one.
//
// Usage: node scene_hash_test.mjs NATIVE_SCENE_HASH WASM_SCENE_HASH_JS
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { lines_of } from './harness.mjs';

const [nativeProgram, wasmProgram] = process.argv.slice(2);

test('built-in and formula scenes: native and WebAssembly field hashes are equal', () => {
  assert.ok(nativeProgram && wasmProgram, 'usage: scene_hash_test.mjs NATIVE WASM_JS');
  const native = lines_of(nativeProgram, []);
  const wasm = lines_of(process.execPath, [wasmProgram]);
  assert.equal(native.at(-1), 'cases 14');
  assert.deepEqual(wasm, native);
});

test('the hash covers the fields: another grid changes every scene', () => {
  const full = lines_of(nativeProgram, ['6']);
  const other = lines_of(nativeProgram, ['7']);
  for (let i = 0; i < full.length - 1; i++) {
    assert.notEqual(other[i], full[i]);
  }
});

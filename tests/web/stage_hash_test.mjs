// The update and shading stages give bit-identical results natively and as
// WebAssembly: stage_hash's lines from the native program and from its
// Emscripten build under node must match one for one.
//
// Usage: node stage_hash_test.mjs NATIVE_STAGE_HASH WASM_STAGE_HASH_JS
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { lines_of } from './harness.mjs';

const [nativeProgram, wasmProgram] = process.argv.slice(2);

test('every scene, both styles: native and WebAssembly stage hashes are equal', () => {
  assert.ok(nativeProgram && wasmProgram, 'usage: stage_hash_test.mjs NATIVE WASM_JS');
  const native = lines_of(nativeProgram, []);
  const wasm = lines_of(process.execPath, [wasmProgram]);
  assert.match(native.at(-1), /^cases 40 /);
  assert.deepEqual(wasm, native);
});

test('the hash covers the stages: another brush count changes every case', () => {
  const full = lines_of(nativeProgram, ['5', '150']);
  const fewer = lines_of(nativeProgram, ['5', '149']);
  for (let i = 0; i < full.length - 1; i++) {
    assert.notEqual(fewer[i], full[i]);
  }
});

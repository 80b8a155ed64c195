// Formulas whose variables mix give their exact values and gradients, within
// the bounds of tests/support/formula_answers.h, natively and as WebAssembly
// (muParser, the scene files' expression rows and flowsketch's curve field
// as the page builds them): formula_answers from each build must pass every
// case on its own. The two need not agree bit for bit: sin is glibc's in
// one and musl's in the other.
//
// Usage: node formula_answers_test.mjs NATIVE_FORMULA_ANSWERS WASM_FORMULA_ANSWERS_JS
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

const [nativeProgram, wasmProgram] = process.argv.slice(2);

// The program's lines and exit status.
function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  assert.equal(result.error, undefined, String(result.error));
  return { status: result.status, lines: result.stdout.trimEnd().split('\n'), err: result.stderr };
}

test('formulas whose variables mix: native and WebAssembly are within the bounds of the exact answers', () => {
  assert.ok(nativeProgram && wasmProgram, 'usage: formula_answers_test.mjs NATIVE WASM_JS');
  const native = run(nativeProgram, []);
  const wasm = run(process.execPath, [wasmProgram]);
  for (const [build, result] of [['native', native], ['WebAssembly', wasm]]) {
    assert.equal(result.status, 0, `${build}:\n${result.lines.join('\n')}\n${result.err}`);
    for (const line of result.lines.slice(0, -1)) {
      assert.match(line, / ok$/, `${build}: ${line}`);
    }
  }
  const names = result => result.lines.map(line => line.split(' ')[0]);
  assert.deepEqual(names(wasm), names(native));
  assert.match(native.lines.at(-1), /^cases [1-9]/);
});

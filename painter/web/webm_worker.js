// painter's page: the worker that makes the Record button's video seekable,
// off the page's thread. It takes a recording's bytes (an ArrayBuffer, handed
// over) and answers {bytes} with the remuxed file, its duration and cues
// written (webm_finish.js, from webm_finish_main.cpp), or {error} with the
// reason it could not be.
'use strict';

importScripts('webm_finish.js');

const made = createWebmFinish();

function finish(M, input) {
  const pointer = M._malloc(input.length);
  if (!pointer) {
    return {error: 'not enough memory'};
  }
  M.HEAPU8.set(input, pointer);
  const ok = M._webm_finish(pointer, input.length);
  M._free(pointer);
  if (!ok) {
    return {error: M.UTF8ToString(M._webm_message())};
  }
  const at = M._webm_finished();
  const bytes = M.HEAPU8.slice(at, at + M._webm_finished_size());
  M._webm_release();
  return {bytes: bytes.buffer};
}

onmessage = event => {
  made.then(M => {
    const answer = finish(M, new Uint8Array(event.data));
    postMessage(answer, answer.bytes ? [answer.bytes] : []);
  }, failure => postMessage({error: 'the worker cannot start (' + failure + ')'}));
};

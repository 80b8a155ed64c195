// What the painter page's and the flowsketch page's scripts share. Loaded
// before either.
'use strict';

// Text from outside (an address's value, a file's name) as a one-line
// message shows it, as the programs' own messages do (common/text_escape.h):
// \n, \t, \r, and \xNN for the other control characters and DEL; all else
// as it is.
function escaped(text) {
  const named = {'\n': '\\n', '\t': '\\t', '\r': '\\r'};
  return text.replace(/[\x00-\x1f\x7f]/g,
                      c => named[c] ?? '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0'));
}

// Bytes (or a Blob) downloaded as a file of that name.
function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type: type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Calls fn(pointer, length) with bytes copied into the WebAssembly module's
// memory, a zero byte after them (so that text reads there as a C string),
// and returns what fn returns; the copy is freed however fn ends. When the
// module has no memory for the copy (its malloc gives a null pointer: both
// programs are linked not to abort then), fn is not called and what
// no_memory() returns is returned instead.
function with_bytes(module, bytes, fn, no_memory) {
  const pointer = module._malloc(bytes.length + 1);
  if (!pointer) {
    return no_memory();
  }
  module.HEAPU8.set(bytes, pointer);
  module.HEAPU8[pointer + bytes.length] = 0;
  try {
    return fn(pointer, bytes.length);
  } finally {
    module._free(pointer);
  }
}

// with_bytes for text, as UTF-8 (length its bytes); null text calls
// fn(0, 0), a null pointer.
function with_text(module, text, fn, no_memory) {
  if (text === null) {
    return fn(0, 0);
  }
  return with_bytes(module, new TextEncoder().encode(text), fn, no_memory);
}

// A printErr for a module: its lines go to show (the page's message line)
// and the console as warnings, but for the notices Emscripten's GL
// emulation prints about itself, which go only to the console.
function error_line_handler(show) {
  return text => {
    if (text.startsWith('WARNING: using emscripten GL')) {
      console.info(text);
    } else {
      show(text);
      console.warn(text);
    }
  };
}

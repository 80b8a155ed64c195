// What the painter page's and the flowsketch page's scripts share. Loaded
// before either.
'use strict';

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

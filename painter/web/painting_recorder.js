// painter's page: the Record button, which films the canvas while it paints
// (the browser's MediaRecorder, WebM) and downloads the video when the
// recording stops. The browser writes WebM as a live stream, with no
// duration and no cues, which players cannot seek: before the download the
// worker of webm_worker.js remuxes it off the page's thread and writes both
// (a key frame every second gives a cue every second). Should that fail,
// the recording downloads as the browser made it, and the message line
// says why. The page's own work: the session knows nothing of it. Loaded
// before painter.js, which makes the recorder once the module runs.
'use strict';

// The recorder of canvas behind button (its label in label), for module P.
// page gives what the page shares: ended(), view() ('rotate', 'paused' or
// 'painting'), show_message(text), resume() (painting starts from a pause)
// and update_controls(). Returns the recorder's controls.
function painting_recorder(P, page, canvas, button, label) {
  const recordTypes = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'];
  const recordSliceMs = 1000;             // the recorder hands over its data this often
  const keyFrameMs = 1000;                // a key frame, and so a cue, this often
  const workerScript = 'webm_worker.js';
  let recorder = null;                    // the MediaRecorder while recording
  let recordingSaved = Promise.resolve(); // resolves when the latest video has downloaded
  let worker = null;                      // the remuxing worker, made at the first recording's end
  let remuxed = Promise.resolve();        // the latest recording's turn with the worker

  function record_type() {
    if (typeof MediaRecorder === 'undefined' || !canvas.captureStream) {
      return null;
    }
    return recordTypes.find(type => MediaRecorder.isTypeSupported(type)) || null;
  }

  // painting-YYYYMMDD-HHMMSS.webm, the local time the recording stopped.
  function recording_name(time) {
    const two = n => String(n).padStart(2, '0');
    return 'painting-' + time.getFullYear() + two(time.getMonth() + 1) + two(time.getDate()) + '-' +
           two(time.getHours()) + two(time.getMinutes()) + two(time.getSeconds()) + '.webm';
  }

  // The recording with its duration and cues, from the worker: a promise of
  // the video to download, the recording itself when the worker fails.
  // Recordings take their turns, in the order they ended.
  function seekable(recording) {
    const video = remuxed.then(() => remux(recording));
    remuxed = video;
    return video;
  }

  async function remux(recording) {
    const kept = reason => {
      page.show_message('Record: the video is saved as the browser made it, with no duration or cues (' +
                        reason + ')');
      return recording;
    };
    let bytes = null;
    try {
      bytes = await recording.arrayBuffer();
      if (worker === null) {
        worker = new Worker(workerScript);
      }
    } catch (failure) {
      return kept(failure.message);
    }
    return new Promise(resolve => {
      worker.onmessage = event => resolve(event.data.bytes ? new Blob([event.data.bytes], {type: 'video/webm'})
                                                            : kept(event.data.error));
      worker.onerror = event => {
        event.preventDefault();
        worker = null;
        resolve(kept(event.message || 'the worker failed'));
      };
      worker.postMessage(bytes, [bytes]);
    });
  }

  // Films the canvas from now on, every frame it paints; from a pause,
  // painting starts too.
  function start() {
    const type = record_type();
    if (type === null) {
      page.show_message('Record: this browser cannot record the canvas as WebM video');
      return;
    }
    const stream = canvas.captureStream();
    const parts = [];
    const filming = new MediaRecorder(stream, {mimeType: type, videoKeyFrameIntervalDuration: keyFrameMs});
    filming.addEventListener('dataavailable', event => {
      if (event.data.size > 0) {
        parts.push(event.data);
      }
    });
    filming.addEventListener('error', event => {
      page.show_message('Record: the recording failed (' + (event.error ? event.error.message : 'no reason given') + ')');
    });
    recordingSaved = new Promise(resolve => filming.addEventListener('stop', () => {
      for (const track of stream.getTracks()) {
        track.stop();
      }
      const name = recording_name(new Date());
      seekable(new Blob(parts, {type: 'video/webm'})).then(video => {
        download(video, name, 'video/webm');
        resolve();
      });
    }));
    filming.start(recordSliceMs);
    recorder = filming;
    if (page.view() === 'paused') {
      page.resume();
    }
    page.update_controls();
  }

  // Ends the recording; the video downloads once the recorder has handed
  // over its last data, when the promise returned resolves.
  function stop() {
    if (recorder !== null) {
      const filming = recorder;
      recorder = null;
      filming.stop();
      page.update_controls();
    }
    return recordingSaved;
  }

  // While Open recipe replays, the recording waits with the painting.
  function pause() {
    if (recorder !== null && recorder.state === 'recording') {
      recorder.pause();
    }
  }

  function resume() {
    if (recorder !== null && recorder.state === 'paused') {
      recorder.resume();
    }
  }

  function on_button() {
    if (recorder !== null) {
      stop();
    } else if (!page.ended() && page.view() !== 'rotate') {
      start();
    }
  }

  // The button as the recording stands; fixed (the rotate view, the end)
  // disables it unless a recording runs.
  function show(fixed) {
    button.disabled = recorder === null && fixed;
    button.classList.toggle('recording', recorder !== null);
    label.textContent = recorder !== null ? 'Stop recording' : 'Record';
  }

  button.addEventListener('click', on_button);
  return {stop: stop, pause: pause, resume: resume, show: show, recording: () => recorder !== null};
}

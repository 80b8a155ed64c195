// Measures painter's page in headless Chromium on SwiftShader: painting
// frames a second at 100, 1000 and 4000 brushes in both styles, against the
// browser's own animation frame rate, and the milliseconds one painting
// frame takes (web_frame: the update, shading and emission). The page paints
// one frame per animation frame, so it keeps the browser's rate while a
// frame takes less than the frame interval. A measurement, not a test: the
// figures depend on the machine and on what else runs on it.
//
// Each case is measured --rounds times and the median printed. With a
// baseline site (another build's site folder), every round measures the
// baseline and the site in turn, in alternating order, so that both see the
// same load, and the ratio of their medians is printed.
//
// Usage: node frame_rate.mjs [OPTIONS] [SITE_DIR [BASELINE_SITE_DIR]]
//   SITE_DIR          the page to measure (build-web/site)
//   --scene NAME      the scene's menu label (Face)
//   --brushes LIST    brush counts, comma-separated (100,1000,4000)
//   --styles LIST     Ribbon, Paint or both (Ribbon,Paint)
//   --rounds N        measurements per case (3)
//   --seconds S       length of one measurement (5)
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { launch_browser, serve_site } from './harness.mjs';
import { choose, open_page } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const warmUpMs = 1500;

function usage_error(message) {
  console.error(`frame_rate.mjs: ${message}`);
  process.exit(2);
}

function read_options() {
  let parsed;
  try {
    parsed = parseArgs({
      allowPositionals: true,
      options: {
        scene: { type: 'string', default: 'Face' },
        brushes: { type: 'string', default: '100,1000,4000' },
        styles: { type: 'string', default: 'Ribbon,Paint' },
        rounds: { type: 'string', default: '3' },
        seconds: { type: 'string', default: '5' },
      },
    });
  } catch (error) {
    usage_error(error.message);
  }
  const { values, positionals } = parsed;
  if (positionals.length > 2) {
    usage_error('at most a site and a baseline site');
  }
  const brushes = values.brushes.split(',').map(Number);
  if (brushes.some(n => !Number.isInteger(n) || n < 1 || n > 65536)) {
    usage_error(`--brushes "${values.brushes}" is not a list of whole numbers from 1 to 65536`);
  }
  const styles = values.styles.split(',');
  if (styles.some(s => s !== 'Ribbon' && s !== 'Paint')) {
    usage_error(`--styles "${values.styles}" is not a list of Ribbon and Paint`);
  }
  const rounds = Number(values.rounds);
  if (!Number.isInteger(rounds) || rounds < 1) {
    usage_error(`--rounds "${values.rounds}" is not a whole number from 1`);
  }
  const seconds = Number(values.seconds);
  if (!(seconds > 0)) {
    usage_error(`--seconds "${values.seconds}" is not a positive number`);
  }
  return {
    site: positionals[0] || join(here, '..', '..', 'build-web', 'site'),
    baseline: positionals[1] || null,
    scene: values.scene,
    brushes,
    styles,
    rounds,
    measureMs: seconds * 1000,
  };
}

function animation_frame_rate(page, ms) {
  return page.evaluate(ms => new Promise(resolve => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      frames++;
      if (now - start < ms) {
        requestAnimationFrame(tick);
      } else {
        resolve(frames / ((now - start) / 1000));
      }
    }
    requestAnimationFrame(tick);
  }), ms);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// One measurement: [painting frames a second, milliseconds a frame].
async function measure(page, url, options, brushes, style) {
  await open_page(page, `${url}?brushes=${brushes}`);
  await choose(page, 'Scenes', options.scene);
  await choose(page, 'Primitives', style);
  await page.keyboard.press(' ');
  await page.waitForTimeout(warmUpMs);
  const first = await page.evaluate(() => [window.painter.frames(), performance.now()]);
  await page.waitForTimeout(options.measureMs);
  const last = await page.evaluate(() => [window.painter.frames(), performance.now(),
                                          window.painter.frameMillis()]);
  await page.keyboard.press(' ');
  return [(last[0] - first[0]) / ((last[1] - first[1]) / 1000), last[2]];
}

function figures(values) {
  const rate = median(values.map(v => v[0]));
  const ms = median(values.map(v => v[1]));
  return `${rate.toFixed(1).padStart(8)}  ${ms.toFixed(2).padStart(8)}`;
}

const options = read_options();
const sites = [await serve_site(options.site)];
if (options.baseline !== null) {
  sites.unshift(await serve_site(options.baseline));
}
const browser = await launch_browser();
const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
try {
  await open_page(page, sites[sites.length - 1].url);
  console.log(`browser animation frames while paused: ${(await animation_frame_rate(page, 3000)).toFixed(1)}/s`);
  console.log(`scene ${options.scene}, median of ${options.rounds} rounds of ${options.measureMs / 1000} s`);
  if (sites.length === 1) {
    console.log('brushes  style   frames/s  ms/frame');
  } else {
    console.log('brushes  style   baseline: frames/s  ms/frame   site: frames/s  ms/frame   frames/s ratio');
  }
  for (const brushes of options.brushes) {
    for (const style of options.styles) {
      const results = sites.map(() => []);
      for (let round = 0; round < options.rounds; round++) {
        const order = sites.map((_, i) => i);
        if (round % 2 === 1) {
          order.reverse();
        }
        for (const i of order) {
          results[i].push(await measure(page, sites[i].url, options, brushes, style));
        }
      }
      const head = `${String(brushes).padStart(7)}  ${style.padEnd(6)}`;
      if (sites.length === 1) {
        console.log(`${head}  ${figures(results[0])}`);
      } else {
        const ratio = median(results[1].map(v => v[0])) / median(results[0].map(v => v[0]));
        console.log(`${head}            ${figures(results[0])}         ${figures(results[1])}   ${ratio.toFixed(3).padStart(14)}`);
      }
    }
  }
} finally {
  await browser.close();
  for (const site of sites) {
    await site.close();
  }
}

// Measures painter's page in headless Chromium on SwiftShader: painting
// frames a second at 100, 1000 and 4000 brushes in both styles, against the
// browser's own animation frame rate, and the milliseconds one painting
// frame takes (web_frame: the update, shading and emission). The page paints
// one frame per animation frame, so it keeps the browser's rate while a
// frame takes less than the frame interval.
//
// Usage: node frame_rate.mjs [SITE_DIR [SCENE]]   (build-web/site, Sphere)
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch_browser, serve_site } from './harness.mjs';
import { choose, open_page } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const siteDir = process.argv[2] || join(here, '..', '..', 'build-web', 'site');
const scene = process.argv[3] || 'Sphere';
const warmUpMs = 1500;
const measureMs = 5000;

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

const site = await serve_site(siteDir);
const browser = await launch_browser();
const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
try {
  await open_page(page, site.url);
  console.log(`browser animation frames while paused: ${(await animation_frame_rate(page, 3000)).toFixed(1)}/s`);
  console.log(`scene ${scene}`);
  console.log('brushes  style   frames/s  ms/frame');
  for (const brushes of [100, 1000, 4000]) {
    for (const style of ['Ribbon', 'Paint']) {
      await open_page(page, `${site.url}?brushes=${brushes}`);
      await choose(page, 'Scenes', scene);
      await choose(page, 'Primitives', style);
      await page.keyboard.press(' ');
      await page.waitForTimeout(warmUpMs);
      const first = await page.evaluate(() => [window.painter.frames(), performance.now()]);
      await page.waitForTimeout(measureMs);
      const last = await page.evaluate(() => [window.painter.frames(), performance.now(),
                                              window.painter.frameMillis()]);
      await page.keyboard.press(' ');
      const rate = (last[0] - first[0]) / ((last[1] - first[1]) / 1000);
      console.log(`${String(brushes).padStart(7)}  ${style.padEnd(6)}  ${rate.toFixed(1).padStart(8)}  ${last[2].toFixed(2).padStart(8)}`);
    }
  }
} finally {
  await browser.close();
  await site.close();
}

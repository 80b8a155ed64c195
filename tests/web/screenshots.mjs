// Screenshots of painter's page in headless Chromium, to look at: paused
// with the prompt, painting the face in paint style, the menu open on the
// Scenes submenu, the rotate view after a drag, on a wider page the
// settings panel beside the picture while Record films it, and the scene
// editor with an example painted and a refused text's message.
//
// Usage: node screenshots.mjs [SITE_DIR [OUT_DIR]]
//        (build-web/site, build-web/screenshots)
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch_browser, serve_site } from './harness.mjs';
import { choose, next_frame, open_page } from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const siteDir = process.argv[2] || join(here, '..', '..', 'build-web', 'site');
const outDir = process.argv[3] || join(here, '..', '..', 'build-web', 'screenshots');
mkdirSync(outDir, { recursive: true });

const site = await serve_site(siteDir);
const browser = await launch_browser();
const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });

async function shot(name) {
  await next_frame(page);
  const path = join(outDir, name);
  await page.screenshot({ path });
  console.log(path);
}

try {
  await open_page(page, site.url);
  await shot('paused.png');
  await choose(page, 'Scenes', 'Face');
  await choose(page, 'Primitives', 'Paint');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.frames() >= 240);
  await shot('face-paint-painting.png');
  await page.keyboard.press(' ');
  await page.click('#canvas', { button: 'right', position: { x: 260, y: 180 } });
  await page.locator('#menu').getByRole('menuitem', { name: 'Scenes', exact: true }).hover();
  await shot('menu.png');
  await page.keyboard.press('Escape');
  await choose(page, 'Rotate');
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 400, box.y + 400);
  await page.mouse.down();
  await page.mouse.move(box.x + 560, box.y + 470, { steps: 12 });
  await page.mouse.up();
  await shot('rotate.png');
  await page.click('#canvas', { button: 'right' });
  await page.setViewportSize({ width: 1300, height: 960 });
  await page.click('#record-button');
  await page.waitForFunction(() => window.painter.recording());
  await shot('controls.png');
  await page.click('#record-button');
  await page.selectOption('#scene-examples', 'saturn.scene');
  await page.waitForFunction(() => window.painter.frames() >= 240);
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await page.fill('#scene-text', (await page.inputValue('#scene-text')).replace('radius', 'radus'));
  await page.click('#scene-paint');
  await shot('editor.png');
} finally {
  await browser.close();
  await site.close();
}

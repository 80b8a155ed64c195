// Driving painter's page the way a person does, for the browser tests: the
// menu by its labels, the status line, the picture on the canvas.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launch_browser, read_png, serve_site } from './harness.mjs';

// The background (0.5, 0.4, 0.3) as the canvas stores it, each channel
// times 255 truncated.
export const canvasBackground = [127, 102, 76];
export const pausePrompt = 'Press <SPACE> to start/pause.';

// Opens the page at url (query included) and waits for the session.
export async function open_page(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.painter && window.painter.ready);
}

// Waits until the page's frame loop has run after everything sent so far:
// events take effect on the page at once, but what they show is drawn by
// the next animation frame.
export function next_frame(page) {
  return page.evaluate(() => new Promise(resolve => {
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
}

// The status line's parts: scene, style, view, frame, diagnostics.
export async function read_status(page) {
  await next_frame(page);
  const text = await page.textContent('#status');
  const match = /^(.+) \u00b7 (.+) \u00b7 (\w+) \u00b7 frame (\d+) \u00b7 diagnostics: (\d+)$/.exec(text);
  if (!match) {
    throw new Error(`status line not understood: "${text}"`);
  }
  return { scene: match[1], style: match[2], view: match[3], frame: Number(match[4]),
           diagnostics: Number(match[5]) };
}

// The texts shown over the canvas.
export async function overlay_texts(page) {
  await next_frame(page);
  return page.$$eval('#overlay text', nodes => nodes.map(n => n.textContent));
}

// Chooses an entry through the Menu button: each label in turn, submenu
// first ("Scenes", "Face").
export async function choose(page, ...labels) {
  await page.click('#menu-button');
  for (const label of labels) {
    await page.locator('#menu').getByRole('menuitem', { name: label, exact: true }).click();
  }
}

// The canvas's drawing buffer as {width, height, rgb}, top row first.
export async function canvas_picture(page) {
  await next_frame(page);
  const url = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  return read_png(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

export function count_pixels(picture, predicate) {
  let n = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (predicate(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2])) {
      n++;
    }
  }
  return n;
}

export function is_background(r, g, b) {
  return r === canvasBackground[0] && g === canvasBackground[1] && b === canvasBackground[2];
}

// The background as the buffer is cleared to it: OpenGL rounds where the
// canvas truncates, so a channel may be one more.
export function is_cleared_background(r, g, b) {
  const c = canvasBackground;
  return r - c[0] >= 0 && r - c[0] <= 1 && g - c[1] >= 0 && g - c[1] <= 1 && b - c[2] >= 0 && b - c[2] <= 1;
}

// Gives a file to Open recipe and waits until its recipe has replayed and
// the opened painting is the page's.
export async function open_recipe(page, path, timeout = 120000) {
  const before = await page.evaluate(() => window.painter.opened());
  await page.setInputFiles('#open-recipe', path);
  await page.waitForFunction(n => window.painter.opened() > n, before, { timeout });
}

// Space, then waits until at least frames painting frames were drawn in all.
export async function paint_until(page, frames) {
  await page.keyboard.press(' ');
  await page.waitForFunction(n => window.painter.frames() >= n, frames);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
}

// Keeps the WebAssembly module that the page's factory (createPainter,
// createFlowsketch) makes as window.webModule, for a test to reach into:
// an init script, added before the page opens.
export function keep_module(page, factory) {
  return page.addInitScript(name => {
    let make = null;
    Object.defineProperty(window, name, {
      configurable: true,
      get: () => make && (options => make(options).then(module => {
        window.webModule = module;
        return module;
      })),
      set: value => { make = value; },
    });
  }, factory);
}

// From now on every malloc of the page's script finds no memory, as the
// program's own malloc returns null when its memory is full (the module of
// keep_module).
export function fail_malloc(page) {
  return page.evaluate(() => { window.webModule._malloc = () => 0; });
}

// Collects page errors and console errors and warnings of a page.
export function watch_console(page) {
  const problems = [];
  page.on('pageerror', error => problems.push(`page error: ${error.message}`));
  page.on('console', message => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  return problems;
}

// One test file's browser: the site folder served, headless Chromium with
// one page of the given viewport (downloads accepted) whose console is
// watched, and a scratch folder named from prefix. The page is not opened:
// each file opens the page it drives. close_browser_page undoes it all.
export async function open_browser_page(siteDir, prefix, viewport) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const site = await serve_site(siteDir);
  const browser = await launch_browser();
  const context = await browser.newContext({ acceptDownloads: true, viewport });
  const page = await context.newPage();
  return { site, browser, page, problems: watch_console(page), work };
}

export async function close_browser_page({ site, browser, work }) {
  await browser?.close();
  await site?.close();
  if (work) {
    rmSync(work, { recursive: true, force: true });
  }
}

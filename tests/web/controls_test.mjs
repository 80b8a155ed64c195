// The page's picture controls against painter-render: the settings panel
// (every setting by value, refused as painter-render refuses it), the
// Surface only box, the background colour (?background= and the colour
// control), the wheel's zoom in the rotate view, and the Record button's
// WebM video of the canvas.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER; VP_PAINTER,
// whose refusals of --background the page's must match.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { lines_of, mean_difference, read_png, render_recipe, webm_layout, webmCuesId } from './harness.mjs';
import {
  canvas_picture, choose, close_browser_page, count_pixels, is_background, next_frame, open_browser_page,
  open_page, open_recipe, paint_until, read_status,
} from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;
const painter = process.env.VP_PAINTER;
const closeEnough = 1.5;  // mean absolute difference per channel, 0 to 255
const defaultBackground = '#7f664c';
const webmMagic = Buffer.from([0x1a, 0x45, 0xdf, 0xa3]);
const waitLimitMs = 120000;  // for a download or a reload, on a loaded machine

let site;
let browser;
let page;
let problems;
let work;

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'painter-controls-', { width: 1300, height: 960 }));
});

after(() => close_browser_page({ site, browser, work }));

function recipe() {
  return page.evaluate(() => window.painter.recipe());
}

// The settings panel as recipe lines, "set NAME VALUE", in its order.
function panel_settings() {
  return page.$$eval('#settings input', fields => fields.map(f => `set ${f.name} ${f.value}`));
}

// Types text into a setting's field; Enter or leaving the field applies it.
async function type_setting(name, text, how = 'Enter') {
  await page.fill(`#setting-${name}`, text);
  if (how === 'Enter') {
    await page.press(`#setting-${name}`, 'Enter');
  } else {
    await page.focus('#canvas');
  }
  await next_frame(page);
}

// What painter-render says of --set NAME=VALUE: its refusal without the
// program's name and the option, or null when it takes it.
function render_refusal(name, value) {
  const run = spawnSync(painterRender, ['--set', `${name}=${value}`, '--frames', '0', '--size', '8', '-o',
                                        join(work, 'set.png'), '--quiet'], { encoding: 'utf8' });
  return run.status === 0 ? null : run.stderr.replace(/^painter-render: --set: /, '').replace(/\n$/, '');
}

// Save Image through the menu: the PNG, read back, and where it is.
async function save_image(name) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                        choose(page, 'Save Image')]);
  const path = join(work, name);
  await download.saveAs(path);
  return { path, png: read_png(readFileSync(path)) };
}

function pixel(picture, x, y) {
  const at = 3 * (y * picture.width + x);
  return [picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]];
}

function corners(picture) {
  const w = picture.width - 1;
  const h = picture.height - 1;
  return [pixel(picture, 0, 0), pixel(picture, w, 0), pixel(picture, 0, h), pixel(picture, w, h)];
}

function colour_bytes(hex) {
  return [1, 3, 5].map(at => parseInt(hex.slice(at, at + 2), 16));
}

// A recipe's picture rendered natively from its text, with lines taken out.
function render_without(recipeText, name, ...lines) {
  const path = join(work, name + '.recipe');
  writeFileSync(path, recipeText.split('\n').filter(line => !lines.includes(line)).join('\n'));
  return render_recipe(painterRender, path, join(work, name + '.png'));
}

test('the panel shows every setting at painter-render\'s default; a menu command\'s change shows in it', async () => {
  await open_page(page, site.url);
  const defaults = lines_of(painterRender, ['--print-settings']);
  assert.deepEqual(await panel_settings(), defaults);
  assert.equal(await page.isChecked('#surface-only'), false);
  assert.equal(await page.inputValue('#background'), defaultBackground);
  assert.equal(await page.textContent('#zoom'), '1');
  await choose(page, 'Styles', 'Wider');
  await next_frame(page);
  assert.equal(await page.inputValue('#setting-width'), '0.05');
  await choose(page, 'Styles', 'Mosaic Mode');
  await next_frame(page);
  assert.equal(await page.inputValue('#setting-mosaic'), '1');
});

test('a typed value is set and recorded as "set NAME VALUE", by Enter or by leaving the field', async () => {
  await open_page(page, site.url);
  const cases = [
    // name, typed, how, shown and recorded
    ['width', '0.05', 'Enter', '0.05'],
    ['jitter', ' 2.5 ', 'leave', '2.5'],
    ['opacity', '0.500', 'Enter', '0.5'],
    ['mosaic', '1', 'leave', '1'],
    ['surface-tolerance', '1e-3', 'Enter', '0.001'],
  ];
  for (const [name, typed, how, value] of cases) {
    await type_setting(name, typed, how);
    assert.equal(await page.inputValue(`#setting-${name}`), value, name);
    assert.ok((await recipe()).endsWith(`\nset ${name} ${value}\n`), `${name}: ${await recipe()}`);
  }
  await page.focus('#setting-width');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('0.07 ');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#setting-width'), '0.07', 'the space bar types into a field');
  assert.deepEqual([(await read_status(page)).view, (await read_status(page)).frame], ['paused', 0]);
  const lines = (await recipe()).split('\n').length;
  await type_setting('width', '0.07');
  assert.equal((await recipe()).split('\n').length, lines, 'the value it has already: nothing recorded');
  assert.equal(await page.textContent('#message'), '');
});

test('a bad value gets painter-render\'s refusal with the range, and the value stays as it was', async () => {
  await open_page(page, site.url);
  const cases = [
    // name, typed, the refusal
    ['width', '2', 'width "2" is not 0 to 1'],
    ['width', '-0.1', 'width "-0.1" is not 0 to 1'],
    ['width', 'abc', 'width "abc" is not 0 to 1'],
    ['width', '0.05x', 'width "0.05x" is not 0 to 1'],
    ['width', '', 'width "" is not 0 to 1'],
    ['opacity', 'nan', 'opacity "nan" is not 0 to 10'],
    ['opacity', 'inf', 'opacity "inf" is not 0 to 10'],
    ['jitter', '1e40', 'jitter "1e40" is not 0 to 100'],
    ['mosaic', '0.5', 'mosaic "0.5" is not a whole number 0 to 1'],
    ['surface-only', '2', 'surface-only "2" is not a whole number 0 to 1'],
  ];
  const before = await recipe();
  const shown = await panel_settings();
  for (const [name, typed, refusal] of cases) {
    await type_setting(name, typed);
    assert.equal(await page.textContent('#message'), refusal, typed);
    assert.equal(render_refusal(name, typed), refusal, `painter-render, ${name} ${typed}`);
    assert.deepEqual(await panel_settings(), shown, typed);
  }
  assert.equal(await recipe(), before, 'nothing recorded');
  await type_setting('width', '0.1');
  assert.equal(await page.textContent('#message'), '', 'a good value takes the refusal away');
});

test('each setting is taken at both ends of its range and refused one step beyond it, as painter-render takes it', async () => {
  await open_page(page, site.url);
  const belowZero = '-1.40129846e-45';  // the float just below 0
  const ranges = [
    // name, its range in refusals, the ends (largest first, so that both change the value), one step beyond each
    ['width', '0 to 1', ['1', '0'], [belowZero, '1.00000012']],
    ['width-swing', '0 to 1', ['1', '0'], [belowZero, '1.00000012']],
    ['width-rate', '0 to 1', ['1', '0'], [belowZero, '1.00000012']],
    ['jitter', '0 to 100', ['100', '0'], [belowZero, '100.000008']],
    ['opacity', '0 to 10', ['10', '0'], [belowZero, '10.000001']],
    ['attraction', '0 to 10', ['10', '0'], [belowZero, '10.000001']],
    ['step-length', '0 to 1', ['1', '0'], [belowZero, '1.00000012']],
    ['mosaic', 'a whole number 0 to 1', ['1', '0'], ['-1', '2']],
    ['surface-only', 'a whole number 0 to 1', ['1', '0'], ['-1', '2']],
    ['surface-tolerance', '0 to 1', ['1', '0'], [belowZero, '1.00000012']],
  ];
  assert.deepEqual(ranges.map(r => r[0]), (await panel_settings()).map(line => line.split(' ')[1]));
  for (const [name, range, ends, beyond] of ranges) {
    for (const end of ends) {
      await type_setting(name, end);
      assert.equal(await page.textContent('#message'), '', `${name} ${end}`);
      assert.ok((await recipe()).endsWith(`\nset ${name} ${end}\n`), `${name} ${end}`);
      assert.equal(render_refusal(name, end), null, `painter-render, ${name} ${end}`);
    }
    for (const past of beyond) {
      const refusal = `${name} "${past}" is not ${range}`;
      await type_setting(name, past);
      assert.equal(await page.textContent('#message'), refusal, past);
      assert.equal(render_refusal(name, past), refusal, `painter-render, ${name} ${past}`);
    }
  }
});

test('in the rotate view the settings, Surface only, the colour and Record cannot be changed', async () => {
  await open_page(page, site.url);
  const controls = ['#setting-width', '#setting-surface-only', '#surface-only', '#background', '#record-button'];
  await choose(page, 'Rotate');
  await next_frame(page);
  for (const control of controls) {
    assert.equal(await page.isDisabled(control), true, control);
  }
  await page.click('#canvas', { button: 'right' });
  await next_frame(page);
  for (const control of controls) {
    assert.equal(await page.isEnabled(control), true, control);
  }
});

test('Surface only paints with surface-only 1: painter-render makes the saved PNG\'s picture again', async t => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Face');
  await page.check('#surface-only');
  await next_frame(page);
  assert.equal(await page.inputValue('#setting-surface-only'), '1');
  assert.match(await recipe(), /\nmenu Face\nset surface-only 1\n$/);
  await paint_until(page, 120);
  const saved = await save_image('surface-only.png');
  const text = saved.png.texts['painter-recipe'];
  assert.match(text, /\nset surface-only 1\n/);
  const same = render_recipe(painterRender, saved.path, join(work, 'surface-only-rendered.png'));
  const everywhere = render_without(text, 'everywhere', 'set surface-only 1');
  const toSame = mean_difference(saved.png, same);
  const toEverywhere = mean_difference(saved.png, everywhere);
  t.diagnostic(`mean difference: surface-only ${toSame.toFixed(3)}, everywhere ${toEverywhere.toFixed(3)}`);
  assert.ok(toSame < closeEnough, `difference to painter-render's picture: ${toSame}`);
  assert.ok(toEverywhere > 5 * toSame && toEverywhere > 1, `difference without surface-only: ${toEverywhere}`);
  await page.uncheck('#surface-only');
  await next_frame(page);
  assert.ok((await recipe()).endsWith('\nset surface-only 0\n'));
});

test('?background= starts on a colour as --background takes it; anything else is refused for the default', async () => {
  const refused = value =>
    `?background: "${value}" is not #rrggbb or R,G,B from 0 to 255; painting on ${defaultBackground}`;
  const cases = [
    // the query as typed, the header's background, the message
    ['?background=%23203040', '#203040', ''],
    ['?background=32,48,64', '#203040', ''],
    ['?background=#a0B0c0', '#a0b0c0', ''],
    ['?background=red', null, refused('red')],
    ['?background=%23fff', null, refused('#fff')],
    ['?background=256,0,0', null, refused('256,0,0')],
    ['?background=255,255,255', '#ffffff', ''],
    ['?background=255,255,256', null, refused('255,255,256')],
    ['?background=0,0,0', '#000000', ''],
    ['?background=0,-1,0', null, refused('0,-1,0')],
    ['?background=', null, refused('')],
    ['?background=%0a%0d', null, refused('\\n\\r')],
    ['?background=%00%23203040%1b', null, refused('\\x00#203040\\x1b')],
    ['?brushes=0&background=red', null, '?brushes: "0" is not a whole number from 1 to 65536; painting with 100 brushes\n' +
                                        refused('red')],
  ];
  for (const [query, background, message] of cases) {
    await open_page(page, site.url + query);
    const header = (await recipe()).split('\n')[0];
    assert.equal(header, background === null ? 'painter-recipe 1 size=800x800 brushes=100 seed=1'
                                              : `painter-recipe 2 size=800x800 brushes=100 seed=1 background=${background}`,
                 query);
    assert.equal(await page.evaluate(() => document.getElementById('message').innerText), message, query);
    const colour = background || defaultBackground;
    assert.equal(await page.inputValue('#background'), colour, query);
    const picture = await canvas_picture(page);
    const [r, g, b] = colour_bytes(colour);
    assert.equal(count_pixels(picture, (pr, pg, pb) => pr === r && pg === g && pb === b), 800 * 800, query);
  }
});

// What painter says of --background text, standard error's line without
// its "painter: --background: ", and its exit status; the check comes
// before any window, so no display is needed.
function window_refusal(text) {
  const env = { ...process.env };
  delete env.DISPLAY;
  const run = spawnSync(painter, ['--background', text], { encoding: 'utf8', env, timeout: waitLimitMs });
  const prefix = 'painter: --background: ';
  assert.ok(run.stderr.startsWith(prefix), run.stderr);
  return { status: run.status, words: run.stderr.slice(prefix.length).replace(/\n$/, '') };
}

test('the page refuses a bad ?background= with the words painter refuses --background with', async () => {
  assert.ok(painter, 'VP_PAINTER must be set');
  const suffix = `; painting on ${defaultBackground}`;
  // the query's value as typed, the text the window is given
  const cases = [
    ['red', 'red'],
    ['%23fff', '#fff'],
    ['1,2,300', '1,2,300'],
    ['%23ffffff%09', '#ffffff\t'],
    ['%1b%5b31m', '\x1b[31m'],
  ];
  for (const [value, text] of cases) {
    const window = window_refusal(text);
    assert.equal(window.status, 2, text);
    await open_page(page, site.url + '?background=' + value);
    const shown = await page.evaluate(() => document.getElementById('message').innerText);
    assert.ok(shown.startsWith('?background: ') && shown.endsWith(suffix), shown);
    assert.equal(shown.slice('?background: '.length, shown.length - suffix.length), window.words, value);
    assert.equal((await recipe()).split('\n')[0], 'painter-recipe 1 size=800x800 brushes=100 seed=1', value);
  }
});

test('the colour control cleans onto the colour, asking first over a painting; painter-render makes it again',
     async () => {
  await open_page(page, site.url);
  await page.fill('#background', '#203040');
  await next_frame(page);
  assert.equal(await page.isVisible('#background-dialog'), false, 'a blank canvas is not asked about');
  assert.ok((await recipe()).endsWith('\nbackground #203040\n'));
  assert.deepEqual(corners(await canvas_picture(page)), Array(4).fill([0x20, 0x30, 0x40]));

  await choose(page, 'Scenes', 'Face');
  await paint_until(page, 60);
  const painted = await canvas_picture(page);
  const answers = [
    // how the dialog is answered, the background after it
    ['#background-keep', '#203040'],
    ['Escape', '#203040'],
    ['#background-clean', '#a0b0c0'],
  ];
  for (const [answer, after] of answers) {
    const lines = (await recipe()).split('\n').length;
    await page.fill('#background', '#a0b0c0');
    await page.waitForSelector('#background-dialog[open]');
    if (answer === 'Escape') {
      await page.keyboard.press('Escape');
    } else {
      await page.click(answer);
    }
    await page.waitForSelector('#background-dialog:not([open])', { state: 'attached' });
    await next_frame(page);
    assert.equal(await page.inputValue('#background'), after, answer);
    if (after === '#203040') {
      assert.equal(mean_difference(painted, await canvas_picture(page)), 0, `${answer}: the painting stays`);
      assert.equal((await recipe()).split('\n').length, lines, `${answer}: nothing recorded`);
    }
  }
  assert.ok((await recipe()).endsWith('\nbackground #a0b0c0\n'));
  const cleaned = await canvas_picture(page);
  assert.equal(count_pixels(cleaned, (r, g, b) => r === 0xa0 && g === 0xb0 && b === 0xc0), 800 * 800);

  await paint_until(page, (await read_status(page)).frame + 60);
  const saved = await save_image('background.png');
  assert.match(saved.png.texts['painter-recipe'], /\nbackground #203040\n(.*\n)*background #a0b0c0\n/);
  const rendered = render_recipe(painterRender, saved.path, join(work, 'background-rendered.png'));
  assert.deepEqual(corners(rendered), Array(4).fill([0xa0, 0xb0, 0xc0]));
  const difference = mean_difference(saved.png, rendered);
  assert.ok(difference < closeEnough, `difference to painter-render's picture: ${difference}`);
});

test('the wheel zooms the rotate view a notch at a time, within the range; elsewhere the page scrolls', async () => {
  await page.setViewportSize({ width: 1300, height: 700 });  // a page that scrolls
  await open_page(page, site.url);
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 400, box.y + 400);
  const before = await recipe();
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.scrollY === 0);
  await next_frame(page);
  assert.equal(await recipe(), before, 'paused: no zoom');
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => window.scrollY > 0);
  await page.evaluate(() => window.scrollTo(0, 0));

  await choose(page, 'Scenes', 'Face');
  await choose(page, 'Rotate');
  const cage = await canvas_picture(page);
  await page.mouse.move(box.x + 400, box.y + 400);
  const steps = [
    // wheel deltaY, zoom after it
    [-100, '1.1'],
    [-100, '1.21'],
    [100, '1.1'],
    [-300, '1.4641001'],
  ];
  for (const [deltaY, zoom] of steps) {
    await page.mouse.wheel(0, deltaY);
    await page.waitForFunction(z => document.getElementById('zoom').textContent === z, zoom);
    assert.ok((await recipe()).endsWith(`\nzoom ${zoom}\n`), `${deltaY}: ${await recipe()}`);
  }
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page does not scroll');
  const zoomed = await canvas_picture(page);
  assert.ok(mean_difference(cage, zoomed) > 0.5, 'the cage is drawn closer');

  for (let i = 0; i < 60; i++) {
    await page.mouse.wheel(0, -100);
  }
  await page.waitForFunction(() => document.getElementById('zoom').textContent === '100');
  const atMost = await recipe();
  assert.ok(atMost.endsWith('\nzoom 100\n'));
  await page.mouse.wheel(0, -100);
  await next_frame(page);
  assert.equal(await recipe(), atMost, 'beyond the range nothing is recorded');
  for (let i = 0; i < 100; i++) {
    await page.mouse.wheel(0, 100);
  }
  await page.waitForFunction(() => document.getElementById('zoom').textContent === '0.01');
  const atLeast = await recipe();
  assert.ok(atLeast.endsWith('\nzoom 0.01\n'));
  await page.mouse.wheel(0, 100);
  await next_frame(page);
  assert.equal(await recipe(), atLeast, 'below the range nothing is recorded');
  assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page does not scroll');
  await page.setViewportSize({ width: 1300, height: 960 });
});

test('a zoom chosen by the wheel paints closer: painter-render makes the saved PNG\'s picture again', async t => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Face');
  await choose(page, 'Rotate');
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 400, box.y + 400);
  await page.mouse.wheel(0, -500);
  await page.waitForFunction(() => document.getElementById('zoom').textContent !== '1');
  await page.click('#canvas', { button: 'right' });
  await paint_until(page, 100);
  const saved = await save_image('zoomed.png');
  const text = saved.png.texts['painter-recipe'];
  const zoomLine = /\n(zoom [0-9.]+)\n/.exec(text)[1];
  const same = render_recipe(painterRender, saved.path, join(work, 'zoomed-rendered.png'));
  const unzoomed = render_without(text, 'unzoomed', zoomLine);
  const toSame = mean_difference(saved.png, same);
  const toUnzoomed = mean_difference(saved.png, unzoomed);
  t.diagnostic(`${zoomLine}; mean difference: zoomed ${toSame.toFixed(3)}, unzoomed ${toUnzoomed.toFixed(3)}`);
  assert.ok(toSame < closeEnough, `difference to painter-render's picture: ${toSame}`);
  assert.ok(toUnzoomed > 5 * toSame && toUnzoomed > 2, `difference to the unzoomed picture: ${toUnzoomed}`);
});

// painter-render's framing lines (zoom and shift) for its options.
function render_framing(name, ...options) {
  execFileSync(painterRender, [...options, '--frames', '0', '-q', '-o', join(work, name)]);
  const text = read_png(readFileSync(join(work, name))).texts['painter-recipe'];
  return text.split('\n').filter(line => /^(zoom|shift) /.test(line));
}

test('Fit beside the zoom frames the scene as painter-render --fit does, paused or in the rotate view', async t => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Cowboy');
  await next_frame(page);
  assert.equal(await page.isEnabled('#fit-button'), true);
  // The recipe's lines after its header, which turns version 2 for a zoom.
  const lines = async () => (await recipe()).split('\n').slice(1).join('\n');
  const before = await lines();
  await page.click('#fit-button');
  await next_frame(page);
  const fitted = render_framing('cowboy-fit.png', '--scene', 'Cowboy', '--fit');
  assert.equal(fitted.length, 2, fitted.join(' | '));
  assert.equal(await lines(), before + fitted.join('\n') + '\n', 'recorded as painter-render records --fit');
  assert.equal(await page.textContent('#zoom'), fitted[0].slice('zoom '.length));
  await page.click('#fit-button');
  await next_frame(page);
  assert.equal(await lines(), before + fitted.join('\n') + '\n', 'framed already: nothing more');

  // In the rotate view, after a turn, Fit frames the turned scene.
  await choose(page, 'Rotate');
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 300, box.y + 300);
  await page.mouse.down();
  await page.mouse.move(box.x + 500, box.y + 200, { steps: 4 });
  await page.mouse.up();
  await next_frame(page);
  const turned = /\nturn (-?\d+) (-?\d+)\n/.exec(await recipe());
  assert.ok(turned, await recipe());
  const cage = await canvas_picture(page);
  await page.click('#fit-button');
  await next_frame(page);
  assert.ok(mean_difference(cage, await canvas_picture(page)) > 0.1, 'the cage is drawn framed');
  const turnedFit = render_framing('cowboy-turned.png', '--scene', 'Cowboy', '--turn', turned[1], turned[2], '--fit');
  assert.ok((await recipe()).endsWith(turnedFit.join('\n') + '\n'), `${await recipe()}\n${turnedFit}`);
  await page.click('#canvas', { button: 'right' });

  // Not while painting; the painting is painter-render's picture of the recipe.
  await page.keyboard.press(' ');
  await next_frame(page);
  assert.equal(await page.isDisabled('#fit-button'), true);
  await page.waitForFunction(() => window.painter.frames() >= 100, null, { timeout: waitLimitMs });
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
  const saved = await save_image('fitted.png');
  const same = render_recipe(painterRender, saved.path, join(work, 'fitted-rendered.png'));
  const difference = mean_difference(saved.png, same);
  t.diagnostic(`mean difference to painter-render: ${difference.toFixed(3)}`);
  assert.ok(difference < closeEnough, `difference to painter-render's picture: ${difference}`);
});

// A recording's download: its name, its bytes, and what ffprobe reads in it.
async function check_recording(download, what) {
  assert.match(download.suggestedFilename(), /^painting-\d{8}-\d{6}\.webm$/, what);
  const path = join(work, `${what}.webm`);
  await download.saveAs(path);
  const bytes = readFileSync(path);
  assert.deepEqual(bytes.subarray(0, 4), webmMagic, `${what}: EBML magic`);
  assert.ok(bytes.length > 10000, `${what}: ${bytes.length} bytes`);
  const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0',
                                                    '-show_entries', 'stream=codec_name,width,height,nb_read_frames',
                                                    '-of', 'json', path], { encoding: 'utf8' }));
  const stream = probe.streams[0];
  assert.ok(['vp8', 'vp9'].includes(stream.codec_name), `${what}: codec ${stream.codec_name}`);
  assert.deepEqual([stream.width, stream.height], [800, 800], what);
  assert.ok(Number(stream.nb_read_frames) >= 10, `${what}: ${stream.nb_read_frames} frames`);
  // Seekable: its duration (ffprobe's, not N/A) reaches its last frame, and
  // the seek head finds a cue at every key frame, at least the first.
  const duration = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', path],
                                { encoding: 'utf8' }).trim();
  const last = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'packet=pts_time,flags',
                                        '-of', 'csv=p=0', path], { encoding: 'utf8' }).trim().split('\n');
  const lastTime = Math.max(...last.map(line => Number(line.split(',')[0])));
  const keys = last.filter(line => line.split(',')[1].startsWith('K')).length;
  assert.ok(Number(duration) >= lastTime && Number(duration) < lastTime + 1, `${what}: duration ${duration}, last frame ${lastTime}`);
  const layout = webm_layout(bytes);
  assert.equal(layout.segmentSized, true, what);
  assert.ok(layout.seeks.includes(webmCuesId), `${what}: the seek head finds the cues`);
  assert.equal(layout.cuePoints, keys, `${what}: a cue at every key frame`);
  assert.ok(keys >= 1, what);
  assert.doesNotMatch(await page.textContent('#message'), /^Record:/, what);
}

test('Record films the canvas while painting and downloads a WebM video when it stops or painting pauses',
     async () => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Face');
  assert.equal(await page.textContent('#record-button'), 'Record');

  // From a pause Record starts painting too; the space bar's pause ends it.
  await page.click('#record-button');
  assert.equal(await page.evaluate(() => window.painter.view()), 'painting');
  await next_frame(page);
  assert.equal(await page.textContent('#record-button'), 'Stop recording');
  assert.equal(await page.evaluate(() => window.painter.recording()), true);
  await page.waitForFunction(() => window.painter.frames() >= 90, null, { timeout: waitLimitMs });
  const [paused] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                      page.keyboard.press(' ')]);
  await check_recording(paused, 'paused');
  await next_frame(page);
  assert.equal(await page.textContent('#record-button'), 'Record');

  // While painting, Stop recording ends it and painting goes on.
  await page.keyboard.press(' ');
  await page.click('#record-button');
  const frames = await page.evaluate(() => window.painter.frames());
  await page.waitForFunction(n => window.painter.frames() >= n + 90, frames, { timeout: waitLimitMs });
  const [stopped] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                       page.click('#record-button')]);
  await check_recording(stopped, 'stopped');
  assert.equal((await read_status(page)).view, 'painting');
  assert.equal(await page.evaluate(() => window.painter.recording()), false);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
  assert.ok(count_pixels(await canvas_picture(page), (r, g, b) => !is_background(r, g, b)) > 10000);

  // Open recipe while recording: the recording waits while the recipe
  // replays and downloads when the recipe's painting takes the page.
  const torus = join(work, 'torus.recipe');
  writeFileSync(torus, 'painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu Torus\n');
  const before = await page.evaluate(() => window.painter.frames());
  await page.click('#record-button');
  await page.waitForFunction(n => window.painter.frames() >= n + 90, before, { timeout: waitLimitMs });
  const [opened] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                      open_recipe(page, torus, waitLimitMs)]);
  await check_recording(opened, 'opened');
  assert.equal((await read_status(page)).scene, 'Torus');
  assert.deepEqual(problems, []);
});

#!/usr/bin/python3
"""The generated pages of the published site, for scripts/build-site.sh.

Usage: site_pages.py ROOT SITE

ROOT is the repository, SITE the folder that already holds the web build's
pages (index.html, and flow.html when it is built). Writes into SITE:
  site.css                 the style of the pages below and of the bar of links
  gallery.html             the README's Gallery section, made with Python-Markdown
  gallery/*.png            the pictures it and the example pages show
  examples.html            the list of the example files
  examples/FILE.html       one page an example file (examples/teddy.scene.html):
                           its text, the command that paints it, its picture
and puts the bar of links (painter, flow, gallery, examples) at the top of
every page of the web build. Every link is relative, so the folder works at
any path of any host. A README without a Gallery section, or a page of the
web build without <head> and <body>, is one line on standard error and exit
status 1.
"""
import html
import pathlib
import re
import shutil
import sys
import xml.etree.ElementTree as etree

import markdown
import markdown.extensions
import markdown.treeprocessors
import markdown.util

siteTitle = 'Volume painting'
galleryHeading = '## Gallery'
galleryPrefix = 'docs/gallery/'
exampleKinds = ('.scene', '.curve')

# The bar's entries: file, label. Flow is left out when the site has no flow.html.
navEntries = [
    ('index.html', 'Painter'),
    ('flow.html', 'Flow'),
    ('gallery.html', 'Gallery'),
    ('examples.html', 'Examples'),
]


class SiteError(Exception):
    pass


def gallery_markdown(readme):
    """The Gallery section of the README, its heading left out."""
    lines = readme.splitlines()
    try:
        start = lines.index(galleryHeading) + 1
    except ValueError:
        raise SiteError('README.md has no "%s" section' % galleryHeading)
    end = start
    while end < len(lines) and not lines[end].startswith('## '):
        end += 1
    return '\n'.join(lines[start:end])


def keep_words_whole(code, command):
    """Puts each word of a command in a span of its own, so that a narrow
    cell breaks the line between words and never inside an option
    (after the hyphens of "--surface-only")."""
    code.text = None
    words = command.split(' ')
    for i, word in enumerate(words):
        span = etree.SubElement(code, 'span')
        span.text = markdown.util.AtomicString(word)
        span.tail = ' ' if i + 1 < len(words) else None


class GalleryTree(markdown.treeprocessors.Treeprocessor):
    """Points the pictures at gallery/, drops links into the README (they
    lead nowhere here), drops header rows with nothing in them, links the
    picture of an example file to its page, and collects each cell's
    picture, command and example file into self.cells."""

    def __init__(self, md, examples):
        super().__init__(md)
        self.examples = examples  # (path, text) of each example file
        self.cells = []  # (picture file name, alt text, command, example path or None)

    def run(self, root):
        for img in root.iter('img'):
            src = img.get('src', '')
            if not src.startswith(galleryPrefix):
                raise SiteError('gallery picture "%s" is not in %s' % (src, galleryPrefix))
            img.set('src', 'gallery/' + src[len(galleryPrefix):])
            img.set('loading', 'lazy')
        for a in root.iter('a'):
            if a.get('href', '').startswith('#'):
                a.tag = 'span'
                del a.attrib['href']
        for table in root.iter('table'):
            table.set('class', 'gallery')
            head = table.find('thead')
            if head is not None and all(not ''.join(th.itertext()).strip() for th in head.iter('th')):
                table.remove(head)
        for td in root.iter('td'):
            img = td.find('img')
            code = td.find('code')
            if img is not None and code is not None:
                command = html.unescape(code.text or '')
                example = example_of(command, self.examples)
                self.cells.append((img.get('src')[len('gallery/'):], img.get('alt', ''), command, example))
                keep_words_whole(code, command)
                if example is not None:
                    link = etree.Element('a', {'href': 'examples/%s.html' % example.name})
                    index = list(td).index(img)
                    td.remove(img)
                    link.append(img)
                    link.tail, img.tail = img.tail, None
                    td.insert(index, link)
        return None


class GalleryExtension(markdown.extensions.Extension):
    def __init__(self, examples):
        super().__init__()
        self.examples = examples

    def extendMarkdown(self, md):
        self.tree = GalleryTree(md, self.examples)
        md.treeprocessors.register(self.tree, 'site-gallery', 0)


def nav_bar(up, current, entries, named=True):
    """The bar of links; up is the way from the page to the site's top
    ('' or '../'). The pages of the web build have their own heading, so
    the bar on them leaves out the site's name."""
    items = ['<span class="site-name">%s</span>' % siteTitle] if named else []
    for file, label in entries:
        current_mark = ' aria-current="page"' if file == current else ''
        items.append('<a href="%s%s"%s>%s</a>' % (up, file, current_mark, label))
    return '<nav class="site-nav" aria-label="Site">%s</nav>\n' % ''.join(items)


def page(title, up, current, entries, body):
    return ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<title>%s</title>\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            '<link rel="icon" href="data:,">\n'
            '<link rel="stylesheet" href="%ssite.css">\n</head>\n<body class="site">\n%s'
            '<main>\n%s</main>\n</body>\n</html>\n'
            % (html.escape(title), up, nav_bar(up, current, entries), body))


def add_nav(path, entries):
    """Puts the bar and its style into a page of the web build."""
    text = path.read_text(encoding='utf-8')
    if '</head>' not in text or not re.search(r'<body[^>]*>', text):
        raise SiteError('%s has no <head> and <body> to add the links to' % path.name)
    text = text.replace('</head>', '<link rel="stylesheet" href="site.css">\n</head>', 1)
    text = re.sub(r'(<body[^>]*>\n?)', lambda m: m.group(1) + nav_bar('', path.name, entries, named=False), text, count=1)
    path.write_text(text, encoding='utf-8')


def example_of(command, examples):
    """The example file a gallery command paints: the command names the
    file (scenes) or gives its formula (curves)."""
    for path, text in examples:
        if 'examples/' + path.name in command.split():
            return path
        if path.suffix == '.curve' and '--curve "%s"' % text.strip() in command:
            return path
    return None


def example_cell(path, cells):
    """The first gallery cell that paints an example file, or None."""
    return next((cell for cell in cells if cell[3] == path), None)


def example_page(path, text, cell, entries):
    name = 'examples/' + path.name
    if path.suffix == '.scene':
        window = 'painter --scene-file %s' % name
        command = cell[2] if cell else 'painter-render --scene-file %s -o %s.png' % (name, path.stem)
        what = 'A scene file (see the README\'s "Scene files").'
    else:
        window = 'flowsketch --curve "$(cat %s)"' % name
        command = cell[2] if cell else 'flowsketch-render --curve "%s" -o %s.png' % (text.strip(), path.stem)
        what = 'A curve for flowsketch: one formula in x and y, its zero set the curve.'
    parts = ['<h1>%s</h1>\n<p>%s</p>\n' % (html.escape(name), html.escape(what))]
    if cell:
        parts.append('<figure><img src="../gallery/%s" alt="%s"></figure>\n'
                     % (html.escape(cell[0]), html.escape(cell[1])))
    parts.append('<h2>The command that paints it</h2>\n<pre class="command"><code>%s</code></pre>\n'
                 % html.escape(command))
    parts.append('<p>In the window:</p>\n<pre class="command"><code>%s</code></pre>\n' % html.escape(window))
    parts.append('<h2>%s</h2>\n<pre class="file"><code>%s</code></pre>\n' % (html.escape(name), html.escape(text)))
    return page(name, '../', None, entries, ''.join(parts))


def examples_index(examples, entries):
    items = []
    for path, cell in examples:
        picture = ('<img src="gallery/%s" alt="%s">' % (html.escape(cell[0]), html.escape(cell[1]))
                   if cell else '<span class="no-picture">no picture</span>')
        items.append('<li><a href="examples/%s.html">%s<span>examples/%s</span></a></li>\n'
                     % (html.escape(path.name), picture, html.escape(path.name)))
    body = ('<h1>Examples</h1>\n<p>The scene files and curves in <code>examples/</code>, each with its text '
            'and the command that paints it.</p>\n<ul class="examples">\n%s</ul>\n' % ''.join(items))
    return page('Examples', '', 'examples.html', entries, body)


def build(root, site):
    entries = [e for e in navEntries if e[0] != 'flow.html' or (site / 'flow.html').exists()]
    examples = [(path, path.read_text(encoding='utf-8'))
                for path in sorted(p for p in (root / 'examples').iterdir() if p.suffix in exampleKinds)]
    extension = GalleryExtension(examples)
    gallery = markdown.markdown(gallery_markdown((root / 'README.md').read_text(encoding='utf-8')),
                                extensions=['tables', extension], output_format='html')
    cells = extension.tree.cells
    intro = '<h1>Gallery</h1>\n'
    (site / 'gallery.html').write_text(page('Gallery', '', 'gallery.html', entries, intro + gallery + '\n'),
                                       encoding='utf-8')

    (site / 'examples').mkdir(exist_ok=True)
    for path, text in examples:
        (site / 'examples' / (path.name + '.html')).write_text(
            example_page(path, text, example_cell(path, cells), entries), encoding='utf-8')
    (site / 'examples.html').write_text(
        examples_index([(path, example_cell(path, cells)) for path, _ in examples], entries), encoding='utf-8')

    (site / 'gallery').mkdir(exist_ok=True)
    for file in sorted({cell[0] for cell in cells}):
        source = root / galleryPrefix / file
        if not source.is_file():
            raise SiteError('the README\'s gallery shows %s%s, which is not there' % (galleryPrefix, file))
        shutil.copyfile(source, site / 'gallery' / file)
    shutil.copyfile(root / 'scripts' / 'site.css', site / 'site.css')
    for path in sorted(site.glob('*.html')):
        if path.name not in ('gallery.html', 'examples.html'):
            add_nav(path, entries)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write('usage: site_pages.py ROOT SITE\n')
        return 2
    try:
        build(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]))
    except (SiteError, OSError) as error:
        sys.stderr.write('build-site.sh: %s\n' % error)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

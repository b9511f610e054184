#!/usr/bin/env python3
"""The option pages of tarnix.exe end to end: the driver scripts of the two starts and the check
of what the program stored on disk.

    options_e2e.py scripts LANGUAGES_DIR SCRIPT_FOLDER PROGRAM_EXE APPLICATIONS.script
    options_e2e.py check changed|final OPTIONS.xml APPLICATIONS.script SHIPPED.script

scripts: change.tnx opens each option page by its link on the settings page, changes one option
on each (a check box of the scan options, one of the main options and the language, the first
application's mark), saves and closes; verify.tnx starts again, reads them back, then switches
to each language through the language box, and in each takes the home page, the settings page,
every scroll position of the scan options and the top and bottom of the other two pages, and
ends in English, saved.
check: the options file and the application script hold the changes (at the end English) and
nothing else of the script changed.
"""

import configparser
import os
import sys
import xml.etree.ElementTree as ET

# The interface languages in the order of the tour; each is left for the next through the box.
LANGUAGES = ['english', 'dutch', 'italian', 'portbr', 'spanish']
# The code page of each language file's LangId (the Western ones all use 1252).
CODE_PAGES = {'0409': 'cp1252', '0413': 'cp1252', '0410': 'cp1252', '0416': 'cp1252', '0C0A': 'cp1252'}
# Interface texts whose controls show at once that a language took over.
KEYS = ['bbHome', 'bbSettings', 'bbScanOptions', 'bbMainOptions', 'bbAppsOptions', 'lbCapScanOptions',
        'lbCapOptions', 'lbCapAppsOptions']
# Those of them on the window itself, there from the start; the pages' are made at their first
# showing.
WINDOW_KEYS = ['bbHome', 'bbSettings']
# What the first start changes: the user temporary files off, full paths hidden in the report,
# the interface in Italian.
KEPT_LANGUAGE = 'italian'
SCAN_OPTION = ('cbTemp', ('core', 'temp', 'temp'))
MAIN_OPTION = ('cbHidePath', ('scan', 'hidepath'))


def quote(text):
    return '"' + text.replace('"', '""') + '"'


def read_language(path):
    """(display name, {key: text}) of a language file, decoded with its own code page."""
    raw = open(path, 'rb').read()
    lang_id = None
    for line in raw.split(b'\n'):
        if line.strip().lower().startswith(b'langid='):
            lang_id = line.split(b'=', 1)[1].strip().decode('ascii').upper()
            break
    assert lang_id in CODE_PAGES, '%s: LangId %s' % (path, lang_id)
    name, texts = None, {}
    for line in raw.decode(CODE_PAGES[lang_id]).splitlines():
        if '=' not in line or line.startswith(';'):
            continue
        k, v = line.split('=', 1)
        if k == 'Name' and name is None:
            name = v.strip()
        texts.setdefault(k, v.strip())
    missing = [k for k in KEYS if k not in texts]
    assert name and not missing, '%s: no %s' % (path, missing or 'Name')
    return name, texts


def applications(path):
    """The sections of an application script in file order, the version header left out."""
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    with open(path, encoding='utf-8-sig', errors='replace') as f:
        parser.read_file(f)
    return [(s, dict(parser.items(s))) for s in parser.sections()][1:]


def open_page(link, page):
    return ['click bbSettings', 'expect-state pSettings visible', 'click ' + link, 'expect-state %s visible' % page]


def scripts(languages_dir, folder, program, script_path):
    names, texts = {}, {}
    for lang in LANGUAGES:
        names[lang], texts[lang] = read_language(os.path.join(languages_dir, lang + '.lng'))
    first_name, first_app = applications(script_path)[0]
    assert first_app.get('selected') == '1', 'the first application of the shipped script is not chosen'
    start = ['start ' + quote(program), 'window TnxForm "Tarnix Pro"', 'expect-state pDefault visible']
    scan_box, main_box = SCAN_OPTION[0], MAIN_OPTION[0]
    change = ['# Made by tests/tarnix/e2e/options_e2e.py: one option changed on each page, saved.'] + start + [
        'expect bbHome Home',
        ] + open_page('bbScanOptions', 'pScanOptions') + [
        'expect-state bbcoSave disabled',
        'expect-state %s checked' % scan_box,
        'check %s 0' % scan_box,
        'expect-state bbcoSave enabled',
        'click bbcoSave',
        'expect-state pSettings visible',
        'click bbMainOptions',
        'expect-state pMainOptions visible',
        'expect-state %s unchecked' % main_box,
        'check %s 1' % main_box,
        'select cbxLanguage ' + quote('=' + names[KEPT_LANGUAGE]),
        'expect bbSettings ' + quote(texts[KEPT_LANGUAGE]['bbSettings']),
        'expect-state bbmoSave enabled',
        'click bbmoSave',
        'expect-state pSettings visible',
        'click bbAppsOptions',
        'expect-state pAppsOptions visible',
        'expect-row lvApps 0 0 ' + quote(first_name),
        'expect-rowstate lvApps 0 checked',
        'checkrow lvApps 0 0',
        'expect-rowstate lvApps 0 unchecked',
        'click bbaoClose',
        'expect-state pSettings visible',
        'close',
        'wait-exit 30000 0',
    ]

    verify = ['# Made by tests/tarnix/e2e/options_e2e.py: the changes kept, then every page in every language.'
              ] + start + ['expect %s %s' % (k, quote(texts[KEPT_LANGUAGE][k])) for k in WINDOW_KEYS
                           ] + open_page('bbScanOptions', 'pScanOptions') + [
        'expect-state %s unchecked' % scan_box,
        'expect-state bbcoSave disabled',
        'click bbcoCancel',
        'expect-state pSettings visible',
        'click bbMainOptions',
        'expect-state pMainOptions visible',
        'expect-state %s checked' % main_box,
        'expect cbxLanguage ' + quote(names[KEPT_LANGUAGE]),
        'click bbmoCancel',
        'expect-state pSettings visible',
        'click bbAppsOptions',
        'expect-state pAppsOptions visible',
        'expect-row lvApps 0 0 ' + quote(first_name),
        'expect-rowstate lvApps 0 unchecked',
        # Every page has been shown, so made, by now: each in the kept language.
        ] + ['expect %s %s' % (k, quote(texts[KEPT_LANGUAGE][k])) for k in KEYS] + [
        'click bbaoClose',
        'expect-state pSettings visible',
        'click bbMainOptions',
        'expect-state pMainOptions visible',
    ]
    for lang in LANGUAGES[1:] + LANGUAGES[:1]:
        name, t = names[lang], texts[lang]
        verify += [
            '# %s: chosen in the box, the whole window follows at once.' % name,
            'select cbxLanguage ' + quote('=' + name),
            'expect cbxLanguage ' + quote(name),
        ] + ['expect %s %s' % (k, quote(t[k])) for k in KEYS] + [
            'shot %s_4a_main_options' % lang,
            'scroll sbMainOptions bottom',
            'shot %s_4b_main_options' % lang,
            'scroll sbMainOptions top',
            'click bbHome',
            'expect-state pDefault visible',
            'shot %s_1_home' % lang,
            'click bbSettings',
            'expect-state pSettings visible',
            'shot %s_2_settings' % lang,
            'click bbScanOptions',
            'expect-state pScanOptions visible',
            'shot %s_3a_scan_options' % lang,
            'scroll sbScanOptions pagedown',
            'shot %s_3b_scan_options' % lang,
            'scroll sbScanOptions pagedown',
            'shot %s_3c_scan_options' % lang,
            'scroll sbScanOptions bottom',
            'shot %s_3d_scan_options' % lang,
            'click bbcoCancel',
            'expect-state pSettings visible',
            'click bbAppsOptions',
            'expect-state pAppsOptions visible',
            'shot %s_5a_apps_options' % lang,
            'scroll sbAppsOptions bottom',
            'shot %s_5b_apps_options' % lang,
            'click bbaoClose',
            'expect-state pSettings visible',
            'click bbMainOptions',
            'expect-state pMainOptions visible',
        ]
    verify += [
        '# Leaving the page dropped the unsaved choice: the box shows the stored language again,',
        '# the window stays in the one last chosen. English chosen once more, and saved.',
        'expect-state bbmoSave disabled',
        'expect cbxLanguage ' + quote(names[KEPT_LANGUAGE]),
        'expect bbHome ' + quote(texts['english']['bbHome']),
        'select cbxLanguage ' + quote('=' + names['english']),
        'expect-state bbmoSave enabled',
        'click bbmoSave',
        'expect-state pSettings visible',
        'close',
        'wait-exit 30000 0',
    ]
    for name, lines in (('change.tnx', change), ('verify.tnx', verify)):
        with open(os.path.join(folder, name), 'w', encoding='utf-8', newline='\r\n') as f:
            f.write('\n'.join(lines) + '\n')
    print('scripts: %d and %d commands' % (len(change), len(verify)))


def option(root, path):
    for e in root.iter(path[0]):
        node = e
        for part in path[1:]:
            node = node.find(part)
            if node is None:
                break
        if node is not None:
            return (node.text or '').strip()
    return None


def check(stage, xml_path, script_path, shipped_path):
    problems = []
    root = ET.parse(xml_path).getroot()
    want = {SCAN_OPTION[1]: 'false', MAIN_OPTION[1]: 'true',
            ('main', 'lngfile'): ('english' if stage == 'final' else KEPT_LANGUAGE) + '.lng'}
    for path, value in want.items():
        got = option(root, path)
        if (got or '').lower() != value:
            problems.append('tarnix.xml: %s is %s, not %s' % ('/'.join(path), got, value))
    shipped, stored = applications(shipped_path), applications(script_path)
    if [s for s, _ in shipped] != [s for s, _ in stored]:
        problems.append('applications.script: sections %s, not %s' % ([s for s, _ in stored], [s for s, _ in shipped]))
    else:
        for i, ((section, was), (_, now)) in enumerate(zip(shipped, stored)):
            expected = dict(was, selected='0') if i == 0 else was
            if now != expected:
                changed = sorted(k for k in set(now) | set(expected) if now.get(k) != expected.get(k))
                problems.append('applications.script [%s]: %s' % (section, ', '.join(
                    '%s=%s, not %s' % (k, now.get(k), expected.get(k)) for k in changed)))
    for line in problems:
        print('OPTIONS CHECK FAILED (%s): %s' % (stage, line))
    print('check %s: %d problems' % (stage, len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    if sys.argv[1] == 'scripts':
        scripts(*sys.argv[2:6])
        sys.exit(0)
    sys.exit(check(*sys.argv[2:6]))

#!/usr/bin/env python3
"""The end-to-end run of the window over the demo seed: the driver script made from what the
console's scan of the same prefix finds, and the check of what the window removed and stored.

    e2e.py plan BEFORE.json PROGRAM_EXE SCRIPT.tnx PLAN.json [pages]
    e2e.py check PLAN.json AFTER.json DRIVER.log OPTIONS.xml DRIVE_C TRACE.txt

plan: every category row of the scan must show in the window's report with its count; one
category ("Prefetch files") and one item of another ("System Junk files") are unchecked. With
"pages" the window's option pages are shown and pictured too before it closes (the runs at other
scales: the options' own end-to-end run looks at them at 96 DPI).
check: what was unchecked is still found, every other object is gone (a file no longer exists,
an object that is no file or is cleaned inside its file is no longer found), the window's figures
are those of the scan and the clean, and the options file holds them. An object the engine traced
as not deleted (its file went with an earlier object of the same clean) is left out of the
removed figures, as the window leaves it.
"""

import json
import os
import re
import sys
import xml.etree.ElementTree as ET

KEEP_CATEGORY = 'Prefetch files'
ITEM_CATEGORY = 'System Junk files'
ITEM_TYPE = 7
# Cookies of these browsers are taken out of their cookies.txt; the file itself stays.
IN_FILE_TYPES = {15, 20}


def quote(text):
    return '"' + text.replace('"', '""') + '"'


def key(obj):
    return (obj['type'], obj['path'].lower(), obj['name'])


PAGES_TOUR = [
    '# The option pages, each from its top to its foot.',
    'click bbSettings',
    'expect-state pSettings visible',
    'shot 10_settings',
    'click bbScanOptions',
    'expect-state pScanOptions visible',
    'shot 11a_scan_options',
    'scroll sbScanOptions pagedown',
    'shot 11b_scan_options',
    'scroll sbScanOptions bottom',
    'shot 11c_scan_options',
    'click bbcoCancel',
    'expect-state pSettings visible',
    'click bbMainOptions',
    'expect-state pMainOptions visible',
    'shot 12a_main_options',
    'scroll sbMainOptions bottom',
    'shot 12b_main_options',
    'click bbmoCancel',
    'expect-state pSettings visible',
    'click bbAppsOptions',
    'expect-state pAppsOptions visible',
    'shot 13_apps_options',
    'click bbaoClose',
    'expect-state pSettings visible',
    'click bbHome',
    'expect-state pDefault visible',
]


def plan(before_path, program, script_path, plan_path, pages=''):
    with open(before_path, encoding='utf-8') as f:
        before = json.load(f)
    assert not before['failed'], 'the console scan of the seed failed: %s' % before['error']
    rows = before['rows']
    texts = [r['text'] for r in rows]
    assert KEEP_CATEGORY in texts and ITEM_CATEGORY in texts, texts
    keep_type = [r['type'] for r in rows if r['text'] == KEEP_CATEGORY][0]
    items = [o for o in before['objects'] if o['type'] == ITEM_TYPE and o['path']]
    assert len(items) >= 2, 'the seed has too few system junk files'
    item = sorted(items, key=lambda o: o['path'].lower())[0]
    kept = [o for o in before['objects'] if o['type'] == keep_type] + [item]
    total = before['found']['count']

    lines = [
        '# Made by tests/tarnix/e2e/e2e.py from the console scan of the same seeded prefix.',
        'start ' + quote(program),
        'window TnxForm "Tarnix Pro"',
        'expect-state gbStartupStatus visible',
        'expect-state btnScanNow visible',
        'shot 01_home',
        '# A second start ends at once, silently, and leaves the one window.',
        'start ' + quote(program),
        'wait-exit 5000 0',
        'expect-windows TnxForm "Tarnix Pro" 1',
        'attach TnxForm "Tarnix Pro"',
        'click bbScan',
        'expect-state bbStop visible',
        'expect-state bbHome disabled',
        'expect-not vScanObjFound 0 120000',
        'shot 02_running',
        'expect-state bbNext visible 600000',
        'expect gbCurrStatus Completed',
        'expect vScanObjFound %d' % total,
        'shot 03_scan_ended',
        'click bbNext',
        'expect-state vtReport visible',
        'expect-count vtReport %d' % len(rows),
    ]
    for r in rows:
        lines.append('expect-row vtReport %s 1 %s' % (quote('=' + r['text']), quote(str(r['count']))))
    lines += [
        'shot 04_report',
        '# As a screen reader reads the report from its own process, and unchecks a category.',
        'acc-role vtReport self outline',
        'acc-role vtReport %s outlineitem' % quote('=' + KEEP_CATEGORY),
        'acc-expect vtReport %s %s' % (quote('=' + KEEP_CATEGORY), quote(KEEP_CATEGORY + ', *')),
        'acc-state vtReport %s checked' % quote('=' + KEEP_CATEGORY),
        'acc-state vtReport %s collapsed' % quote('=' + KEEP_CATEGORY),
        'acc-do vtReport %s' % quote('=' + KEEP_CATEGORY),
        'expect-rowstate vtReport %s unchecked' % quote('=' + KEEP_CATEGORY),
        'acc-state vtReport %s unchecked' % quote('=' + KEEP_CATEGORY),
        'expand vtReport %s 1' % quote('=' + ITEM_CATEGORY),
        'checkrow vtReport %s 0' % quote('=' + item['path']),
        'expect-rowstate vtReport %s unchecked' % quote('=' + item['path']),
        'expect-rowstate vtReport %s grayed' % quote('=' + ITEM_CATEGORY),
        'acc-state vtReport %s mixed' % quote('=' + ITEM_CATEGORY),
        'acc-state vtReport %s expanded' % quote('=' + ITEM_CATEGORY),
        'acc-state vtReport %s unchecked' % quote('=' + item['path']),
        'selectrow vtReport %s' % quote('=' + item['path']),
        'shot 05_report_unchecked',
        'click bbClean',
        'expect-state bbStop visible',
        'expect-state bbNext visible 600000',
        'shot 06_clean_ended',
        'click bbNext',
        'expect-state vtReport visible',
        'rows vtReport',
        'expect-row vtReport %s 0 %s' % (quote('=' + KEEP_CATEGORY), quote(KEEP_CATEGORY)),
        'shot 07_report_after_clean',
        'click bbFinish',
        'expect-state gbFinalStatus visible',
        'expect-state vtReport hidden',
        'expect lbObjsFoundVal %d' % total,
        'read lbFinalStatus',
        '# The final status as a reader hears it: the text, and the picture by the same words.',
        'acc-role lbFinalStatus self text',
        'acc-expect lbFinalStatus self @lbFinalStatus',
        'acc-role imgEndStatus self graphic',
        'acc-expect imgEndStatus self @lbFinalStatus',
        'acc-role gbFinalStatus self grouping',
        '# The space freed by category: a chart read as its names and sizes.',
        'acc-role bcFreed self chart',
        'acc-expect bcFreed self %s' % quote('Space freed by category: *'),
        'read lbObjsRemVal',
        'read lbObjsRemSizeVal',
        'read lbLastObjsRemVal',
        'shot 08_final',
        '# The help menu: Help (disabled), Check for updates, About.',
        'click sSpeedButton1',
        'menu DOWN DOWN DOWN RETURN',
        'window TnxForm "About Tarnix Pro"',
        'shot 09_about_box',
        'click btnAboutOK',
        'gone TnxForm "About Tarnix Pro"',
        'attach TnxForm "Tarnix Pro"',
    ] + (PAGES_TOUR if pages == 'pages' else []) + [
        'close',
        'wait-exit 30000 0',
    ]
    with open(script_path, 'w', encoding='utf-8', newline='\r\n') as f:
        f.write('\n'.join(lines) + '\n')
    with open(plan_path, 'w', encoding='utf-8') as f:
        json.dump({'before': before, 'kept': kept, 'item': item}, f)
    print('plan: %d objects in %d rows; keeping %d (%s and %s)' % (total, len(rows), len(kept), KEEP_CATEGORY,
                                                                   item['path']))


def linux_path(drive_c, win_path):
    """The file in the prefix for a C: path, each part matched without regard to case."""
    if not re.match(r'^[cC]:\\', win_path):
        return None
    p = drive_c
    for part in win_path[3:].split('\\'):
        if not part:
            continue
        try:
            names = os.listdir(p)
        except OSError:
            return os.path.join(p, part)
        match = [n for n in names if n.lower() == part.lower()]
        p = os.path.join(p, match[0] if match else part)
    return p


def not_deleted(trace_path):
    """(path, count, size) of every object the trace of the window's clean says was not deleted."""
    with open(trace_path, encoding='utf-8', errors='replace') as f:
        lines = [l.rstrip('\r\n') for l in f]
    found = []
    for i, line in enumerate(lines):
        if line.endswith('] Not delete') and i + 2 < len(lines):
            path = re.sub(r'^\[\d+\] \S+\s+\[[0-9A-Fa-f]+\] ', '', lines[i + 1])
            m = re.search(r'count -(\d+), size -(\d+)', lines[i + 2])
            if m:
                found.append((path.lower(), int(m.group(1)), int(m.group(2))))
    return found


def check(plan_path, after_path, log_path, xml_path, drive_c, trace_path):
    with open(plan_path, encoding='utf-8') as f:
        p = json.load(f)
    with open(after_path, encoding='utf-8') as f:
        after = json.load(f)
    with open(log_path, encoding='utf-8', errors='replace') as f:
        log = f.read()
    before, kept = p['before'], p['kept']
    kept_keys = {key(o) for o in kept}
    after_keys = {key(o) for o in after['objects']}
    problems = []
    for o in kept:
        if key(o) not in after_keys:
            problems.append('unchecked but gone: %s %s' % (o['type'], o['path'] or o['name']))
    removed = [o for o in before['objects'] if key(o) not in kept_keys]
    for o in removed:
        if o['path'] and o['type'] not in IN_FILE_TYPES:
            lp = linux_path(drive_c, o['path'])
            if lp and os.path.lexists(lp):
                problems.append('checked but still there: %s' % o['path'])
        elif key(o) in after_keys:
            problems.append('checked but still found: %s %s' % (o['type'], o['path'] or o['name']))
    extra = [o for o in after['objects'] if key(o) not in kept_keys]
    for o in extra:
        problems.append('found after the clean, not unchecked: %s %s' % (o['type'], o['path'] or o['name']))

    def read(name):
        m = re.search(r'^%s = (.*)$' % re.escape(name), log, re.M)
        return m.group(1).strip() if m else None

    left = not_deleted(trace_path)
    for path, count, size in left:
        print('note: the engine did not delete %s (%d objects, %d bytes)' % (path, count, size))
        lp = linux_path(drive_c, path)
        if lp and os.path.lexists(lp):
            problems.append('checked, not deleted and still there: %s' % path)
    removed_count = sum(1 if o['count'] < 0 else o['count'] for o in removed) - sum(c for _, c, _ in left)
    removed_size = sum(o['size'] for o in removed) - sum(s for _, _, s in left)
    if read('lbObjsRemVal') != str(removed_count):
        problems.append('the window says %s objects removed, %d were' % (read('lbObjsRemVal'), removed_count))
    if read('lbLastObjsRemVal') != str(removed_count):
        problems.append('the last-scan values say %s removed' % read('lbLastObjsRemVal'))
    # What the report lists after the clean: the unchecked objects and those not deleted.
    listed = sum(int(m.group(1)) for m in re.finditer(r'^\s*\d+ [+-]?\[.\] .*? \| (\d+) \|', log, re.M))
    expected = sum(1 if o['count'] < 0 else o['count'] for o in kept) + sum(c for _, c, _ in left)
    if listed != expected:
        problems.append('the report lists %d objects after the clean, not %d' % (listed, expected))
    options = {e.tag.lower(): (e.text or '').strip() for e in ET.parse(xml_path).getroot().iter()}
    if options.get('objsfound') != str(before['found']['count']):
        problems.append('tarnix.xml: objsfound %s, not %d' % (options.get('objsfound'), before['found']['count']))
    if options.get('objsrem') != str(removed_count):
        problems.append('tarnix.xml: objsrem %s, not %d' % (options.get('objsrem'), removed_count))
    if options.get('sizerem') != str(removed_size):
        problems.append('tarnix.xml: sizerem %s, not %d' % (options.get('sizerem'), removed_size))
    if options.get('opertime') in (None, '', '0'):
        problems.append('tarnix.xml: no opertime')
    for line in problems:
        print('E2E CHECK FAILED: ' + line)
    print('check: %d kept, %d removed (%d objects, %d bytes), %d not deleted, %d problems' %
          (len(kept), len(removed), removed_count, removed_size, len(left), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    if sys.argv[1] == 'plan':
        plan(*sys.argv[2:7])
        sys.exit(0)
    sys.exit(check(*sys.argv[2:8]))

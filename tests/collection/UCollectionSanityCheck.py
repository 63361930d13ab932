#!/usr/bin/env python3
"""The sanity checks of the collection zarno.fwu that can run here, with no
network, on Debian's ansible-core and Python.

usage: UCollectionSanityCheck.py COLLECTIONS-PATH

- ansible-test sanity, on a copy of the collection, with every test but the
  seven whose environment it would first fetch with pip (ansible-test makes a
  virtual environment for each of them and installs pinned packages there):
  ansible-doc, import, pep8, pylint, runtime-metadata, validate-modules and
  yamllint.
- Those seven in another way, on Debian's packages:
  validate-modules, runtime-metadata and yamllint: ansible-test's own programs
  for them, run on Debian's Python (python3-voluptuous, yamllint), the first
  honouring the collection's tests/sanity/ignore-2.14.txt;
  pep8: Debian's pycodestyle with ansible-test's settings;
  ansible-doc: ansible-doc itself, each module's page and its JSON, whose
  options must be the options the module gives AnsibleModule;
  import: each module imported and run up to its AnsibleModule, which that
  last check does (not in ansible-test's fenced environment, which also
  refuses imports from outside the standard library and Ansible);
  pylint: Debian's pylint (2.16; ansible-test pins 2.15) with ansible-test's
  settings for a collection and its own checkers.

Prints each fault on a line of its own and ends with status 1 when there is any.
"""
import glob
import json
import os
import py_compile
import runpy
import shutil
import subprocess
import sys
import tempfile
from unittest import mock

import yaml

COLLECTIONS = os.path.abspath(sys.argv[1])
ROOT = os.path.join(COLLECTIONS, 'ansible_collections', 'zarno', 'fwu')
MODULES = ['update', 'scan']
SANITY = os.path.join(os.path.dirname(__import__('ansible_test').__file__), '_util', 'controller', 'sanity')
NEEDS_PIP = ['ansible-doc', 'import', 'pep8', 'pylint', 'runtime-metadata', 'validate-modules', 'yamllint']
PYTHON = '/usr/bin/python3'
faults = []


def run(command, cwd=ROOT, **environment):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1', ANSIBLE_COLLECTIONS_PATH=COLLECTIONS,
               PATH='/usr/sbin:/usr/bin:/sbin:/bin', **environment)
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, check=False)


def ignored():
    """The (path, test:code) pairs of the collection's ignore file."""
    pairs = set()
    with open(os.path.join(ROOT, 'tests', 'sanity', 'ignore-2.14.txt')) as f:
        for line in f:
            line = line.split('#')[0].strip()
            if line:
                path, code = line.split(' ')
                pairs.add((path, code))
    return pairs


def ansible_test_offline():
    folder = tempfile.mkdtemp()
    try:
        copy = os.path.join(folder, 'ansible_collections', 'zarno', 'fwu')
        shutil.copytree(ROOT, copy, ignore=shutil.ignore_patterns('__pycache__', 'output'))
        version = '%d.%d' % sys.version_info[:2]
        skips = [argument for test in NEEDS_PIP for argument in ('--skip-test', test)]
        done = run(['ansible-test', 'sanity', '--python', version, '--color', 'no'] + skips, cwd=copy)
        if done.returncode != 0:
            faults.append('ansible-test sanity: status %d\n%s%s' % (done.returncode, done.stdout, done.stderr))
    finally:
        shutil.rmtree(folder)


def validate_modules():
    paths = ['plugins/modules/%s.py' % name for name in MODULES]
    done = run([PYTHON, os.path.join(SANITY, 'validate-modules', 'validate.py'), '--format', 'json', '--arg-spec',
                '--collection', 'ansible_collections/zarno/fwu', '--collection-version', collection_version()] + paths,
               PYTHONPATH=os.path.join(SANITY, 'validate-modules'))
    if done.returncode not in (0, 3) or done.stderr:
        faults.append('validate-modules: status %d: %s' % (done.returncode, done.stderr))
        return
    skip = ignored()
    for path, found in json.loads(done.stdout).items():
        for error in found['errors'] + found['traces']:
            if (path, 'validate-modules:%s' % error.get('code')) not in skip:
                faults.append('validate-modules: %s: %s' % (path, error))


def collection_version():
    with open(os.path.join(ROOT, 'galaxy.yml')) as f:
        return str(yaml.safe_load(f)['version'])


def runtime_metadata_and_yamllint():
    done = run([PYTHON, os.path.join(SANITY, 'code-smell', 'runtime-metadata.py'), 'meta/runtime.yml'])
    if done.returncode != 0 or done.stdout or done.stderr:
        faults.append('runtime-metadata: %s%s' % (done.stdout, done.stderr))
    paths = [os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, '**', '*.yml'), recursive=True)]
    paths += ['plugins/modules/%s.py' % name for name in MODULES]
    done = run([PYTHON, os.path.join(SANITY, 'yamllint', 'yamllinter.py')] + paths)
    if done.returncode != 0 or json.loads(done.stdout)['messages']:
        faults.append('yamllint: %s%s' % (done.stdout, done.stderr))


def pep8():
    with open(os.path.join(SANITY, 'pep8', 'current-ignore.txt')) as f:
        ignore = ','.join(sorted(line.strip() for line in f if line.strip()))
    paths = [os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, 'plugins', '**', '*.py'), recursive=True)]
    done = run([PYTHON, '-m', 'pycodestyle', '--max-line-length', '160', '--config', '/dev/null', '--ignore', ignore]
               + paths)
    if done.returncode != 0:
        faults.append('pep8: %s%s' % (done.stdout, done.stderr))
    with tempfile.TemporaryDirectory() as folder:
        for path in paths:
            try:
                py_compile.compile(os.path.join(ROOT, path), cfile=os.path.join(folder, 'compiled.pyc'), doraise=True)
            except py_compile.PyCompileError as error:
                faults.append('compile: %s' % error)


def pylint():
    settings = os.path.join(SANITY, 'pylint')
    paths = [os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, 'plugins', '**', '*.py'), recursive=True)]
    with tempfile.TemporaryDirectory() as home:
        done = run([PYTHON, '-m', 'pylint', '--jobs', '0', '--reports', 'n', '--max-line-length', '160',
                    '--max-complexity', '20', '--rcfile', os.path.join(settings, 'config', 'collection.cfg'),
                    '--output-format', 'json',
                    '--load-plugins', 'deprecated,pylint.extensions.mccabe,string_format,unwanted']
                   + paths + ['--collection-name', 'zarno.fwu', '--collection-version', collection_version()],
                   PYLINTHOME=home, PYTHONPATH=os.pathsep.join([os.path.join(settings, 'plugins'), COLLECTIONS]),
                   ANSIBLE_TEST_MODULES_PATH=os.path.join(ROOT, 'plugins', 'modules') + os.sep,
                   ANSIBLE_TEST_MODULE_UTILS_PATH=os.path.join(ROOT, 'plugins', 'module_utils') + os.sep)
    try:
        messages = json.loads(done.stdout)
    except ValueError:
        faults.append('pylint: status %d: %s%s' % (done.returncode, done.stdout, done.stderr))
        return
    for message in messages:
        faults.append('pylint: %s:%s: %s %s' % (
            message['path'], message['line'], message['symbol'], message['message']))


class ModuleArguments(Exception):
    """What a module gave AnsibleModule, caught before the module goes on."""


def module_arguments(name):
    """The keyword arguments the module gives AnsibleModule, imported and run as Ansible would."""
    sys.path.insert(0, COLLECTIONS)
    from ansible.module_utils import basic

    def capture(self, **given):
        raise ModuleArguments(given)

    with mock.patch.object(basic.AnsibleModule, '__init__', capture):
        try:
            runpy.run_module('ansible_collections.zarno.fwu.plugins.modules.%s' % name, run_name='__main__')
        except ModuleArguments as arguments:
            return arguments.args[0]
    raise AssertionError('%s never made its AnsibleModule' % name)


def ansible_doc():
    for name in MODULES:
        full = 'zarno.fwu.%s' % name
        page = run(['ansible-doc', full])
        if page.returncode != 0 or ('> ZARNO.FWU.%s' % name.upper()) not in page.stdout:
            faults.append('ansible-doc %s: status %d: %s' % (full, page.returncode, page.stderr))
        done = run(['ansible-doc', '--json', full])
        if done.returncode != 0:
            faults.append('ansible-doc --json %s: status %d: %s' % (full, done.returncode, done.stderr))
            continue
        entry = json.loads(done.stdout)[full]
        documented = entry['doc']['options']
        given = module_arguments(name)
        options = given['argument_spec']
        if sorted(documented) != sorted(options):
            faults.append('%s: documented options %s, argument_spec %s' % (full, sorted(documented), sorted(options)))
        for option in set(documented) & set(options):
            for field, fallback in (('type', 'str'), ('required', False), ('default', None), ('elements', None)):
                said, given_field = documented[option].get(field, fallback), options[option].get(field, fallback)
                if said != given_field:
                    faults.append('%s: %s: %s documented %r, argument_spec %r' % (
                        full, option, field, said, given_field))
        check_mode = entry['doc'].get('attributes', {}).get('check_mode', {}).get('support')
        if (check_mode == 'full') != bool(given.get('supports_check_mode')):
            faults.append('%s: check_mode documented %s, supports_check_mode %s' % (
                full, check_mode, given.get('supports_check_mode')))
        for example in yaml.safe_load(entry['examples']):
            options = example.get(full)
            if options is not None and not set(options) <= set(documented):
                faults.append('%s: an example takes %s, which is not documented' % (
                    full, sorted(set(options) - set(documented))))
        if not entry.get('return'):
            faults.append('%s: no RETURN' % full)


def main():
    ansible_test_offline()
    validate_modules()
    runtime_metadata_and_yamllint()
    pep8()
    pylint()
    ansible_doc()
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print('ansible-test sanity but %s; validate-modules, runtime-metadata, yamllint, pep8, compile, pylint, '
          'ansible-doc and import otherwise: no fault' % ', '.join(NEEDS_PIP))
    return 0


if __name__ == '__main__':
    sys.exit(main())

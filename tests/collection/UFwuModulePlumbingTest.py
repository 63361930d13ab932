#!/usr/bin/env python3
"""The modules of zarno.fwu as Ansible runs them, each on a stand-in for
zarno-fwu that records its command line and plays back a scripted end: the
report handed back and copied, zarno-fwu's refusals and failures as the
task's msg, and what the module refuses before it runs anything.

usage: UFwuModulePlumbingTest.py COLLECTIONS-PATH
"""
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

COLLECTIONS = os.path.abspath(sys.argv.pop(1))
MODULES = os.path.join(COLLECTIONS, 'ansible_collections', 'zarno', 'fwu', 'plugins', 'modules')

# The stand-in: records its arguments, writes the scripted report to the
# file after --report, says the scripted words on standard error and ends
# with the scripted status.
STAND_IN = textwrap.dedent('''\
    #!/usr/bin/python3
    import json, os, sys
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'arguments.json'), 'w') as f:
        json.dump(sys.argv[1:], f)
    with open(os.path.join(here, 'script.json')) as f:
        script = json.load(f)
    if script.get('report') is not None and '--report' in sys.argv:
        with open(sys.argv[sys.argv.index('--report') + 1], 'w') as f:
            f.write(script['report'])
    sys.stdout.write(script.get('out', ''))
    sys.stderr.write(script.get('err', ''))
    sys.exit(script.get('rc', 0))
    ''')


def report_text(*outcomes, **top):
    devices = [dict(host=host, outcome=outcome, step=step, error=error) for host, outcome, step, error in outcomes]
    document = dict(tool=dict(name='zarno-fwu', version='2.00'), command='send', dry_run=False, devices=devices)
    document.update(top)
    return json.dumps(document)


class ModuleRun(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.executable = os.path.join(self.folder.name, 'zarno-fwu')
        with open(self.executable, 'w') as f:
            f.write(STAND_IN)
        os.chmod(self.executable, 0o755)
        self.package = os.path.join(self.folder.name, 'p.fwu')
        open(self.package, 'w').close()

    def run_module(self, module, script, check_mode=False, **options):
        """The module's result, and the arguments zarno-fwu got (None when it did not run)."""
        with open(os.path.join(self.folder.name, 'script.json'), 'w') as f:
            json.dump(script, f)
        options.setdefault('executable', self.executable)
        arguments = dict(options, _ansible_check_mode=check_mode, _ansible_tmpdir=self.folder.name,
                         _ansible_remote_tmp=self.folder.name, _ansible_keep_remote_files=False)
        module_arguments = os.path.join(self.folder.name, 'module-arguments.json')
        with open(module_arguments, 'w') as f:
            json.dump(dict(ANSIBLE_MODULE_ARGS=arguments), f)
        recorded = os.path.join(self.folder.name, 'arguments.json')
        if os.path.exists(recorded):
            os.remove(recorded)
        done = subprocess.run([sys.executable, os.path.join(MODULES, module + '.py'), module_arguments],
                              capture_output=True, text=True, env=dict(os.environ, PYTHONPATH=COLLECTIONS),
                              check=False)
        self.assertTrue(done.stdout.strip(), done.stderr)
        result = json.loads(done.stdout)
        ran = None
        if os.path.exists(recorded):
            with open(recorded) as f:
                ran = json.load(f)
        return result, ran

    def update(self, script, **options):
        options.setdefault('package', self.package)
        options.setdefault('devices', ['10.0.0.1', '10.0.0.2'])
        return self.run_module('update', script, **options)

    def test_the_report_is_the_result_and_its_copy(self):
        copy = os.path.join(self.folder.name, 'site-report.json')
        text = report_text(('10.0.0.1', 'verified', None, None), ('10.0.0.2', 'current', None, None))
        result, ran = self.update(dict(report=text, out='10.0.0.1: verified, which no module reads\n'),
                                  expect_main='2.2.0', verify=True, report=copy)
        self.assertEqual((result['changed'], result.get('failed', False)), (True, False))
        self.assertEqual([d['outcome'] for d in result['devices']], ['verified', 'current'])
        self.assertEqual(ran[:2], ['send', '--report'])
        self.assertEqual(ran[3:], ['--verify', '--skip-current', '--expect-main', '2.2.0', self.package,
                                   '10.0.0.1', '10.0.0.2'])
        # The report went to a file of the module's own, since removed.
        self.assertFalse(os.path.exists(ran[2]))
        with open(copy) as f:
            self.assertEqual(f.read(), text)

    def test_check_mode_runs_the_dry_run(self):
        text = report_text(('10.0.0.1', 'would-send', None, None), ('10.0.0.2', 'current', None, None), dry_run=True)
        result, ran = self.update(dict(report=text), check_mode=True, expect_main='2.2.0')
        self.assertIn('--dry-run', ran)
        self.assertEqual((result['changed'], result['dry_run']), (True, True))

    def test_zarno_fwu_ends_badly(self):
        cases = [
            # name, script, msg
            ('a refused package: its words',
             dict(rc=2, err='zarno-fwu: p.fwu: Binfile checksum mismatch.\n'),
             'zarno-fwu: p.fwu: Binfile checksum mismatch.'),
            ('a bad value: its usage error',
             dict(rc=2, err='zarno-fwu: --waves: 150% is more than 100% (see zarno-fwu --help)\n'),
             'zarno-fwu: --waves: 150% is more than 100% (see zarno-fwu --help)'),
            ('no report and no words', dict(rc=1), 'zarno-fwu ended with status 1 and wrote no report'),
            ('a report that is cut', dict(rc=0, report='{"tool": {"name"'),
             None),
            ('every device well, and yet the system failed the program',
             dict(rc=1, err='zarno-fwu: no more threads\n', report=report_text(('10.0.0.1', 'done', None, None))),
             'zarno-fwu: no more threads'),
            ('a device failed',
             dict(rc=1, report=report_text(('10.0.0.1', 'done', None, None),
                                           ('10.0.0.2', 'failed', 'connect', 'Cannot reach the device.'))),
             '1 of 2 devices did not end well: 10.0.0.2 (failed at connect: Cannot reach the device.)'),
        ]
        for name, script, msg in cases:
            with self.subTest(name):
                result, ran = self.update(script)
                self.assertTrue(result.get('failed'), result)
                self.assertIsNotNone(ran)
                if msg is None:
                    self.assertTrue(result['msg'].startswith('The report of zarno-fwu cannot be read: '), result['msg'])
                else:
                    self.assertEqual(result['msg'], msg)

    def test_refused_before_anything_runs(self):
        cases = [
            ('skip_current without an expected version', dict(skip_current=True),
             'skip_current needs expect_main or expect_cop: the versions a device must report to be left as it is'),
            ('a device that reads as an option', dict(devices=['10.0.0.1', '--dry-run']),
             'devices: "--dry-run" is no address or host name'),
            ('no device', dict(devices=[]), 'devices is empty: name at least one device'),
            ('a report in a folder that is not there', dict(report='/nowhere/at/all/r.json'),
             'report: the folder /nowhere/at/all is not there'),
        ]
        for name, options, msg in cases:
            with self.subTest(name):
                result, ran = self.update(dict(report=report_text()), **options)
                self.assertEqual((result.get('failed'), result.get('msg')), (True, msg))
                self.assertIsNone(ran)

    def test_scan(self):
        lines = '{"host":"10.0.0.5","versions":{"main":"2.1.0","cop":12},"local_address":"10.0.0.1"}\n'
        cases = [
            # name, script, devices found (None: the task fails), msg
            ('devices found', dict(rc=0, out=lines), ['10.0.0.5'], None),
            ('none answered: no failure', dict(rc=1, err='No device answered on 256 addresses.\n'), [], None),
            ('a bad range', dict(rc=2, err='zarno-fwu: RANGE: 10.0.0.0/8 is more than 65536 addresses\n'), None,
             'zarno-fwu: RANGE: 10.0.0.0/8 is more than 65536 addresses'),
        ]
        for name, script, found, msg in cases:
            with self.subTest(name):
                result, ran = self.run_module('scan', script, ranges=['10.0.0.0/24'], rate=100)
                self.assertEqual(ran, ['scan', '--json', '--rate', '100', '10.0.0.0/24'])
                self.assertFalse(result['changed'])
                if found is None:
                    self.assertEqual((result.get('failed'), result['msg']), (True, msg))
                else:
                    self.assertEqual([d['host'] for d in result['devices']], found)


if __name__ == '__main__':
    unittest.main()

#!/usr/bin/env python3
"""The pure logic of the collection zarno.fwu: the options of a task as the
command line of zarno-fwu, and a run's report as the task's result.

usage: UFwuModuleLogicTest.py COLLECTIONS-PATH   (the folder that holds ansible_collections/)
"""
import json
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1))
from ansible_collections.zarno.fwu.plugins.module_utils import fwu  # noqa: E402

# The options of zarno.fwu.update as AnsibleModule hands them over, none given.
NO_OPTIONS = dict(package='/srv/p.fwu', devices=['10.0.0.1', 'rack-2'], expect_main=None, expect_cop=None,
                  verify=False, skip_current=None, retries=None, jobs=None, waves=None, max_failed=None,
                  report=None, verify_timeout=None, ftp_port=None, udp_port=None, executable=None)


def device(host, outcome, step=None, error=None, wave=1):
    return dict(host=host, address=host, outcome=outcome, step=step, error=error, wave=wave)


def report(*devices, **top):
    document = dict(tool=dict(name='zarno-fwu', version='2.00'), command='send', dry_run=False,
                    devices=list(devices), waves=[], stopped_after_wave=None)
    document.update(top)
    return document


class SendArguments(unittest.TestCase):
    CASES = [
        # name, options given, what follows "send --report R"
        ('nothing but the package and the devices', {}, ['/srv/p.fwu', '10.0.0.1', 'rack-2']),
        ('an expected version skips current devices unless told',
         dict(expect_main='2.2.0'), ['--skip-current', '--expect-main', '2.2.0', '/srv/p.fwu', '10.0.0.1', 'rack-2']),
        ('skip_current false sends to current devices too',
         dict(expect_cop=13, skip_current=False, verify=True),
         ['--verify', '--expect-cop', '13', '/srv/p.fwu', '10.0.0.1', 'rack-2']),
        ('waves as a list, max_failed as a number or a percentage',
         dict(waves=['1', '10%', '50%'], max_failed=0, jobs=4, retries=2),
         ['--retries', '2', '--jobs', '4', '--waves', '1,10%,50%', '--max-failed', '0',
          '/srv/p.fwu', '10.0.0.1', 'rack-2']),
        ('max_failed as a percentage, the simulator\'s ports and the verification\'s time',
         dict(max_failed='10%', verify=True, verify_timeout=30, ftp_port=2121, udp_port=17000),
         ['--verify', '--max-failed', '10%', '--verify-timeout', '30', '--ftp-port', '2121', '--udp-port', '17000',
          '/srv/p.fwu', '10.0.0.1', 'rack-2']),
    ]

    def test_options_become_arguments(self):
        for name, given, expected in self.CASES:
            with self.subTest(name):
                options = dict(NO_OPTIONS, **given)
                self.assertEqual(fwu.send_arguments(options, '/tmp/r.json', False),
                                 ['send', '--report', '/tmp/r.json'] + expected)

    def test_check_mode_is_the_dry_run(self):
        arguments = fwu.send_arguments(dict(NO_OPTIONS, expect_main='2.2.0'), '/tmp/r.json', True)
        self.assertEqual(arguments[:4], ['send', '--report', '/tmp/r.json', '--dry-run'])
        self.assertIn('--skip-current', arguments)

    def test_a_device_like_an_option_is_found(self):
        self.assertEqual(fwu.option_like(['10.0.0.1', '--dry-run', '-x']), '--dry-run')
        self.assertIsNone(fwu.option_like(['10.0.0.1', 'rack-2']))

    def test_scan_reads_json_lines(self):
        self.assertEqual(fwu.scan_arguments(dict(ranges=['10.1.0.0/24', '10.2.0.5'], rate=50, udp_port=None,
                                                 executable=None)),
                         ['scan', '--json', '--rate', '50', '10.1.0.0/24', '10.2.0.5'])
        self.assertEqual(fwu.scan_arguments(dict(ranges=None, rate=None, udp_port=17000, executable=None)),
                         ['scan', '--json', '--udp-port', '17000'])


class UpdateResult(unittest.TestCase):
    CASES = [
        # name, report, changed, msg (None: not failed)
        ('every device verified', report(device('a', 'verified'), device('b', 'done')), True, None),
        ('every device current: nothing changed', report(device('a', 'current'), device('b', 'current')),
         False, None),
        ('a dry run that would send', report(device('a', 'would-send'), device('b', 'current'), dry_run=True),
         True, None),
        ('a dry run of current devices', report(device('a', 'current'), dry_run=True), False, None),
        ('a dry run in which a device did not answer',
         report(device('a', 'would-send'), device('b', 'failed', 'versions', 'No answer.'), dry_run=True),
         True, '1 of 2 devices did not end well: b (failed at versions: No answer.)'),
        ('a device failed before it had the image',
         report(device('a', 'failed', 'connect', 'Cannot reach a.'), device('b', 'current')),
         False, '1 of 2 devices did not end well: a (failed at connect: Cannot reach a.)'),
        ('a device failed once it had the whole image: it may take it',
         report(device('a', 'failed', 'verify', 'still reports 2.1.0 / 12.')),
         True, '1 of 1 device did not end well: a (failed at verify: still reports 2.1.0 / 12.)'),
        ('a device cancelled mid-upload', report(device('a', 'cancelled', 'upload')),
         False, '1 of 1 device did not end well: a (cancelled at upload)'),
        ('the first wave failed, the later ones never started',
         report(device('a', 'failed', 'connect', 'Cannot reach a.'), device('b', 'not-started', wave=2),
                device('c', 'not-started', wave=3), stopped_after_wave=1),
         False, '1 of 3 devices did not end well: a (failed at connect: Cannot reach a.). '
                'The run stopped after wave 1 (more failures than max_failed); 2 devices were sent nothing: b, c'),
    ]

    def test_report_becomes_result(self):
        for name, document, changed, msg in self.CASES:
            with self.subTest(name):
                result = fwu.update_result(document)
                self.assertEqual(result['changed'], changed)
                self.assertEqual(result.get('msg'), msg)
                self.assertEqual(result.get('failed', False), msg is not None)
                self.assertEqual(result['devices'], document['devices'])

    def test_the_result_holds_the_waves(self):
        waves = [dict(wave=1, devices=1, started='2026-12-19T16:40:00Z', ended='2026-12-19T16:40:01Z', failed=1),
                 dict(wave=2, devices=2, started=None, ended=None, failed=0)]
        result = fwu.update_result(report(device('a', 'failed'), waves=waves, stopped_after_wave=1))
        self.assertEqual((result['waves'], result['stopped_after_wave']), (waves, 1))


class ReadingWhatZarnoFwuWrote(unittest.TestCase):
    def test_a_report(self):
        self.assertEqual(fwu.read_report(json.dumps(report(device('a', 'done'))))['devices'][0]['host'], 'a')

    def test_what_is_no_report(self):
        for name, text in [('no JSON', '{"tool": '), ('no object', '[]'),
                           ('no devices', '{"tool": {"name": "zarno-fwu"}}'),
                           ('another tool', '{"tool": {"name": "other"}, "devices": []}')]:
            with self.subTest(name):
                self.assertRaises(ValueError, fwu.read_report, text)

    def test_scan_lines(self):
        lines = ('{"host":"10.0.0.5","versions":{"main":"2.1.0","cop":12},"local_address":"10.0.0.1"}\n\n'
                 '{"host":"10.0.0.7","versions":{"main":null,"cop":12},"local_address":"10.0.0.1"}\n')
        self.assertEqual([d['host'] for d in fwu.scan_devices(lines)], ['10.0.0.5', '10.0.0.7'])
        self.assertEqual(fwu.scan_devices(''), [])
        # A device found without its versions answered; an address the system refused did not.
        lines = ('{"host":"10.0.0.5","step":"versions","outcome":"found","versions":null}\n'
                 '{"host":"10.0.0.255","step":"probe","outcome":"not_probed","versions":null}\n')
        self.assertEqual([d['host'] for d in fwu.scan_devices(lines)], ['10.0.0.5'])
        self.assertRaises(ValueError, fwu.scan_devices, '{"wave": 1}\n')


if __name__ == '__main__':
    unittest.main()

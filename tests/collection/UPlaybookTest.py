#!/usr/bin/env python3
"""The collection's playbook zarno.fwu.sites, the one its README shows, run by
ansible-playbook over site hosts (ansible_connection=local) against
simulated devices on loopback addresses 127.0.2.x, on ports of the
simulators' choosing: the scan that finds them, a dry run that sends
nothing, a rollout that verifies every device, a second run that changes
and sends nothing, and a site whose first wave fails, which starts neither
its later waves nor the later sites. No output of it holds the FTP password,
the key or the IV.

usage: UPlaybookTest.py COLLECTIONS-PATH ZARNO-FWU ZARNO-DEVICE-SIM PACKAGE SETTINGS-FILE
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

COLLECTIONS, FWU, SIMULATOR, PACKAGE, SETTINGS = [os.path.abspath(a) for a in sys.argv[1:6]]
del sys.argv[1:6]
COLLECTION = os.path.join(COLLECTIONS, 'ansible_collections', 'zarno', 'fwu')
ANSIBLE_PLAYBOOK = '/usr/bin/ansible-playbook'
# The run as one JSON document (callback_plugins/zarno_results.py).
CALLBACKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'callback_plugins')

# A line of the simulator for each image it received: "zarno.bin: 4088 bytes, good; ...".
UPLOAD = re.compile(r'^\S+: \d+ bytes, ', re.M)


def missing_fleet_options():
    """What the zarno-fwu under test lacks of what the modules run, or None."""
    done = subprocess.run([FWU, 'send', '--help'], capture_output=True, text=True, check=False)
    lacking = [o for o in ('--skip-current', '--dry-run', '--waves', '--max-failed') if o not in done.stdout]
    return ', '.join(lacking) or None


def readme_playbook():
    """The first YAML block of the README's section "Many sites", as it stands."""
    with open(os.path.join(COLLECTION, 'README.md')) as f:
        text = f.read()
    section = text[text.index('## Many sites'):]
    return re.search(r'```yaml\n(.*?)```', section, re.S).group(1)


class ReadmePlaybook(unittest.TestCase):
    def test_the_readme_shows_the_playbook_as_it_is(self):
        with open(os.path.join(COLLECTION, 'playbooks', 'sites.yml')) as f:
            playbook = f.read()
        self.assertTrue(playbook.endswith('\n' + readme_playbook()), playbook)


def secrets():
    """The development build's FTP password, key and IV, as text and as the bytes they stand for."""
    values = {}
    with open(SETTINGS) as f:
        for line in f:
            name, _, value = line.partition('=')
            if value and not line.startswith('#'):
                values[name.strip()] = value.strip()
    found = []
    for name in ('PACKAGE_KEY', 'PACKAGE_IV'):
        found += [values[name], bytes.fromhex(values[name]).decode('latin-1')]
    # The password stands alone, not inside a longer number (a time, a size).
    return found, re.compile(r'(?<![\w.])%s(?![\w.])' % re.escape(values['FTP_PASSWORD']))


class Rack:
    """Simulated devices, each on its own loopback address, all on one pair of
    ports but those in elsewhere, whose FTP port is another: each of these
    answers the version query and refuses the upload's connection."""

    def __init__(self, folder, addresses, elsewhere=()):
        self.folder, self.processes = folder, {}
        for attempt in range(3):
            try:
                self.start(addresses, elsewhere, attempt)
                return
            except RuntimeError:
                self.stop()
                if attempt == 2:
                    raise

    def start(self, addresses, elsewhere, attempt):
        self.udp = self.ftp = 0
        for address in addresses:
            name = '%s-%d' % (address, attempt)
            ready = os.path.join(self.folder, name + '.ready')
            ftp = 0 if address in elsewhere else self.ftp
            out = open(os.path.join(self.folder, name + '.out'), 'w')
            process = subprocess.Popen(
                [SIMULATOR, '--address', address, '--udp-port', str(self.udp), '--ftp-port', str(ftp),
                 '--store', os.path.join(self.folder, name), '--ready-file', ready,
                 '--apply-after', '0.1', '--restart-seconds', '0.1'],
                stdout=out, stderr=subprocess.STDOUT)
            out.close()
            self.processes[address] = (process, out.name)
            ports = self.await_ports(process, ready)
            if not self.udp:
                self.udp, self.ftp = ports

    @staticmethod
    def await_ports(process, ready):
        """The simulator's ports once both listen (it writes the file whole then)."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.exists(ready):
                with open(ready) as f:
                    ports = dict(line.split() for line in f if line.strip())
                if 'udp' in ports and 'ftp' in ports:
                    return int(ports['udp']), int(ports['ftp'])
            time.sleep(0.01)
        raise RuntimeError('the simulator did not start')

    def uploads(self, address):
        with open(self.processes[address][1]) as f:
            return len(UPLOAD.findall(f.read()))

    def stop(self):
        for process, _ in self.processes.values():
            process.kill()
            process.wait()
        self.processes = {}


class Playbook(unittest.TestCase):
    def setUp(self):
        lacking = missing_fleet_options()
        if lacking:
            self.skipTest('%s send lacks %s, which zarno.fwu.update runs' % (FWU, lacking))
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.folder = self.work.name
        # zarno-fwu is found on the PATH, as on a site's PC.
        bin_folder = os.path.join(self.folder, 'bin')
        os.mkdir(bin_folder)
        os.symlink(FWU, os.path.join(bin_folder, 'zarno-fwu'))
        self.environment = dict(
            os.environ, PATH=bin_folder + os.pathsep + os.environ.get('PATH', '/usr/bin:/bin'),
            ANSIBLE_COLLECTIONS_PATH=COLLECTIONS, ANSIBLE_NOCOLOR='1',
            ANSIBLE_CALLBACK_PLUGINS=CALLBACKS, ANSIBLE_STDOUT_CALLBACK='zarno_results',
            ANSIBLE_LOCAL_TEMP=os.path.join(self.folder, 'local-tmp'),
            ANSIBLE_REMOTE_TEMP=os.path.join(self.folder, 'remote-tmp'),
            ANSIBLE_RETRY_FILES_ENABLED='false', ANSIBLE_HOST_KEY_CHECKING='false')
        self.environment.pop('ANSIBLE_CONFIG', None)
        self.playbook = 'zarno.fwu.sites'
        self.reports = os.path.join(self.folder, 'reports')
        os.mkdir(self.reports)
        self.outputs = []

    def rack(self, addresses, elsewhere=()):
        rack = Rack(self.folder, addresses, elsewhere)
        self.addCleanup(rack.stop)
        return rack

    def inventory(self, rack, sites):
        path = os.path.join(self.folder, 'sites.ini')
        with open(path, 'w') as f:
            f.write('[sites]\n')
            for site, devices in sites:
                f.write("%s fwu_devices='%s'\n" % (site, json.dumps(devices)))
            f.write('\n[sites:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\n')
            f.write('fwu_package=%s\n' % PACKAGE)
            f.write('fwu_report="%s/{{ inventory_hostname }}.json"\n' % self.reports)
            f.write('fwu_ftp_port=%d\nfwu_udp_port=%d\n' % (rack.ftp, rack.udp))
        return path

    def play(self, inventory, *options):
        """ansible-playbook's status, its stats per host and the update task's result per host."""
        done = subprocess.run([ANSIBLE_PLAYBOOK, '-i', inventory, self.playbook] + list(options),
                              capture_output=True, text=True, env=self.environment, cwd=self.folder, check=False)
        self.outputs.append(done.stdout + done.stderr)
        try:
            output = json.loads(done.stdout)
        except ValueError:
            self.fail('ansible-playbook wrote no JSON (status %d): %s %s' % (done.returncode, done.stdout,
                                                                              done.stderr))
        results = {}
        for play in output['plays']:
            for task in play['tasks']:
                results.update(task['hosts'])
        return done.returncode, output['stats'], results

    def scan(self, inventory, host, rack, ranges):
        """The devices zarno.fwu.scan found from host."""
        arguments = json.dumps(dict(ranges=ranges, udp_port=rack.udp))
        done = subprocess.run(['/usr/bin/ansible', '-i', inventory, host, '-m', 'zarno.fwu.scan', '-a', arguments],
                              capture_output=True, text=True, cwd=self.folder, check=False,
                              env=dict(self.environment, ANSIBLE_LOAD_CALLBACK_PLUGINS='true'))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        result = json.loads(done.stdout)['plays'][0]['tasks'][0]['hosts'][host]
        self.assertFalse(result['changed'])
        return [(d['host'], d['versions']['main']) for d in result['devices']]

    def report(self, site):
        with open(os.path.join(self.reports, site + '.json')) as f:
            return json.load(f)

    def assert_no_secret(self):
        texts, password = secrets()
        everything = '\n'.join(self.outputs)
        for name in os.listdir(self.reports):
            with open(os.path.join(self.reports, name)) as f:
                everything += f.read()
        for text in texts:
            self.assertNotIn(text, everything)
        self.assertIsNone(password.search(everything))

    def test_rollout_dry_run_then_real_then_nothing_left(self):
        sites = [('north', ['127.0.2.11', '127.0.2.12']), ('south', ['127.0.2.21', '127.0.2.22'])]
        devices = [device for _, site_devices in sites for device in site_devices]
        rack = self.rack(devices)
        inventory = self.inventory(rack, sites)
        self.assertEqual(sorted(self.scan(inventory, 'north', rack, ['127.0.2.10-29'])),
                         [(d, '2.1.0') for d in devices])

        status, stats, results = self.play(inventory, '--check')
        self.assertEqual(status, 0, results)
        for site, site_devices in sites:
            self.assertEqual((stats[site]['changed'], stats[site]['failures']), (1, 0))
            self.assertTrue(results[site]['dry_run'])
            self.assertEqual([d['outcome'] for d in results[site]['devices']], ['would-send'] * len(site_devices))
            self.assertTrue(self.report(site)['dry_run'])
        self.assertEqual([rack.uploads(d) for d in devices], [0] * len(devices))

        status, stats, results = self.play(inventory)
        self.assertEqual(status, 0, results)
        for site, site_devices in sites:
            self.assertEqual((stats[site]['changed'], stats[site]['failures']), (1, 0))
            report = self.report(site)
            self.assertEqual([(d['host'], d['outcome'], d['versions_after']['main']) for d in report['devices']],
                             [(d, 'verified', '2.2.0') for d in site_devices])
            self.assertEqual([d['wave'] for d in report['devices']], [1, 2])
            self.assertEqual(results[site]['devices'], report['devices'])
        self.assertEqual([rack.uploads(d) for d in devices], [1] * len(devices))

        status, stats, results = self.play(inventory)
        self.assertEqual(status, 0, results)
        for site, site_devices in sites:
            self.assertEqual((stats[site]['changed'], stats[site]['failures']), (0, 0))
            self.assertEqual([d['outcome'] for d in self.report(site)['devices']], ['current'] * len(site_devices))
        self.assertEqual([rack.uploads(d) for d in devices], [1] * len(devices))
        self.assert_no_secret()

    def test_a_site_whose_first_wave_fails_starts_nothing_later(self):
        # west's first device answers the version query and refuses the
        # upload's connection; east is in the play's second batch.
        sites = [('west', ['127.0.2.31', '127.0.2.32', '127.0.2.33']), ('east', ['127.0.2.41'])]
        rack = self.rack(['127.0.2.32', '127.0.2.31', '127.0.2.33', '127.0.2.41'], elsewhere=['127.0.2.31'])
        status, stats, results = self.play(self.inventory(rack, sites))
        self.assertNotEqual(status, 0)
        self.assertEqual(stats['west']['failures'], 1)
        msg = results['west']['msg']
        self.assertTrue(msg.startswith('1 of 3 devices did not end well: 127.0.2.31 (failed at connect: '), msg)
        self.assertTrue(msg.endswith('The run stopped after wave 1 (more failures than max_failed); '
                                     '2 devices were sent nothing: 127.0.2.32, 127.0.2.33'), msg)
        report = self.report('west')
        self.assertEqual([d['outcome'] for d in report['devices']], ['failed', 'not-started', 'not-started'])
        self.assertEqual(report['stopped_after_wave'], 1)
        self.assertEqual([w['started'] is not None for w in report['waves']], [True, False])
        # east never ran: max_fail_percentage stopped the play after west.
        self.assertNotIn('east', results)
        self.assertEqual([rack.uploads(d) for d in ['127.0.2.31', '127.0.2.32', '127.0.2.33', '127.0.2.41']],
                         [0, 0, 0, 0])


if __name__ == '__main__':
    unittest.main()

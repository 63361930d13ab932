# Copyright 2026 Zarno. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: update
short_description: Update the firmware of the Zarno devices beside this host
description:
  - Runs C(zarno-fwu send) on the host, normally a site's PC on the devices' own network, to
    upload one firmware package to each device named, and reads the run's JSON report
    (C(--report)), never the program's terminal text.
  - With I(expect_main) or I(expect_cop) a device that already reports exactly those versions
    gets nothing (outcome C(current)), so that a second run changes nothing.
  - With I(waves) the devices are updated in waves, each starting once the one before has ended;
    I(max_failed) stops the run before the next wave when a wave had more failures.
  - In check mode the run is C(zarno-fwu send --dry-run); the package is checked and each
    device's versions are read, and nothing is sent.
  - The FTP user and password, the package key and the IV are built into C(zarno-fwu); this
    module takes none of them, passes none on a command line and returns none.
version_added: 2.0.0
author: Zarno FW Updater team <fw-updater@zarno.com> (!UNKNOWN)
requirements:
  - C(zarno-fwu) 2.00 or later on the host (the Debian package zarno-fw-updater installs it)
options:
  package:
    description: The firmware package (C(*.fwu)) on the host.
    type: path
    required: true
  devices:
    description:
      - The devices, each an address of four numbers from 0 to 255 or a host name, looked up
        once on the host.
      - The devices of a wave are taken in this order.
    type: list
    elements: str
    required: true
  expect_main:
    description:
      - The main firmware version (C(2.2.0)) the devices must report to count as updated, and
        as current for I(skip_current).
    type: str
  expect_cop:
    description: The co-processor version (C(12)) the devices must report, as for I(expect_main).
    type: int
  verify:
    description:
      - Read each device's versions before the upload and again after it until they change (or
        are the expected ones); only then is it C(verified).
    type: bool
    default: false
  skip_current:
    description:
      - Send nothing to a device that already reports exactly the expected versions.
      - Left out, true when I(expect_main) or I(expect_cop) is given, and false otherwise; true
        needs one of them.
    type: bool
  retries:
    description:
      - Try a device up to this many more times after a failure of the network, only before it
        took the whole image. C(zarno-fwu)'s default is 0.
    type: int
  jobs:
    description: How many devices at once. C(zarno-fwu)'s default is 8.
    type: int
  waves:
    description:
      - The sizes of the waves, as counts or percentages of the devices, for example
        C([1, 10%, 50%]) or C(1,10%,50%); the last size repeats until every device had its turn.
      - Left out, every device is in one wave.
    type: list
    elements: str
  max_failed:
    description:
      - The most failures a wave may have, a count (C(0)) or a percentage of the wave (C(10%)).
        Once a wave has more, no later wave starts, its devices end C(not-started), and the
        task fails.
      - Needs I(waves). Left out, there is no limit. A dry run (check mode) stops at no wave.
    type: raw
  report:
    description:
      - A copy of the run's report (the JSON document of C(zarno-fwu send --report)) is written
        here on the host, also in check mode (the report then says it was a dry run).
      - Its folder must exist; nothing is sent when it does not.
    type: path
  verify_timeout:
    description:
      - How many seconds a device may take to report new versions after it confirmed the image,
        with I(verify). C(zarno-fwu)'s default is 120.
    type: int
  ftp_port:
    description:
      - The devices' FTP port. Real devices listen on 21, C(zarno-fwu)'s default; a simulated
        device may listen elsewhere.
    type: int
  udp_port:
    description:
      - The devices' version port. Real devices listen on 7000, C(zarno-fwu)'s default; a
        simulated device may listen elsewhere.
    type: int
  executable:
    description: The C(zarno-fwu) to run. Left out, the one found on the C(PATH).
    type: path
attributes:
  check_mode:
    support: full
    description: The dry run of C(zarno-fwu send); nothing is sent.
notes:
  - I(changed) is true when an image went to a device; in check mode, when one would.
  - A device that took the whole image and then failed (at C(confirm) or C(verify)) counts as
    changed, since it may take the image all the same.
seealso:
  - module: zarno.fwu.scan
'''

EXAMPLES = r'''
- name: Bring every device of the site to 2.2.0, one device first, then half of them at a time
  zarno.fwu.update:
    package: /srv/firmware/zarno-main-2.2.0.fwu
    devices: "{{ zarno_devices }}"
    expect_main: 2.2.0
    verify: true
    waves: [1, 50%]
    max_failed: 0
    report: /var/log/zarno/update-2.2.0.json

- name: Say which devices an update would change, sending nothing
  zarno.fwu.update:
    package: /srv/firmware/zarno-main-2.2.0.fwu
    devices: [10.1.0.11, 10.1.0.12]
    expect_main: 2.2.0
  check_mode: true
'''

RETURN = r'''
changed:
  description: An image went to some device (in check mode, would go).
  returned: always
  type: bool
dry_run:
  description: The run was a dry run (check mode).
  returned: when zarno-fwu wrote its report
  type: bool
devices:
  description:
    - Per device, in the order given, the fields of the run's report.
  returned: when zarno-fwu wrote its report
  type: list
  elements: dict
  contains:
    host:
      description: The device as given.
      type: str
      sample: 10.1.0.11
    address:
      description: The IPv4 address every step used; null when the name was not found.
      type: str
      sample: 10.1.0.11
    outcome:
      description:
        - C(done), C(verified), C(current) (already at the expected versions, nothing sent),
          C(failed), C(cancelled), C(not-started) (its wave never started) or, in check mode,
          C(would-send).
      type: str
      sample: verified
    step:
      description: Where a failed or cancelled device ended (C(versions), C(connect), C(upload),
        C(confirm), C(verify)); null otherwise.
      type: str
    error:
      description: What went wrong and, where the cause is known, what to do; null when it did not.
      type: str
    detail:
      description: The FTP client's or the system's own words about it, or null.
      type: str
    versions_before:
      description: >-
        The versions read before the upload, C({"main": "2.1.0", "cop": 12}), or null.
      type: dict
    versions_after:
      description: The versions read after the upload (with I(verify)), or null.
      type: dict
    wave:
      description: The number of the device's wave, from 1.
      type: int
    tries:
      description: How many tries it took.
      type: int
    bytes:
      description: Bytes of the image taken for sending in its last try.
      type: int
    seconds:
      description: The device's time, all tries included.
      type: float
    local_address:
      description: The host's address that reached the device over FTP, or null.
      type: str
waves:
  description: >-
    The run's waves, in order, each with C(wave), C(devices), C(started), C(ended) and C(failed).
  returned: when zarno-fwu wrote its report
  type: list
  elements: dict
stopped_after_wave:
  description: The wave whose failures stopped the run, or null.
  returned: when zarno-fwu wrote its report
  type: int
msg:
  description: Which devices did not end well and why, or what zarno-fwu said when it refused to run.
  returned: failure
  type: str
rc:
  description: The exit status of zarno-fwu.
  returned: when zarno-fwu ran
  type: int
cmd:
  description: The command line that ran; it holds no secret.
  returned: when zarno-fwu ran
  type: list
  elements: str
'''

import os
import shutil
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_native
from ansible_collections.zarno.fwu.plugins.module_utils.fwu import (
    expects_versions, option_like, read_report, send_arguments, update_result)


def argument_spec():
    return dict(
        package=dict(type='path', required=True),
        devices=dict(type='list', elements='str', required=True),
        expect_main=dict(type='str'),
        expect_cop=dict(type='int'),
        verify=dict(type='bool', default=False),
        skip_current=dict(type='bool'),
        retries=dict(type='int'),
        jobs=dict(type='int'),
        waves=dict(type='list', elements='str'),
        max_failed=dict(type='raw'),
        report=dict(type='path'),
        verify_timeout=dict(type='int'),
        ftp_port=dict(type='int'),
        udp_port=dict(type='int'),
        executable=dict(type='path'),
    )


def refuse_before_running(module):
    """Fails the task, sending nothing, for what zarno-fwu would refuse less clearly."""
    params = module.params
    if not params['devices']:
        module.fail_json(msg='devices is empty: name at least one device')
    if option_like(params['devices']) is not None:
        module.fail_json(msg='devices: "%s" is no address or host name' % option_like(params['devices']))
    if params['skip_current'] and not expects_versions(params):
        module.fail_json(msg='skip_current needs expect_main or expect_cop: the versions a device '
                             'must report to be left as it is')
    if params['report'] is not None:
        folder = os.path.dirname(os.path.abspath(params['report']))
        if not os.path.isdir(folder):
            module.fail_json(msg='report: the folder %s is not there' % folder)
        if os.path.isdir(params['report']):
            module.fail_json(msg='report: %s is a folder' % params['report'])


def main():
    module = AnsibleModule(argument_spec=argument_spec(), supports_check_mode=True)
    refuse_before_running(module)
    # Absolute, so that it never reads as an option either.
    module.params['package'] = os.path.abspath(module.params['package'])
    executable = module.params['executable'] or module.get_bin_path('zarno-fwu', required=True)

    # A folder of the module's own for the report, removed however the task ends.
    work = tempfile.mkdtemp(prefix='zarno-fwu-', dir=module.tmpdir)
    try:
        run(module, executable, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(module, executable, work):
    report_path = os.path.join(work, 'report.json')
    command = [executable] + send_arguments(module.params, report_path, module.check_mode)
    rc, out, err = module.run_command(command)
    # Only the report tells what each device did. Without one zarno-fwu
    # refused the run (bad usage, a refused package) or could not finish it,
    # and its last words on standard error say why.
    if not os.path.exists(report_path):
        module.fail_json(msg=err.strip() or 'zarno-fwu ended with status %d and wrote no report' % rc,
                         changed=False, rc=rc, cmd=command)
    try:
        with open(report_path, 'r') as report_file:
            text = report_file.read()
        report = read_report(text)
    except (IOError, OSError, ValueError) as error:
        module.fail_json(msg='The report of zarno-fwu cannot be read: %s' % to_native(error),
                         changed=False, rc=rc, cmd=command)

    result = update_result(report)
    result.update(rc=rc, cmd=command)
    if module.params['report'] is not None:
        copy = os.path.join(work, 'copy.json')
        shutil.copyfile(report_path, copy)
        module.atomic_move(copy, module.params['report'])
    if rc != 0 and not result.get('failed'):
        # Every device ended well and yet the run failed: the system failed
        # the program, which says so on standard error.
        result.update(failed=True, msg=err.strip() or 'zarno-fwu ended with status %d' % rc)
    if result.get('failed'):
        module.fail_json(**result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()

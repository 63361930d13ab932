# Copyright 2026 Zarno. All rights reserved.
"""What the modules of zarno.fwu share: the command lines of zarno-fwu that
they run, and how what zarno-fwu wrote becomes a module's result.

Nothing here runs a program or touches a file, so that the tests take each
function on its own. zarno-fwu carries the FTP user and password, the package
key and the IV inside its build: no option of it takes a secret, and no
command line made here holds one.
"""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# The outcomes a device ends with in a report (--report), as zarno-fwu names them.
SENT = ('done', 'verified')
WOULD_SEND = 'would-send'
NOT_STARTED = 'not-started'
WELL = ('done', 'verified', 'current', WOULD_SEND)
# A scan's line for an address the system refused to send to: no device.
NOT_PROBED = 'not_probed'

# The steps at or after which the whole image had gone to the device: it may
# hold the image even though its outcome is failed or cancelled.
IMAGE_TAKEN = ('confirm', 'verify')

# The options of send that take a value, as (option of the module, option of
# zarno-fwu); a value the module was not given is left to zarno-fwu's default.
SEND_VALUES = (
    ('expect_main', '--expect-main'),
    ('expect_cop', '--expect-cop'),
    ('retries', '--retries'),
    ('jobs', '--jobs'),
    ('waves', '--waves'),
    ('max_failed', '--max-failed'),
    ('verify_timeout', '--verify-timeout'),
    ('ftp_port', '--ftp-port'),
    ('udp_port', '--udp-port'),
)


def expects_versions(params):
    """True when the task names a main or co-processor version to expect."""
    return params.get('expect_main') is not None or params.get('expect_cop') is not None


def skips_current(params):
    """skip_current as the task gave it, or, left out, true when a version is expected."""
    if params.get('skip_current') is None:
        return expects_versions(params)
    return bool(params['skip_current'])


def option_text(value):
    """A value as zarno-fwu reads it: a list of waves joined by commas, the rest as text."""
    if isinstance(value, (list, tuple)):
        return ','.join(option_text(item) for item in value)
    return str(value)


def send_arguments(params, report_path, check_mode):
    """The arguments of "zarno-fwu send" after the program's own name.

    The package and the devices come last; the module has refused a device
    that begins with "-" (no address or host name does), so that none is
    read as an option.
    """
    arguments = ['send', '--report', report_path]
    if check_mode:
        arguments.append('--dry-run')
    if params.get('verify'):
        arguments.append('--verify')
    if skips_current(params):
        arguments.append('--skip-current')
    for name, option in SEND_VALUES:
        if params.get(name) is not None:
            arguments.extend([option, option_text(params[name])])
    arguments.append(params['package'])
    arguments.extend(params['devices'])
    return arguments


def scan_arguments(params):
    """The arguments of "zarno-fwu scan": one JSON object a line for each device found."""
    arguments = ['scan', '--json']
    for name, option in (('rate', '--rate'), ('udp_port', '--udp-port')):
        if params.get(name) is not None:
            arguments.extend([option, option_text(params[name])])
    arguments.extend(params.get('ranges') or [])
    return arguments


def option_like(values):
    """The first of values that zarno-fwu would read as an option, or None."""
    for value in values or []:
        if str(value).startswith('-'):
            return value
    return None


def changed_device(device, dry_run):
    """Whether this device's firmware changed in the run (would change, in a dry run)."""
    if dry_run:
        return device.get('outcome') == WOULD_SEND
    if device.get('outcome') in SENT:
        return True
    # A device that took the whole image and then did not confirm it, or did
    # not show new versions in time, may take it all the same.
    return device.get('outcome') in ('failed', 'cancelled') and device.get('step') in IMAGE_TAKEN


def device_fault(device):
    """One device that did not end well, in a few words: 10.0.0.3 (failed at connect: ...)."""
    outcome = device.get('outcome')
    if outcome == NOT_STARTED:
        return '%s (not started)' % device.get('host')
    words = outcome or 'no outcome'
    if device.get('step'):
        words += ' at %s' % device['step']
    if device.get('error'):
        words += ': %s' % device['error']
    return '%s (%s)' % (device.get('host'), words)


def count(number, thing):
    """1 device, 2 devices."""
    return '%d %s%s' % (number, thing, '' if number == 1 else 's')


def failure_message(report):
    """The msg of a run in which some device did not end well, or None when all did."""
    devices = report.get('devices') or []
    faults = [device for device in devices if device.get('outcome') not in WELL]
    if not faults:
        return None
    failed = [device for device in faults if device.get('outcome') != NOT_STARTED]
    waiting = [device for device in faults if device.get('outcome') == NOT_STARTED]
    parts = []
    if failed:
        parts.append('%d of %s did not end well: %s' % (
            len(failed), count(len(devices), 'device'), '; '.join(device_fault(device) for device in failed)))
    if waiting:
        stopped = report.get('stopped_after_wave')
        reason = 'The run stopped after wave %s (more failures than max_failed)' % stopped if stopped else 'Not started'
        parts.append('%s; %s sent nothing: %s' % (
            reason, count(len(waiting), 'device') + (' was' if len(waiting) == 1 else ' were'),
            ', '.join(str(device.get('host')) for device in waiting)))
    return '. '.join(parts)


def update_result(report):
    """The result of zarno.fwu.update from the run's report, without failed and msg
    when every device ended well."""
    dry_run = bool(report.get('dry_run'))
    devices = report.get('devices') or []
    result = {
        'changed': any(changed_device(device, dry_run) for device in devices),
        'dry_run': dry_run,
        'devices': devices,
        'waves': report.get('waves') or [],
        'stopped_after_wave': report.get('stopped_after_wave'),
    }
    message = failure_message(report)
    if message:
        result['failed'] = True
        result['msg'] = message
    return result


def read_report(text):
    """The report zarno-fwu wrote, or a ValueError that says what is wrong with it."""
    report = json.loads(text)
    if not isinstance(report, dict) or not isinstance(report.get('devices'), list):
        raise ValueError('it is no report of zarno-fwu send (no list of devices)')
    if (report.get('tool') or {}).get('name') != 'zarno-fwu':
        raise ValueError('it is no report of zarno-fwu (tool.name is not zarno-fwu)')
    return report


def scan_devices(text):
    """The devices of "zarno-fwu scan --json" that answered: one object a line, each with its host;
    the line of an address the system refused to send to is left out."""
    devices = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        device = json.loads(line)
        if not isinstance(device, dict) or 'host' not in device:
            raise ValueError('line %d of the scan is no device: %s' % (number, line))
        if device.get('outcome') != NOT_PROBED:
            devices.append(device)
    return devices

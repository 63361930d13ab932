# Copyright 2026 Zarno. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: scan
short_description: Find the Zarno devices that answer on the host's networks
description:
  - Runs C(zarno-fwu scan) on the host, normally a site's PC on the devices' own network, and
    returns the devices that answer the version query, with their versions.
  - It reads the program's JSON lines (C(--json)), never its terminal text.
  - It changes nothing, on the host or on a device, and runs in check mode as ever.
version_added: 2.0.0
author: Zarno FW Updater team <fw-updater@zarno.com> (!UNKNOWN)
requirements:
  - C(zarno-fwu) 2.00 or later on the host (the Debian package zarno-fw-updater installs it)
options:
  ranges:
    description:
      - The ranges to scan, each one address, a network C(A.B.C.D/N) (N from 16 to 32) or a run in
        the last group C(A.B.C.D-E); at most 65536 addresses in all.
      - Left out, the /24 network of each IPv4 adapter of the host that is up and not loopback.
    type: list
    elements: str
  rate:
    description: How many handshake datagrams a second, at most. C(zarno-fwu)'s default is 200.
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
    description: The scan changes nothing, and runs as ever.
seealso:
  - module: zarno.fwu.update
'''

EXAMPLES = r'''
- name: Find the devices of the site's device network
  zarno.fwu.scan:
    ranges: [10.1.0.0/24]
  register: found

- name: Update what was found
  zarno.fwu.update:
    package: /srv/firmware/zarno-main-2.2.0.fwu
    devices: "{{ found.devices | map(attribute='host') | list }}"
    expect_main: 2.2.0
'''

RETURN = r'''
devices:
  description: The devices that answered, each in the form of C(zarno-fwu scan --json).
  returned: success
  type: list
  elements: dict
  contains:
    host:
      description: The device's address.
      type: str
      sample: 10.1.0.11
    versions:
      description: >-
        Its versions, C({"main": "2.1.0", "cop": 12}); C(main) is null for a firmware too
        old to tell it.
      type: dict
    local_address:
      description: The host's address that reached the device.
      type: str
      sample: 10.1.0.5
rc:
  description: The exit status of zarno-fwu; 1 when no device answered, which is no failure here.
  returned: when zarno-fwu ran
  type: int
msg:
  description: What zarno-fwu said when it refused the scan.
  returned: failure
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_native
from ansible_collections.zarno.fwu.plugins.module_utils.fwu import option_like, scan_arguments, scan_devices


def main():
    module = AnsibleModule(
        argument_spec=dict(
            ranges=dict(type='list', elements='str'),
            rate=dict(type='int'),
            udp_port=dict(type='int'),
            executable=dict(type='path'),
        ),
        supports_check_mode=True)
    if option_like(module.params['ranges']) is not None:
        module.fail_json(msg='ranges: "%s" is no address, network or run' % option_like(module.params['ranges']))
    executable = module.params['executable'] or module.get_bin_path('zarno-fwu', required=True)
    command = [executable] + scan_arguments(module.params)
    rc, out, err = module.run_command(command)
    # 0: a device answered; 1: none did. Anything else refused the scan
    # (3: the system let nothing be sent).
    if rc not in (0, 1):
        module.fail_json(msg=err.strip() or 'zarno-fwu scan ended with status %d' % rc,
                         changed=False, rc=rc, cmd=command)
    try:
        devices = scan_devices(out)
    except ValueError as error:
        module.fail_json(msg='The scan of zarno-fwu cannot be read: %s' % to_native(error),
                         changed=False, rc=rc, cmd=command)
    if rc == 1 and devices:
        module.fail_json(msg=err.strip() or 'zarno-fwu scan ended with status 1', changed=False, rc=rc,
                         cmd=command)
    module.exit_json(changed=False, devices=devices, rc=rc, cmd=command)


if __name__ == '__main__':
    main()
